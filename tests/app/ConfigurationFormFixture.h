#pragma once

#include "Unit_KeyPressPanel.h"
#include "Unit_ServiceControl.h"
#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"
#include "branding/Unit_BrandingConfig.h"

#include <QLabel>

#include <map>
#include <memory>
#include <vector>

// A stand-in for the central object: a small list of integrations and scripts, the state the window
// asks for, and a record of every event the window raises.
struct TFakeCentral {
    std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord> List;
    std::map<QString, TZOLTIntegrationProgressInfoRecord> Progress;
    QStringList LiveSearchTypes;
    uint32_t ZOLTState = 4;
    QString ZOLTSignedInAs = QStringLiteral("user");
    TLumedraStateEnum LumedraState = eLumedraStateOK;
    TDateTime TimeDifference = 0;
    bool ClientInstalled = false;
    uint16_t LanguageId = 9;
    QString InstalledVersion, CurrentVersion, BetaVersions, UpdateLink;
    std::function<QString(const QString&)> Translate;
    // Runs once inside the next OnGetReplicatorInfoRecord (a list refresh arriving mid-click).
    std::function<void()> DuringNextRecordRead;

    QStringList Calls;
    std::vector<TVoxidra2014CommunicationEventReplicatorInfoRecord> SetRecords;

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
    static TVoxidra2014CommunicationEventReplicatorInfoRecord
    DefaultScripts(const std::vector<TVoxidra2014CommunicationReplicatorScriptRecord>& aScripts) {
        auto record = Integration(TVoxidraConfiguration2014ConfigurationForm::kDefaultScriptsId, QString());
        record.Scripts = aScripts;
        return record;
    }

    TVoxidra2014CommunicationEventReplicatorInfoRecord* Find(const QString& aId) {
        for (auto& record : List)
            if (record.ReplicatorId == aId)
                return &record;
        return nullptr;
    }

    void Wire(TVoxidraConfiguration2014ConfigurationForm& aForm) {
        aForm.SetOnGetReplicatorCount([this](QObject*) { return static_cast<int32_t>(List.size()); });
        aForm.SetOnGetReplicatorId([this](QObject*, int32_t aIndex) {
            return aIndex >= 0 && static_cast<size_t>(aIndex) < List.size() ? List[aIndex].ReplicatorId
                                                                            : QString();
        });
        aForm.SetOnGetReplicatorInfoRecord([this](QObject*, const QString& aId) {
            if (DuringNextRecordRead) {
                auto during = std::move(DuringNextRecordRead);
                DuringNextRecordRead = nullptr;
                during();
            }
            if (auto* record = Find(aId))
                return *record;
            TVoxidra2014CommunicationEventReplicatorInfoRecord empty;
            InitEventReplicatorInfoRecord(empty);
            return empty;
        });
        aForm.SetOnGetIntegrationState([this](QObject*, const QString& aId) {
            auto it = Progress.find(aId);
            if (it != Progress.end())
                return it->second;
            TZOLTIntegrationProgressInfoRecord record;
            InitZOLTIntegrationProgressInfoRecord(record);
            return record;
        });
        aForm.SetOnGetDatasourceTypeLiveSearchMethod(
            [this](QObject*, const QString& aType) { return LiveSearchTypes.contains(aType); });
        aForm.SetOnGetDatasourceSummary([](QObject*, const QString& aType, const auto&) {
            return QStringLiteral("Summary of ") + aType;
        });
        aForm.SetOnGetZOLTState([this](QObject*) { return ZOLTState; });
        aForm.SetOnGetZOLTSignedInAs([this](QObject*) { return ZOLTSignedInAs; });
        aForm.SetOnGetLumedraState([this](QObject*) { return LumedraState; });
        aForm.SetOnGetLumedraTimeDifference([this](QObject*) { return TimeDifference; });
        aForm.SetOnGetClientInstalled([this](QObject*) { return ClientInstalled; });
        aForm.SetOnGetCurrentLanguageId([this](QObject*) { return LanguageId; });
        aForm.SetOnGetInstalledProgramVersion([this](QObject*) { return InstalledVersion; });
        aForm.SetOnGetSigninResultCurrentVersion([this](QObject*) { return CurrentVersion; });
        aForm.SetOnGetSigninResultBetaVersions([this](QObject*) { return BetaVersions; });
        aForm.SetOnGetSigninResultCurrentVersionUpdateLink([this](QObject*) { return UpdateLink; });
        aForm.SetOnGetSigninResultUserName([](QObject*) { return QStringLiteral("Ann Example"); });
        aForm.SetOnGetSigninResultEmail([](QObject*) { return QStringLiteral("ann@example.com"); });
        aForm.SetOnGetSigninResultTenantName([](QObject*) { return QStringLiteral("Example <Tenant>"); });
        aForm.SetOnTranslate(
            [this](QObject*, const QString& aText) { return Translate ? Translate(aText) : aText; });
        aForm.SetOnLumedraReset([this](QObject*) { Calls << QStringLiteral("LumedraReset"); });
        aForm.SetOnInstallClient([this](QObject*) { Calls << QStringLiteral("InstallClient"); });
        aForm.SetOnRunClient([this](QObject*) { Calls << QStringLiteral("RunClient"); });
        aForm.SetOnUpdateApplication([this](QObject*) { Calls << QStringLiteral("UpdateApplication"); });
        aForm.SetOnOpenLocationInfoForm([this](QObject*, const QString& aId) { Calls << "Location:" + aId; });
        aForm.SetOnOpenReplicatorNameForm([this](QObject*, const QString& aId) { Calls << "Name:" + aId; });
        aForm.SetOnOpenSynchronizationInfoForm(
            [this](QObject*, const QString& aId) { Calls << "Sync:" + aId; });
        aForm.SetOnOpenWizardFormRecognition([this](QObject*, const QString& aId, auto aUpdate) {
            Calls << "Wizard:" + aId + ":" + ReplicatorInfoUpdateName(aUpdate);
        });
        aForm.SetOnOpenWizardFormScript([this](QObject*, const QString& aId, int32_t aIndex) {
            Calls << "WizardScript:" + aId + ":" + QString::number(aIndex);
        });
        aForm.SetOnReplicatorDelete([this](QObject*, const QString& aId) { Calls << "Delete:" + aId; });
        aForm.SetOnReplicatorEnable([this](QObject*, const QString& aId, bool aFlag) {
            Calls << "Enable:" + aId + ":" + (aFlag ? "true" : "false");
        });
        aForm.SetOnReplicatorSynchronize(
            [this](QObject*, const QString& aId) { Calls << "Synchronize:" + aId; });
        aForm.SetOnScriptEnable([this](QObject*, const QString& aId, int32_t aIndex, bool aFlag) {
            Calls << "ScriptEnable:" + aId + ":" + QString::number(aIndex) + ":" + (aFlag ? "true" : "false");
        });
        aForm.SetOnSetCurrentLanguageId(
            [this](QObject*, uint16_t aId) { Calls << "SetLanguage:" + QString::number(aId); });
        aForm.SetOnSetReplicatorInfoRecord([this](QObject*, const auto& aRecord) {
            Calls << "SetRecord:" + aRecord.ReplicatorId;
            SetRecords.push_back(aRecord);
        });
    }
};

struct TFakeServiceControl : IServiceControl {
    uint32_t State() const override { return 4; }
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

template <class T = QWidget>
T* Find(QWidget& aRoot, const QString& aName) {
    return aRoot.findChild<T*>(aName);
}

inline QString LinkText(TKeyPressPanel* aLink) {
    QLabel* label = aLink ? aLink->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return label ? label->text() : QString();
}

// Brand values for one test, put back afterwards.
struct TBrandScope {
    explicit TBrandScope(const TBrandValues& aValues)
        : mOld(Brand()) {
        SetBrand(aValues);
    }
    ~TBrandScope() { SetBrand(mOld); }
    TBrandValues mOld;
};
