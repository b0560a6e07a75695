#pragma once

#include "Unit_ConfigurationFormLogic.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QString>

#include <cstdint>

// What the configuration window's pages and status line ask of the window around them: its selection,
// its clock and seams, and the window's events, which stay the window's own so that the central
// object wires one object. Every event method returns the window's fixed default when unassigned.
class IConfigurationPageHost {
public:
    virtual ~IConfigurationPageHost() = default;

    virtual QString SelectedReplicatorId() const = 0;
    virtual int SelectedScriptIndex() const = 0;
    virtual QString ToolFolder() const = 0;
    // Whether the integration was created on this computer.
    virtual bool CreatedHere(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) const = 0;
    virtual TDateTime NowUtc() const = 0;
    virtual TDateTime NowLocal() const = 0;
    virtual uint64_t TickMs() const = 0;
    // A Yes/No warning with No as the default; true for Yes.
    virtual bool DoConfirm(const QString& aText) = 0;

    virtual QString DoTranslate(const QString& aText) = 0;
    virtual uint16_t DoGetCurrentLanguageId() = 0;
    virtual void DoSetCurrentLanguageId(uint16_t aLanguageId) = 0;
    virtual QString DoGetInstalledProgramVersion() = 0;
    virtual QString DoGetSigninResultBetaVersions() = 0;
    virtual QString DoGetSigninResultCurrentVersion() = 0;
    virtual QString DoGetSigninResultCurrentVersionUpdateLink() = 0;
    virtual void DoUpdateApplication() = 0;

    virtual TVoxidra2014CommunicationEventReplicatorInfoRecord
    DoGetReplicatorInfoRecord(const QString& aReplicatorId) = 0;
    virtual QString
    DoGetDatasourceSummary(const QString& aType,
                           const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) = 0;
    virtual bool DoGetDatasourceTypeLiveSearchMethod(const QString& aType) = 0;
    virtual TZOLTIntegrationProgressInfoRecord DoGetIntegrationState(const QString& aIntegrationId) = 0;
    virtual TDateTime DoGetLumedraTimeDifference() = 0;
    virtual void
    DoOpenWizardFormRecognition(const QString& aReplicatorId,
                                TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) = 0;
    virtual void DoOpenLocationInfoForm(const QString& aReplicatorId) = 0;
    virtual void DoOpenSynchronizationInfoForm(const QString& aReplicatorId) = 0;
    virtual void DoReplicatorDelete(const QString& aReplicatorId) = 0;
    virtual void DoReplicatorEnable(const QString& aReplicatorId, bool aEnable) = 0;
    virtual void DoReplicatorSynchronize(const QString& aReplicatorId) = 0;

    virtual void DoOpenWizardFormScript(const QString& aReplicatorId, int32_t aScriptIndex) = 0;
    virtual void DoScriptEnable(const QString& aReplicatorId, int32_t aScriptIndex, bool aEnable) = 0;
    virtual void
    DoSetReplicatorInfoRecord(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aRecord) = 0;

    virtual uint32_t DoGetZOLTState() = 0;
    virtual QString DoGetZOLTSignedInAs() = 0;
    virtual TLumedraStateEnum DoGetLumedraState() = 0;
    virtual void DoLumedraReset() = 0;

    TTranslateFunction Translator() {
        return [this](const QString& aText) { return DoTranslate(aText); };
    }
};
