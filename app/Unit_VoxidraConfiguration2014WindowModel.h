/*
 * Adapts the central object to the two interfaces the configuration window uses: one for reading
 * state and one for sending requests. Each read goes to the session held by reference, or to a
 * part of the central object such as the ZOLT API, service control, translator or settings. Each
 * request is a single call to a central handler with the same arguments. The model keeps no state
 * beyond the two references, so every call reads the current value, and both referenced objects
 * must outlive it. As a nested class, it reaches the central object's private members directly.
 */
#pragma once

#include "Unit_ConfigurationModel.h"
#include "Unit_DatasourcePoolInterface.h"
#include "Unit_ServiceControl.h"
#include "Unit_VoxidraConfiguration2014.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"
#include "zolt/Unit_ZOLTApi.h"

// The central object as the configuration window sees it: the session's state read-only, and the
// window's requests passed to the handlers that carry them out. Private to the central object, which
// makes one and hands it to the window it makes.
class TVoxidraConfiguration2014::TWindowModel final : public IConfigurationModel,
                                                      public IConfigurationCommands {
public:
    // Stores references only; neither the central object nor the session is copied or owned.
    TWindowModel(TVoxidraConfiguration2014& aCentral, const TSession& aSession)
        : mCentral(aCentral)
        , mSession(aSession) {}

    // Returned by value, so the window holds a snapshot that later session changes do not alter.
    TVoxidra2014CommunicationEventGetTokenResultRecord SignInResult() const override {
        return mSession.SignInResult();
    }
    TVoxidra2014CommunicationEventReplicatorInfoArray Integrations() const override {
        return mSession.ReplicatorList();
    }
    TVoxidra2014CommunicationEventReplicatorInfoRecord Integration(const QString& aId) const override {
        return mSession.GetReplicatorInfoRecord(aId);
    }
    TZOLTIntegrationProgressInfoRecord IntegrationProgress(const QString& aId) const override {
        // Progress comes from the ZOLT API, not from the session.
        return mCentral.mZOLTApi->GetZOLTIntegrationProgressInfo(aId);
    }
    TLumedraStateEnum CloudState() const override { return mSession.LumedraState(); }
    QDateTime CloudOfflineSince() const override { return mSession.CloudOfflineSince(); }
    bool CloudConnecting() const override { return mSession.CloudConnecting(); }
    std::optional<TCallFailure> CloudProblem() const override { return mSession.CloudProblem(); }
    TDateTime CloudTimeDifference() const override { return mSession.LumedraTimeDifference(); }
    // Read from service control on each call, so a repeated call can give a different state.
    TServiceStateEnum ServiceState() const override { return mCentral.mServiceControl->State(); }
    QString ServiceSignedInAs() const override { return mCentral.mZOLTApi->ZOLTSignedInAs(); }
    QString InstalledProgramVersion() const override { return mCentral.mInstalledProgramVersion; }
    // Asks the installed-programs list again on each call.
    bool ClientInstalled() const override { return mCentral.ConfigurationFormGetClientInstalled(); }
    QString ClientApplicationName() const override { return mCentral.mSettings.mClientApplicationName; }
    QString ToolFolder() const override { return mCentral.ToolFolder(); }
    QString ComputerName() const override { return mCentral.ComputerName(); }
    // The central object's type list is dereferenced here, so it must exist whenever the window
    // asks for it.
    const IDatasourceTypeList& DatasourceTypes() const override { return *mCentral.mDatasourceTypeList; }
    QString
    DatasourceSummary(const QString& aType,
                      const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) const override {
        return mCentral.GetDatasourceSummary(aType, aSettings);
    }
    // Read from the translator on each call, so a language change is seen at once.
    uint16_t LanguageId() const override { return mCentral.mTranslator->LanguageId(); }
    QString Translate(const QString& aText) const override { return mCentral.TranslateText(aText); }

    // Each command from here down is one call to a central handler, and none of them returns a
    // result to the window.
    void
    OpenRecognitionWizard(const QString& aReplicatorId,
                          TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) override {
        mCentral.ConfigurationFormOpenWizardFormRecognition(aReplicatorId, aUpdateType);
    }
    void OpenScriptWizard(const QString& aReplicatorId, int32_t aScriptIndex) override {
        mCentral.ConfigurationFormOpenWizardFormScript(aReplicatorId, aScriptIndex);
    }
    void OpenIntegrationDialog(const QString& aReplicatorId, TIntegrationDialog aDialog) override {
        mCentral.OpenIntegrationDialog(aReplicatorId, aDialog);
    }
    void DeleteIntegration(const QString& aReplicatorId) override {
        mCentral.DeleteIntegration(aReplicatorId);
    }
    void EnableIntegration(const QString& aReplicatorId, bool aEnable) override {
        mCentral.EnableIntegration(aReplicatorId, aEnable);
    }
    void SynchronizeIntegration(const QString& aReplicatorId) override {
        mCentral.SynchronizeIntegration(aReplicatorId);
    }
    void EnableScript(const QString& aReplicatorId, int32_t aScriptIndex, bool aEnable) override {
        mCentral.EnableScript(aReplicatorId, aScriptIndex, aEnable);
    }
    void ChangeIntegration(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) override {
        mCentral.ConfigurationFormSetReplicatorInfoRecord(aRecord);
    }
    // The window names the language; the central handler decides what changing it involves.
    void SetLanguage(uint16_t aLanguageId) override {
        mCentral.ConfigurationFormSetCurrentLanguageId(aLanguageId);
    }
    void UpdateApplication() override { mCentral.ConfigurationFormUpdateApplication(); }
    void RunClient() override { mCentral.ConfigurationFormRunClient(); }
    void InstallClient() override { mCentral.ConfigurationFormInstallClient(); }
    void ResetCloud() override { mCentral.ConfigurationFormLumedraReset(); }
    void SignOut() override { mCentral.SignOutRequested(); }

private:
    // The central object makes this model, and it must outlive the model because only a reference
    // is held.
    TVoxidraConfiguration2014& mCentral;
    // The session's state is read where it is kept.
    const TSession& mSession;
};
