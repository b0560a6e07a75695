#pragma once

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QString>

#include <functional>

class QWidget;
class TJsonValue;
class TWizardStepDataSourceSettingsFrame;

// The finished wizard's collected record.
using TWizardFinishedEvent = std::function<void(
    QObject* aSender, const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aReplicatorInfoRecord)>;
// Creates the settings page of a data source type inside aOwner; null when the type has none.
using TGetDatasourceTypeStepFrameEvent = std::function<TWizardStepDataSourceSettingsFrame*(
    QObject* aSender, QWidget* aOwner, const QString& aIdentifier)>;

// The recognition wizard as the central object sees it. The central object owns one for the whole run
// and reuses it: it prepares it with CreateReplicator or UpdateReplicator, then shows it modally. The
// wizard asks everything it needs through the events below, which the central object assigns right
// after creating it; each raiser answers a fixed default while its event is unassigned.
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
    void SetOnGetDatasourceTypeBaseMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeBaseMethodEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeCloudMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeCloudMethodEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeCount(TGetIntegerEvent aEvent) {
        mGetDatasourceTypeCountEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeHiddenMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeHiddenMethodEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeIdentifier(TIntegerToStringEvent aEvent) {
        mGetDatasourceTypeIdentifierEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeHeader(TStringToStringEvent aEvent) {
        mGetDatasourceTypeHeaderEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeLiveSearchMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeLiveSearchMethodEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeStepFrame(TGetDatasourceTypeStepFrameEvent aEvent) {
        mGetDatasourceTypeStepFrameEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeSubheader(TStringToStringEvent aEvent) {
        mGetDatasourceTypeSubheaderEvent = std::move(aEvent);
    }
    void SetOnGetScriptCount(TGetIntegerEvent aEvent) { mGetScriptCountEvent = std::move(aEvent); }
    void SetOnGetScriptFilename(TIntegerToStringEvent aEvent) { mGetScriptFilenameEvent = std::move(aEvent); }
    void SetOnGetScriptAvailabilityRecord(TGetScriptAvailabilityRecordEvent aEvent) {
        mGetScriptAvailabilityRecordEvent = std::move(aEvent);
    }
    void SetOnLog(TStringEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnTestScript(TTestScriptEvent aEvent) { mTestScriptEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    // Must be assigned before the wizard is shown.
    void SetOnWizardFinished(TWizardFinishedEvent aEvent) { mWizardFinishedEvent = std::move(aEvent); }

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
    bool DoGetDatasourceTypeBaseMethod(const QString& aType) {
        return mGetDatasourceTypeBaseMethodEvent && mGetDatasourceTypeBaseMethodEvent(EventSender(), aType);
    }
    bool DoGetDatasourceTypeCloudMethod(const QString& aType) {
        return mGetDatasourceTypeCloudMethodEvent && mGetDatasourceTypeCloudMethodEvent(EventSender(), aType);
    }
    int32_t DoGetDatasourceTypeCount() {
        return mGetDatasourceTypeCountEvent ? mGetDatasourceTypeCountEvent(EventSender()) : 0;
    }
    bool DoGetDatasourceTypeHiddenMethod(const QString& aType) {
        return mGetDatasourceTypeHiddenMethodEvent &&
               mGetDatasourceTypeHiddenMethodEvent(EventSender(), aType);
    }
    QString DoGetDatasourceTypeIdentifier(int32_t aIndex) {
        return mGetDatasourceTypeIdentifierEvent ? mGetDatasourceTypeIdentifierEvent(EventSender(), aIndex)
                                                 : QString();
    }
    QString DoGetDatasourceTypeHeader(const QString& aType) {
        return mGetDatasourceTypeHeaderEvent ? mGetDatasourceTypeHeaderEvent(EventSender(), aType)
                                             : QString();
    }
    bool DoGetDatasourceTypeLiveSearchMethod(const QString& aType) {
        return mGetDatasourceTypeLiveSearchMethodEvent &&
               mGetDatasourceTypeLiveSearchMethodEvent(EventSender(), aType);
    }
    TWizardStepDataSourceSettingsFrame* DoGetDatasourceTypeStepFrame(QWidget* aOwner, const QString& aType) {
        return mGetDatasourceTypeStepFrameEvent
                   ? mGetDatasourceTypeStepFrameEvent(EventSender(), aOwner, aType)
                   : nullptr;
    }
    QString DoGetDatasourceTypeSubheader(const QString& aType) {
        return mGetDatasourceTypeSubheaderEvent ? mGetDatasourceTypeSubheaderEvent(EventSender(), aType)
                                                : QString();
    }
    int32_t DoGetScriptCount() { return mGetScriptCountEvent ? mGetScriptCountEvent(EventSender()) : 0; }
    QString DoGetScriptFilename(int32_t aIndex) {
        return mGetScriptFilenameEvent ? mGetScriptFilenameEvent(EventSender(), aIndex) : QString();
    }
    TScriptAvailabilityRecord DoGetScriptAvailabilityRecord(const QString& aFilename) {
        TScriptAvailabilityRecord record;
        InitScriptAvailabilityRecord(record);
        if (mGetScriptAvailabilityRecordEvent)
            record = mGetScriptAvailabilityRecordEvent(EventSender(), aFilename);
        return record;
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
    bool HasWizardFinished() const { return static_cast<bool>(mWizardFinishedEvent); }
    void DoWizardFinished(const TVoxidra2014CommunicationCommandReplicatorInfoRecord& aRecord) {
        if (mWizardFinishedEvent)
            mWizardFinishedEvent(EventSender(), aRecord);
    }

private:
    TStringEvent mDatasourceConfigurationStartedEvent;
    TDatasourceRequestDataCloudSyncEvent mDatasourceRequestDataEvent;
    TDatasourceRequestInfoCloudSyncEvent mDatasourceRequestInfoEvent;
    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    TGetDatasourceSummaryEvent mGetDatasourceSummaryEvent;
    TStringToBooleanEvent mGetDatasourceTypeBaseMethodEvent;
    TStringToBooleanEvent mGetDatasourceTypeCloudMethodEvent;
    TGetIntegerEvent mGetDatasourceTypeCountEvent;
    TStringToBooleanEvent mGetDatasourceTypeHiddenMethodEvent;
    TIntegerToStringEvent mGetDatasourceTypeIdentifierEvent;
    TStringToStringEvent mGetDatasourceTypeHeaderEvent;
    TStringToBooleanEvent mGetDatasourceTypeLiveSearchMethodEvent;
    TGetDatasourceTypeStepFrameEvent mGetDatasourceTypeStepFrameEvent;
    TStringToStringEvent mGetDatasourceTypeSubheaderEvent;
    TGetIntegerEvent mGetScriptCountEvent;
    TIntegerToStringEvent mGetScriptFilenameEvent;
    TGetScriptAvailabilityRecordEvent mGetScriptAvailabilityRecordEvent;
    TStringEvent mLogEvent;
    TTestScriptEvent mTestScriptEvent;
    TStringToStringEvent mTranslateEvent;
    TWizardFinishedEvent mWizardFinishedEvent;
};
