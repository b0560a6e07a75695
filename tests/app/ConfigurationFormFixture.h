/*
 * Test fixtures for the configuration window. TFakeCentral serves as both the model the window
 * reads and the target of the commands it sends: reads are answered from public fields a test sets
 * beforehand, and each command appends one text line to Calls. Static builders make integration
 * and script records, starting from the Init* defaults. TFakeServiceControl counts starts and
 * restarts, OpenSignedIn makes the calls that bring a form to its signed-in state, and TBrandScope
 * swaps the brand values for the length of one test.
 */
#pragma once

#include "Unit_DatasourceTypeList.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_ServiceControl.h"
#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"
#include "branding/Unit_BrandingConfig.h"

#include <QLabel>

#include <map>
#include <memory>
#include <vector>

// A stand-in for the central object: a small list of integrations and scripts, the state the window
// reads, and a record of every command the window sends.
struct TFakeCentral : IConfigurationModel, IConfigurationCommands {
    // The integrations served by Integrations(), Integration(aId) and Find, in the order a test
    // adds them.
    std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord> List;
    // Keyed by integration id; an id with no entry reads as a freshly initialised progress record.
    std::map<QString, TZOLTIntegrationProgressInfoRecord> Progress;
    QStringList LiveSearchTypes;
    // The defaults describe a running service signed in as "user" and a cloud in the OK state;
    // tests change these to drive the window into other states.
    TServiceStateEnum ZOLTState = eServiceRunning;
    QString ZOLTSignedInAs = QStringLiteral("user");
    TLumedraStateEnum LumedraState = eLumedraStateOK;
    QDateTime OfflineSince;
    bool Connecting = false;
    std::optional<TCallFailure> Problem;
    TDateTime TimeDifference = 0;
    bool ClientInstalledFlag = false;
    // Returned by LanguageId; SetLanguage only records its call and leaves this unchanged.
    uint16_t Language = 9;
    QString ClientName;
    QString Folder;
    QString InstalledVersion, CurrentVersion, BetaVersions, UpdateLink;
    // When empty, Translate returns each text unchanged.
    std::function<QString(const QString&)> Translation;
    // Runs once inside the next read of one integration (a list refresh arriving mid-click).
    mutable std::function<void()> DuringNextRecordRead;

    // One line per command, "Kind:id[:arguments]", e.g. EnableIntegration("A", false) gives
    // "Enable:A:false"; tests compare the list in order.
    QStringList Calls;
    // Every record handed to ChangeIntegration, kept whole so tests can inspect its fields.
    std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord> SetRecords;

    // Starts from InitEventReplicatorInfoRecord so unset fields hold their defaults. The creator
    // computer is "this-pc", the same name ComputerName returns.
    static TVoxidra2014CommunicationEventReplicatorInfoRecord
    Integration(const QString& aId, const QString& aName, bool aEnabled = true) {
        TVoxidra2014CommunicationEventReplicatorInfoRecord record;
        InitEventReplicatorInfoRecord(record);
        record.ReplicatorId = aId;
        record.ApplicationName = aName;
        record.Enabled = aEnabled;
        record.DatasourceType = QStringLiteral("Exact");
        record.CreatorComputerName = QStringLiteral("this-pc");
        return record;
    }
    // An open-web-page script; only its name and enabled flag vary between calls.
    static TVoxidra2014CommunicationReplicatorScriptRecord Script(const QString& aName,
                                                                  bool aEnabled = true) {
        TVoxidra2014CommunicationReplicatorScriptRecord script;
        InitReplicatorScriptRecord(script);
        script.Name = aName;
        script.Enabled = aEnabled;
        script.ScriptType = eVoxidra2014CommunicationReplicatorScriptTypeOpenWebPage;
        script.WebPage = QStringLiteral("https://crm.example/");
        return script;
    }
    // An integration with something to show in every section of its page, synchronised 95 minutes
    // before aNow and due again 25 minutes after it.
    static TVoxidra2014CommunicationEventReplicatorInfoRecord FurnishedIntegration(TDateTime aNow) {
        auto record = Integration(QStringLiteral("A"), QStringLiteral("Exact Online - Sales"));
        record.RecordCount = 1532;
        // TDateTime counts days, so 95/1440 of a day is 95 minutes and 25/1440 is 25 minutes.
        record.SynchronizedTimeStamp = aNow - 95.0 / 1440;
        record.NextUpdate = aNow + 25.0 / 1440;
        record.AutoUpdateFlags = QStringLiteral("hour");
        SetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), QStringLiteral("30"));
        SetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), QStringLiteral("31"));
        record.NotificationTemplate.Header = QStringLiteral("Incoming call from $(Name)");
        record.NotificationTemplate.Body = {QStringLiteral("Company: $(Organization)"),
                                            QStringLiteral("Number: #(Caller number)")};
        // The second script is disabled so both enabled states appear on the page.
        record.Scripts = {Script(QStringLiteral("Open the contact")),
                          Script(QStringLiteral("Type the number"), false)};
        return record;
    }
    // The integration page's links and buttons, in the order Tab reaches them.
    static QStringList IntegrationPageTabOrder() {
        // Object names; tests look each one up with Find<T>.
        return {"mActionReplicatorSourceInfo",
                "mActionReplicatorLocationInfo",
                "mActionReplicatorClientNotification",
                "mActionReplicatorScriptsInfo",
                "mActionReplicatorSynchronizationInfo",
                "Button_ReplicatorSynchronizeNow",
                "Button_ReplicatorEnable",
                "BitBtn_ReplicatorDelete"};
    }
    static TVoxidra2014CommunicationEventReplicatorInfoRecord
    DefaultScripts(const std::vector<TVoxidra2014CommunicationReplicatorScriptRecord>& aScripts) {
        // A record under kDefaultScriptsId with no application name, carrying only the given
        // scripts.
        auto record = Integration(kDefaultScriptsId, QString());
        record.Scripts = aScripts;
        return record;
    }

    // Returns a pointer into List so a test can edit a record in place; adding to List may
    // reallocate the vector and leave the pointer dangling.
    TVoxidra2014CommunicationEventReplicatorInfoRecord* Find(const QString& aId) {
        for (auto& record : List)
            if (record.ReplicatorId == aId)
                return &record;
        return nullptr;
    }

    // IConfigurationModel
    TVoxidra2014CommunicationEventGetTokenResultRecord SignInResult() const override {
        TVoxidra2014CommunicationEventGetTokenResultRecord result;
        InitEventGetTokenResultRecord(result);
        result.UserName = QStringLiteral("Ann Example");
        result.Email = QStringLiteral("ann@example.com");
        result.TenantName = QStringLiteral("Example <Tenant>");
        result.CurrentVersion = CurrentVersion;
        result.BetaVersions = BetaVersions;
        result.CurrentVersionUpdateLink = UpdateLink;
        return result;
    }
    TVoxidra2014CommunicationEventReplicatorInfoArray Integrations() const override { return List; }
    TVoxidra2014CommunicationEventReplicatorInfoRecord Integration(const QString& aId) const override {
        // The hook is moved out and cleared before it runs, so it fires only once, even if it
        // reads integrations itself. It may also set a new hook for the read after this one. It
        // runs whether or not aId is found.
        if (DuringNextRecordRead) {
            auto during = std::move(DuringNextRecordRead);
            DuringNextRecordRead = nullptr;
            during();
        }
        for (const auto& record : List)
            if (record.ReplicatorId == aId)
                return record;
        // An unknown id gives an initialised empty record, not an error.
        TVoxidra2014CommunicationEventReplicatorInfoRecord empty;
        InitEventReplicatorInfoRecord(empty);
        return empty;
    }
    TZOLTIntegrationProgressInfoRecord IntegrationProgress(const QString& aId) const override {
        auto it = Progress.find(aId);
        if (it != Progress.end())
            return it->second;
        TZOLTIntegrationProgressInfoRecord record;
        InitZOLTIntegrationProgressInfoRecord(record);
        return record;
    }
    TLumedraStateEnum CloudState() const override { return LumedraState; }
    QDateTime CloudOfflineSince() const override { return OfflineSince; }
    bool CloudConnecting() const override { return Connecting; }
    std::optional<TCallFailure> CloudProblem() const override { return Problem; }
    TDateTime CloudTimeDifference() const override { return TimeDifference; }
    TServiceStateEnum ServiceState() const override { return ZOLTState; }
    QString ServiceSignedInAs() const override { return ZOLTSignedInAs; }
    QString InstalledProgramVersion() const override { return InstalledVersion; }
    bool ClientInstalled() const override { return ClientInstalledFlag; }
    QString ClientApplicationName() const override { return ClientName; }
    QString ToolFolder() const override { return Folder; }
    QString ComputerName() const override { return QStringLiteral("this-pc"); }
    // mTypes reads LiveSearchTypes by reference, so names a test adds after construction still
    // count.
    const IDatasourceTypeList& DatasourceTypes() const override { return mTypes; }
    QString DatasourceSummary(const QString& aType,
                              const TVoxidra2014CommunicationIdentifierValueRecordArray&) const override {
        // Ignores the settings, e.g. type "Exact" gives "Summary of Exact".
        return QStringLiteral("Summary of ") + aType;
    }
    uint16_t LanguageId() const override { return Language; }
    QString Translate(const QString& aText) const override {
        return Translation ? Translation(aText) : aText;
    }

    // IConfigurationCommands
    void OpenRecognitionWizard(const QString& aId,
                               TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdate) override {
        // The update kind is recorded by its name from ReplicatorInfoUpdateName, e.g. "Wizard:A:"
        // followed by that name.
        Calls << "Wizard:" + aId + ":" + ReplicatorInfoUpdateName(aUpdate);
    }
    void OpenScriptWizard(const QString& aId, int32_t aIndex) override {
        Calls << "WizardScript:" + aId + ":" + QString::number(aIndex);
    }
    void OpenIntegrationDialog(const QString& aId, TIntegrationDialog aDialog) override {
        // A dialog value outside these three cases records nothing.
        switch (aDialog) {
        case TIntegrationDialog::Location:
            Calls << "Location:" + aId;
            break;
        case TIntegrationDialog::Name:
            Calls << "Name:" + aId;
            break;
        case TIntegrationDialog::Synchronization:
            Calls << "Sync:" + aId;
            break;
        }
    }
    void DeleteIntegration(const QString& aId) override { Calls << "Delete:" + aId; }
    void EnableIntegration(const QString& aId, bool aFlag) override {
        Calls << "Enable:" + aId + ":" + (aFlag ? "true" : "false");
    }
    void SynchronizeIntegration(const QString& aId) override { Calls << "Synchronize:" + aId; }
    void EnableScript(const QString& aId, int32_t aIndex, bool aFlag) override {
        Calls << "ScriptEnable:" + aId + ":" + QString::number(aIndex) + ":" + (aFlag ? "true" : "false");
    }
    void ChangeIntegration(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) override {
        Calls << "SetRecord:" + aRecord.ReplicatorId;
        SetRecords.push_back(aRecord);
    }
    void SetLanguage(uint16_t aId) override { Calls << "SetLanguage:" + QString::number(aId); }
    void UpdateApplication() override { Calls << QStringLiteral("UpdateApplication"); }
    void RunClient() override { Calls << QStringLiteral("RunClient"); }
    void InstallClient() override { Calls << QStringLiteral("InstallClient"); }
    // Recorded under the cloud's name, "LumedraReset", not the method's name.
    void ResetCloud() override { Calls << QStringLiteral("LumedraReset"); }
    void SignOut() override { Calls << QStringLiteral("SignOut"); }

private:
    // Only the live-search flag is read from the types by the window.
    struct TTypes : IDatasourceTypeList {
        explicit TTypes(const QStringList& aLiveSearch)
            : mLiveSearch(aLiveSearch) {}
        // With no types and a null wizard frame, the window can neither list types nor build a
        // settings step from this list.
        int GetDatasourceTypeCount() const override { return 0; }
        QString GetDatasourceTypeIdentifier(int) const override { return {}; }
        QString GetDatasourceTypeHeader(const QString&) const override { return {}; }
        QString GetDatasourceTypeSubheader(const QString&) const override { return {}; }
        bool GetDatasourceTypeBaseMethod(const QString&) const override { return false; }
        bool IsCloudMethodAllowed(const QString&) const override { return false; }
        bool GetDatasourceTypeCloudOnly(const QString&) const override { return false; }
        bool GetDatasourceTypeHiddenMethod(const QString&) const override { return false; }
        bool GetDatasourceTypeLiveSearchMethod(const QString& aType) const override {
            return mLiveSearch.contains(aType);
        }
        TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString&, QWidget*) const override {
            return nullptr;
        }
        // Bound to the owner's LiveSearchTypes, which is declared earlier and so constructed
        // before mTypes.
        const QStringList& mLiveSearch;
    };
    TTypes mTypes{LiveSearchTypes};
};

// Always reports a running service, and Start and Restart always succeed; tests check only the
// counters.
struct TFakeServiceControl : IServiceControl {
    TServiceStateEnum State() const override { return eServiceRunning; }
    void Refresh() override {}
    bool Start() override {
        ++Starts;
        return true;
    }
    bool Restart() override {
        ++Restarts;
        return true;
    }
    int Starts = 0;
    int Restarts = 0;
};

// findChild searches all descendants and returns the first object of type T with that name, or
// null when none matches.
template <class T = QWidget>
T* Find(QWidget& aRoot, const QString& aName) {
    return aRoot.findChild<T*>(aName);
}

// The window as the central object opens it after a sign-in, with the local service heard from.
inline void OpenSignedIn(TVoxidraConfiguration2014ConfigurationForm& aForm) {
    // The steps run in the order the central object uses: initialise, the service's first message,
    // the signed-in state, the integration list, then one clock tick to fill time-based text.
    aForm.Initialize();
    aForm.ZOLTMessageReceived();
    aForm.StateSignedIn();
    aForm.RepaintReplicators();
    aForm.SecondTick();
}

inline QString LinkText(TKeyPressPanel* aLink) {
    // Takes the first QLabel directly under the panel; a null panel or a panel without a label
    // gives empty text.
    QLabel* label = aLink ? aLink->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return label ? label->text() : QString();
}

// Brand values for one test, put back afterwards.
struct TBrandScope {
    // The current brand is saved before SetBrand replaces it, and the destructor puts it back.
    // Nested scopes therefore restore in reverse order of creation.
    explicit TBrandScope(const TBrandValues& aValues)
        : mOld(Brand()) {
        SetBrand(aValues);
    }
    ~TBrandScope() { SetBrand(mOld); }
    TBrandValues mOld;
};
