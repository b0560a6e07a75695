#pragma once

#include "records/Unit_ConfigurationTypes.h"
#include "records/Unit_DateTimeValue.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

// The result objects belong to the codec and are valid only during the event. When there is none (a
// missing Result, or an error) nullptr is given, so every handler checks before it reads.
using TZOLTApiGetDataResponseEvent = std::function<void(
    QObject* aSender, const QString& aRequestId, const QString& aFailReason, const TJsonValue* aDataResult)>;
using TZOLTApiGetInfoResponseEvent = std::function<void(
    QObject* aSender, const QString& aRequestId, const QString& aFailReason, const TJsonValue* aInfoResult)>;

// A stored progress record with the GUID as it was first reported and when that was.
struct TZOLTProgressEntry {
    QString mGuid;
    TZOLTIntegrationProgressInfoRecord mRecord;
    quint64 mOrder = 0;
};

// The brand values the sign-in message carries.
struct TZOLTBrandValues {
    QString Product = QStringLiteral("Tavrin");
    QString SigninMethod;
    QString PasswordEncryption = QStringLiteral("none");
};

// An incoming message as the codec reads it: the service's plain introduction {"Event":"authme"} as it
// came, anything else deciphered with the session key and cut after its last "}" (the deciphered text
// may end in padding). Empty when it does not decipher.
QString DecipherZOLTMessage(const QString& aMessage, const QByteArray& aSessionKey);

// The message codec of the local synchronisation service: builds every command the tool sends, parses
// every message the service sends, and keeps the little state those carry. Plain texts only; the
// transport and the session key are elsewhere. Main thread only.
class TZOLTApi : public QObject {
    Q_OBJECT
public:
    // The time a stored progress record was received.
    using TClock = std::function<TDateTime()>;

    explicit TZOLTApi(QObject* aParent = nullptr);
    // With a clock of the caller's (fuzz targets and tests, whose runs must not depend on the time).
    explicit TZOLTApi(TClock aNow, QObject* aParent = nullptr);

    void SetBrandValues(const TZOLTBrandValues& aValues) { mBrandValues = aValues; }

    // Outgoing commands. Every member is written, also when empty.
    QString SignInMessage(const QString& aUserName, const QString& aPassword) const;
    static QString SignOutMessage();
    static QString CheckSchedulerMessage();
    static QString GetDataMessage(const QString& aRequestId, const QString& aDatasourceType,
                                  const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                  int32_t aCount);
    static QString GetInfoMessage(const QString& aRequestId, const QString& aDatasourceType,
                                  const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings,
                                  const QString& aInfo);
    static QString SetDatasourceSettingsLocalMessage(const QString& aIntegrationGuid,
                                                     const QString& aDatasourceSettings);
    static QString GetPipeExtraPassMessage(const QString& aUserSecurityId, const QString& aProduct);

    // An error text, empty when the message was understood. Never throws. The echoed message in an
    // error text has its secrets masked: these texts go to the cloud log.
    QString ProcessZOLTMessage(const QString& aMessage);
    bool ProcessProgressUrl(const QString& aMessage);
    void SimulatedProgressEvent(const QString& aIntegrationGuid, const QString& aTaskStatus,
                                const QString& aProgressInfoStatus, const QString& aFailReason,
                                int32_t aProgressInfoRecords, double aProgressInfoPercentage);
    TZOLTIntegrationProgressInfoRecord GetZOLTIntegrationProgressInfo(const QString& aIntegrationGuid) const;
    void ClearCompletedMessages();

    const QString& ZOLTSignedInAs() const { return mZOLTSignedInAs; }
    // The GUIDs with a stored progress record, in the order they were first stored.
    QStringList ZOLTIntegrationGuids() const;
    // Drops the records of every integration not in the list (compared ignoring case), without events:
    // the store keeps no integration that is gone.
    void ForgetIntegrationsOtherThan(const QStringList& aIntegrationGuids);

    void SetOnAuthMe(TNotifyEvent aEvent) { mAuthMeEvent = std::move(aEvent); }
    void SetOnSendSigninData(TNotifyEvent aEvent) { mSendSigninDataEvent = std::move(aEvent); }
    void SetOnGetDataResponse(TZOLTApiGetDataResponseEvent aEvent) {
        mGetDataResponseEvent = std::move(aEvent);
    }
    void SetOnGetInfoResponse(TZOLTApiGetInfoResponseEvent aEvent) {
        mGetInfoResponseEvent = std::move(aEvent);
    }
    void SetOnIntegrationStateChanged(TStringEvent aEvent) {
        mIntegrationStateChangedEvent = std::move(aEvent);
    }
    void SetOnSetLocalDatasourceSettings(TStringEvent aEvent) {
        mSetLocalDatasourceSettingsEvent = std::move(aEvent);
    }
    void SetOnShowLogs(TNotifyEvent aEvent) { mShowLogsEvent = std::move(aEvent); }
    void SetOnStateChanged(TNotifyEvent aEvent) { mStateChangedEvent = std::move(aEvent); }

protected:
    void FireAuthMe();
    void FireSendSigninData();
    void FireGetDataResponse(const QString& aRequestId, const QString& aFailReason,
                             const TJsonValue* aResult);
    void FireGetInfoResponse(const QString& aRequestId, const QString& aFailReason,
                             const TJsonValue* aResult);
    void FireIntegrationStateChanged(const QString& aIntegrationGuid);
    void FireSetLocalDatasourceSettings(const QString& aCommaText);
    void FireShowLogs();
    void FireStateChanged();

private:
    TClock mNow;
    void HandleMessage(const QString& aName, const TJsonValue& aMessage);
    void ApplySignedIn(const TJsonValue& aResult);
    void PruneProgress(const TJsonValue& aResult);
    void ApplyProgress(const TJsonValue& aResult, bool aFromProgressUrl);
    void StoreProgress(const QString& aGuid, const TZOLTIntegrationProgressInfoRecord& aRecord);
    bool RemoveProgress(const QString& aGuid);
    // The stored entries in the order they were first stored.
    std::vector<const TZOLTProgressEntry*> EntriesInOrder() const;

    TZOLTBrandValues mBrandValues;
    QString mZOLTSignedInAs;
    // Keyed by the GUID in lower case: GUIDs are compared ignoring case, and a service that reports
    // many integrations must not make each report a search through all of them.
    std::unordered_map<QString, TZOLTProgressEntry> mZOLTIntegrationStates;
    quint64 mNextProgressOrder = 0;

    TNotifyEvent mAuthMeEvent;
    TNotifyEvent mSendSigninDataEvent;
    TZOLTApiGetDataResponseEvent mGetDataResponseEvent;
    TZOLTApiGetInfoResponseEvent mGetInfoResponseEvent;
    TStringEvent mIntegrationStateChangedEvent;
    TStringEvent mSetLocalDatasourceSettingsEvent;
    TNotifyEvent mShowLogsEvent;
    TNotifyEvent mStateChangedEvent;
};
