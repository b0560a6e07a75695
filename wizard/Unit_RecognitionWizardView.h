#pragma once

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QString>

#include <functional>

class QWidget;
class TJsonValue;
class TWizardStepDataSourceSettingsFrame;

// Where a finished wizard's record goes: the one command the wizard sends, to the central object's
// handler of a finished wizard. True once it is stored; the wizard stays open while it is not, so that
// nothing the user entered is lost and Finish can be tried again.
class IWizardCommands {
public:
    virtual ~IWizardCommands() = default;
    virtual bool FinishIntegration(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) = 0;
};

// The recognition wizard as the central object sees it. The central object owns one for the whole run
// and reuses it: it prepares it with CreateReplicator or UpdateReplicator, then shows it modally. What
// the wizard only reads (the data source types, the script catalogue) it is given when it is made; what
// it asks or reports goes through the events below, which the central object assigns right after
// creating it; each raiser answers a fixed default while its event is unassigned. A finished record
// goes through the commands.
class IRecognitionWizardView {
public:
    virtual ~IRecognitionWizardView() = default;

    // Prepares for a new integration.
    virtual void CreateReplicator() = 0;
    // Prepares to change an existing integration; aUpdateType says which part.
    virtual void
    UpdateReplicator(const TVoxidra2014CommunicationEventReplicatorInfoRecord& aReplicatorInfoRecord,
                     TVoxidra2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) = 0;
    // Shows the prepared wizard and returns when it closes.
    virtual void ShowModal() = 0;
    // The wizard window is open.
    virtual bool IsOpen() const = 0;
    virtual void BringToFront() = 0;

    virtual void SecondTick() = 0;
    virtual void LanguageChanged() = 0;
    // The answer of a data or information request; aResult is none when there is no JSON object. It
    // belongs to the caller and lives until the call returns.
    virtual void DatasourceRequestDataResponse(const QString& aRequestId, const QString& aFailReason,
                                               const TJsonValue* aResult) = 0;
    virtual void DatasourceRequestInfoResponse(const QString& aRequestId, const QString& aFailReason,
                                               const TJsonValue* aResult) = 0;
    // Must be set before the wizard is shown; aCommands outlives the wizard.
    virtual void SetCommands(IWizardCommands* aCommands) = 0;

    // Events.
    void SetOnDatasourceConfigurationStarted(TStringEvent aEvent) {
        mDatasourceConfigurationStartedEvent = std::move(aEvent);
    }
    void SetOnDatasourceRequestData(TDatasourceRequestDataCloudSyncEvent aEvent) {
        mDatasourceRequestDataEvent = std::move(aEvent);
    }
    void SetOnDatasourceRequestInfo(TDatasourceRequestInfoCloudSyncEvent aEvent) {
        mDatasourceRequestInfoEvent = std::move(aEvent);
    }
    void SetOnGetCurrentLanguageId(TGetCurrentLanguageIdEvent aEvent) {
        mGetCurrentLanguageIdEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceSummary(TGetDatasourceSummaryEvent aEvent) {
        mGetDatasourceSummaryEvent = std::move(aEvent);
    }
    void SetOnLog(TStringEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnTestScript(TTestScriptEvent aEvent) { mTestScriptEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

protected:
    // The sender every raiser passes on.
    virtual QObject* EventSender() { return nullptr; }

    void DoDatasourceConfigurationStarted(const QString& aType) {
        if (mDatasourceConfigurationStartedEvent)
            mDatasourceConfigurationStartedEvent(EventSender(), aType);
    }
    void DoDatasourceRequestData(const QString& aType, const QString& aRequestId,
                                 const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                 int32_t aCount, bool aCloudSync) {
        if (mDatasourceRequestDataEvent)
            mDatasourceRequestDataEvent(EventSender(), aType, aRequestId, aSettings, aCount, aCloudSync);
    }
    void DoDatasourceRequestInfo(const QString& aType, const QString& aRequestId,
                                 const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                 const QString& aInfo, bool aCloudSync) {
        if (mDatasourceRequestInfoEvent)
            mDatasourceRequestInfoEvent(EventSender(), aType, aRequestId, aSettings, aInfo, aCloudSync);
    }
    uint16_t DoGetCurrentLanguageId() {
        return mGetCurrentLanguageIdEvent ? mGetCurrentLanguageIdEvent(EventSender()) : uint16_t(9);
    }
    QString DoGetDatasourceSummary(const QString& aType,
                                   const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
        return mGetDatasourceSummaryEvent ? mGetDatasourceSummaryEvent(EventSender(), aType, aSettings)
                                          : QString();
    }
    void DoLog(const QString& aLine) {
        if (mLogEvent)
            mLogEvent(EventSender(), aLine);
    }
    bool DoTestScript(const TVoxidra2014CommunicationReplicatorScriptRecord& aScript,
                      const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
        return mTestScriptEvent && mTestScriptEvent(EventSender(), aScript, aFields);
    }
    QString DoTranslate(const QString& aText) {
        return mTranslateEvent ? mTranslateEvent(EventSender(), aText) : aText;
    }

private:
    TStringEvent mDatasourceConfigurationStartedEvent;
    TDatasourceRequestDataCloudSyncEvent mDatasourceRequestDataEvent;
    TDatasourceRequestInfoCloudSyncEvent mDatasourceRequestInfoEvent;
    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    TGetDatasourceSummaryEvent mGetDatasourceSummaryEvent;
    TStringEvent mLogEvent;
    TTestScriptEvent mTestScriptEvent;
    TStringToStringEvent mTranslateEvent;
};
