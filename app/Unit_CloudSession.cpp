/*
 * Sends the signed-in user's calls to the cloud web API and keeps the cloud log. Synchronous calls
 * go through the injected IHttpsRequests in BearerCall, which LoggedCall, TriggerScript and
 * AddHashToBrowserScriptUrl wrap with a redacted log line queued in mCorventQueue. FlushLogQueue
 * later posts that queue in one batch through the asynchronous list client, which also carries the
 * periodic integration list and the progress requests. Their answers reach ListClientResponse,
 * which pairs each with the epoch and list number recorded when it was asked, in the order asked.
 * Every address, token and query is read from the sign-in result at call time, so a new sign-in
 * needs no new session.
 */
#include "Unit_CloudSession.h"

#include "Unit_BusyCursor.h"
#include "Unit_InputDuringCall.h"
#include "Unit_SessionRules.h"

#include "cloudapi/Unit_CommunicationJson.h"
#include "https/Unit_HttpsWithCertCheckAsync.h"
#include "winutil/Unit_SecretRedaction.h"
#include "json/Unit_JsonValue.h"

#include <stdexcept>

namespace {

constexpr int kSchedulerTimeout = 2000;
constexpr int kListAsyncTimeout = 5000;
constexpr int kProgressTimeout = 1000;
constexpr int kBulkLogTimeout = 3000;
// The identifiers the list client's answers come back with: ListClientResponse tells a list answer
// from a progress answer by them, and a bulk-log answer matches neither branch and is handed to no
// one.
constexpr int kAsyncIdBulkLog = 1;
constexpr int kAsyncIdList = 1000;
constexpr int kAsyncIdProgress = 2000;
const QString kJson = QStringLiteral("application/json");

// Rebuilds each object without the members named in aLeftOut, at any depth, and walks arrays
// element by element; a scalar is left as it is. With the default list,
// {"a":1,"DatasourceSettings":{"p":2},"b":[{"DatasourceSettings":3}]} becomes {"a":1,"b":[{}]}.
void DropMembers(TJsonValue& aValue, const QStringList& aLeftOut) {
    if (aValue.isObject()) {
        TJsonValue kept = TJsonValue::Object();
        for (int i = 0; i < aValue.size(); ++i) {
            if (aLeftOut.contains(aValue.nameAt(i)))
                continue;
            TJsonValue member = aValue.at(i);
            DropMembers(member, aLeftOut);
            kept.add(aValue.nameAt(i), std::move(member));
        }
        // The rebuilt object replaces the original whole; the kept members stay in their first
        // order.
        aValue = std::move(kept);
    } else if (aValue.isArray()) {
        for (int i = 0; i < aValue.size(); ++i)
            DropMembers(aValue.at(i), aLeftOut);
    }
}

} // namespace

// GET and DELETE send no body, so aBody is not passed on for them.
THttpsWithCertCheckResponse TServiceHttpsRequests::BearerRequest(THttpMethod aMethod, const QString& aUrl,
                                                                 const QString& aBody, const QString& aToken,
                                                                 const QString& aContentType, int aTimeout) {
    switch (aMethod) {
    case THttpMethod::eGet:
        return THttpsWithCertCheck::GetBearerAuth(aUrl, aToken, aContentType, aTimeout);
    case THttpMethod::ePost:
        return THttpsWithCertCheck::PostBearerAuth(aUrl, aBody, aToken, aContentType, aTimeout);
    case THttpMethod::ePut:
        return THttpsWithCertCheck::PutBearerAuth(aUrl, aBody, aToken, aContentType, aTimeout);
    case THttpMethod::eDelete:
        return THttpsWithCertCheck::DeleteBearerAuth(aUrl, aToken, aContentType, aTimeout);
    }
    // A value outside the enumeration sends nothing.
    THttpsWithCertCheckResponse invalid;
    invalid.ResponseBody = QStringLiteral("Invalid commandtype");
    return invalid;
}

// mSignInResult is held by reference: the record must outlive the session, and any later change to
// it reaches the next call.
TCloudSession::TCloudSession(const TVoxidra2014CommunicationEventGetTokenResultRecord& aSignInResult,
                             std::unique_ptr<IHttpsRequests> aRequests, std::function<QDateTime()> aNowLocal,
                             int aCallTimeout)
    : mSignInResult(aSignInResult)
    , mRequests(std::move(aRequests))
    , mNowLocal(std::move(aNowLocal))
    , mCallTimeout(aCallTimeout) {
    if (!mRequests)
        throw std::invalid_argument("the cloud session was given no web API requests");
    // The list client: periodic list, progress addresses and the cloud log.
    mListClient = std::make_unique<THttpsWithCertCheckAsync>();
    // The list client's debug lines are swallowed.
    mListClient->SetOnDebugLog([](QObject*, const QString&) {});
    // The callback captures this, which is why the destructor stops the client first: it is
    // declared before the deques and callbacks ListClientResponse uses, which would otherwise be
    // destroyed before it.
    mListClient->SetOnResponse([this](QObject*, int32_t aId, const QString& aResponse, const QString&,
                                      const TCallFailure*) { ListClientResponse(aId, aResponse); });
}

TCloudSession::~TCloudSession() {
    StopListClient();
}

void TCloudSession::StopListClient() {
    mListClient.reset();
}

QString TCloudSession::LoggableText(const QString& aText, const QStringList& aLeftOut) {
    // A log line holds a request and an answer besides the address: each gets a part of what one line
    // may cost. A text that long is no document to leave members out of, only one to cut.
    constexpr qsizetype cTextLimit = kRedactedLineLimit / 4;
    if (aText.size() > cTextLimit)
        return RedactSecretsWithin(aText, cTextLimit);
    auto document = ParseJson(aText);
    // A text that is no JSON is redacted as it stands, with every member it holds.
    if (!document)
        return RedactSecrets(aText);
    DropMembers(*document, aLeftOut);
    return RedactSecrets(document->toText());
}

QString TCloudSession::ApiBaseUrl() const {
    // A host with another scheme than https gets no address at all: the calls then fail and say so.
    return ApiBaseUrlOf(mSignInResult.Host).value_or(QString());
}

// Empty when the sign-in names no log host or ApiBaseUrlOf refuses it; FlushLogQueue then drops
// the queue instead of posting it.
QString TCloudSession::CorventBaseUrl() const {
    return mSignInResult.CorventHost.isEmpty() ? QString()
                                               : ApiBaseUrlOf(mSignInResult.CorventHost).value_or(QString());
}

// Each identifier passes QueryValue before it joins the address.
QString TCloudSession::UserTenantQuery() const {
    return QStringLiteral("?userguid=") + QueryValue(mSignInResult.UserGuid) +
           QStringLiteral("&tenantguid=") + QueryValue(mSignInResult.TenantGuid);
}

// The record is stamped with mNowLocal at the moment it is built, not when it is posted.
TVoxidra2014CommunicationCommandLogRecord
TCloudSession::BuildLogRecord(TVoxidra2014CommunicationLogTypeEnum aType, const QString& aMessage) const {
    return MakeCommandLogRecord(mSignInResult.UserGuid, mSignInResult.TenantGuid, mSignInResult.Email,
                                DateTimeFromQDateTime(mNowLocal()), aType, aMessage);
}

void TCloudSession::QueueLog(TVoxidra2014CommunicationLogTypeEnum aType, const QString& aMessage) {
    // Every line passes the redactor: callers log request and answer texts that may carry secrets.
    mCorventQueue.push_back(BuildLogRecord(aType, RedactSecretsWithin(aMessage)));
}

void TCloudSession::FlushLogQueue(bool aPause) {
    // In these cases the records stay queued for a later flush.
    if (mCorventQueue.empty() || mSignInResult.UserGuid.isEmpty() || !mListClient)
        return;
    const QString logBase = CorventBaseUrl();
    // Without a log address the records could never be posted, so they are dropped.
    if (logBase.isEmpty()) {
        ClearLogQueue();
        return;
    }
    // Each record is restamped with the current user, tenant and e-mail, whatever they held when
    // it was queued.
    for (auto& record : mCorventQueue) {
        record.UserGuid = mSignInResult.UserGuid;
        record.TenantGuid = mSignInResult.TenantGuid;
        record.Email = mSignInResult.Email;
    }
    // One epoch is pushed for every request on the list client, the bulk log included, because
    // ListClientResponse pops one per answer in turn; leaving one out would pair later answers
    // with the wrong session.
    mListClientEpochs.push_back(mEpoch);
    mListClient->PostBearerAuth(kAsyncIdBulkLog, logBase + QStringLiteral("bulklog"),
                                CommandLogArrayToJsonText(mCorventQueue), mSignInResult.SecurityToken, kJson,
                                QString(), kBulkLogTimeout);
    // The queue is emptied once the post is handed over; a post that fails is not sent again.
    ClearLogQueue();
    // At the end of the run the last post must leave before the process does; waiting for it (with a
    // deadline) replaces a fixed pause that could cut it off.
    if (aPause)
        mListClient->WaitForIdle(3500);
}

std::optional<QString> TCloudSession::BearerCall(THttpMethod aMethod, const QString& aUrl,
                                                 const QString& aBody, int aTimeout, TCallFailure* aFailure) {
    // Every synchronous call holds the window's thread until the cloud answers (up to its time-out),
    // with the wait cursor over the windows meanwhile. The clicks and keys given meanwhile are dropped:
    // they were meant for the page as it was before the call, and a second click on Disable, or a second
    // Test of a server macro, would otherwise reach the page the call left and act again.
    THttpsWithCertCheckResponse answer;
    {
        const TBusyCursor busy;
        answer = mRequests->BearerRequest(aMethod, aUrl, aBody, mSignInResult.SecurityToken, kJson, aTimeout);
        // Runs after the answer while the busy cursor is still up, so every click and key queued
        // during the call is discarded before the page acts again.
        TInputDuringCall::DropUntilNow();
    }
    // Only the success status gives an answer; any other status, whatever body it carries, becomes
    // a failure.
    if (answer.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess)
        return answer.ResponseBody;
    if (aFailure)
        *aFailure = CallFailureOf(answer);
    return std::nullopt;
}

std::optional<QString> TCloudSession::LoggedCall(THttpMethod aMethod, const QString& aUrl,
                                                 const QString& aBody, TCallFailure* aFailure) {
    // "GetUrl=", "PostUrl=", "PutUrl=", "DeleteUrl=": the method as the log has always named it.
    const QString method = QString::fromLatin1(tqhsx::MethodName(aMethod));
    // A method name such as "DELETE" gives "Delete" followed by "Url=".
    QString logged = method.left(1) + method.mid(1).toLower() + QStringLiteral("Url=") + aUrl;
    // Only methods that carry a body log it, through LoggableText so credentials and secrets stay
    // out.
    if (tqhsx::HasBody(aMethod))
        logged += QStringLiteral("; Request=") + LoggableText(aBody);
    TCallFailure failure;
    const std::optional<QString> answer = BearerCall(aMethod, aUrl, aBody, mCallTimeout, &failure);
    if (!answer) {
        // The failure text also passes LoggableText, so a body echoed in the error is redacted
        // too.
        QueueLog(eVoxidra2014CommunicationLogTypeLumedra,
                 logged + QStringLiteral("; Error=") + LoggableText(CallFailureLogText(failure)));
        if (aFailure)
            *aFailure = std::move(failure);
        return std::nullopt;
    }
    QueueLog(eVoxidra2014CommunicationLogTypeLumedra,
             logged + QStringLiteral("; Response=") + LoggableText(*answer));
    return answer;
}

std::optional<QString> TCloudSession::GetIntegrationList(TCallFailure* aFailure) {
    return LoggedCall(THttpMethod::eGet, ApiBaseUrl() + QStringLiteral("integration") + UserTenantQuery(),
                      QString(), aFailure);
}

std::optional<QString>
TCloudSession::PostIntegration(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate,
                               TCallFailure* aFailure) {
    return LoggedCall(THttpMethod::ePost, ApiBaseUrl() + QStringLiteral("integration"),
                      CommandIntegrationCreateToJsonText(aCreate), aFailure);
}

std::optional<QString>
TCloudSession::PutIntegration(const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aUpdate,
                              TCallFailure* aFailure) {
    return LoggedCall(THttpMethod::ePut, ApiBaseUrl() + QStringLiteral("integration"),
                      CommandIntegrationUpdateToJsonText(aUpdate), aFailure);
}

// The integration is named in the query after the user and tenant.
std::optional<QString> TCloudSession::DeleteIntegration(const QString& aReplicatorId,
                                                        TCallFailure* aFailure) {
    return LoggedCall(THttpMethod::eDelete,
                      ApiBaseUrl() + QStringLiteral("integration") + UserTenantQuery() +
                          QStringLiteral("&integrationguid=") + QueryValue(aReplicatorId),
                      QString(), aFailure);
}

void TCloudSession::CheckScheduler(const QString& aReplicatorId) {
    // Not logged and asked for no failure: neither the answer nor an error reaches the caller or
    // the cloud log, though it still holds the thread for up to kSchedulerTimeout.
    BearerCall(THttpMethod::eGet,
               ApiBaseUrl() + QStringLiteral("checkscheduler") + UserTenantQuery() +
                   QStringLiteral("&integrationguid=") + QueryValue(aReplicatorId),
               QString(), kSchedulerTimeout, nullptr);
}

bool TCloudSession::TriggerScript(const TVoxidra2014CommunicationCommandTriggerScriptRecord& aRecord,
                                  TCallFailure* aFailure) {
    const QString url = ApiBaseUrl() + QStringLiteral("triggerscript");
    const QString body = CommandTriggerScriptToJsonText(aRecord);
    TCallFailure failure;
    // The call runs before the log line is built, so the line is queued whether it succeeds or
    // fails.
    const bool ran = BearerCall(THttpMethod::ePost, url, body, mCallTimeout, &failure).has_value();
    const QString logged =
        QStringLiteral("PostUrl=") + url + QStringLiteral("; Request=") + LoggableText(body);
    if (ran) {
        // On success only "OK" is logged, not the answer, unlike LoggedCall.
        QueueLog(eVoxidra2014CommunicationLogTypeLumedra, logged + QStringLiteral("; Response OK"));
        return true;
    }
    QueueLog(eVoxidra2014CommunicationLogTypeLumedra,
             logged + QStringLiteral("; Response failed (Status=") +
                 HttpsWithCertCheckResponseStatusName(failure.State) + QStringLiteral(", Code=") +
                 failure.Phrase + QStringLiteral(", Body=") + LoggableText(failure.Body) + QLatin1Char(')'));
    if (aFailure)
        *aFailure = std::move(failure);
    return false;
}

QString TCloudSession::AddHashToBrowserScriptUrl(const QString& aWebPage) {
    // Encoded, so that an address with "&" arrives whole instead of adding parameters of its own.
    TCallFailure failure;
    const auto answer =
        BearerCall(THttpMethod::eGet,
                   ApiBaseUrl() + QStringLiteral("AddHashToBrowserScriptUrl?url=") + QueryValue(aWebPage),
                   QString(), mCallTimeout, &failure);
    if (!answer) {
        // The failure line names the web page asked about, not the address called.
        QueueLog(eVoxidra2014CommunicationLogTypeLumedra, QStringLiteral("GetUrl=") + aWebPage +
                                                              QStringLiteral("; Error=") +
                                                              LoggableText(CallFailureLogText(failure)));
        return QString();
    }
    return *answer;
}

void TCloudSession::RequestIntegrationListAsync() {
    if (!mListClient)
        return;
    // The epoch and the list number are pushed together. With three lists asked, numbered 1, 2 and
    // 3, a ListsAskedSoFarAreOlder after the second sets mListsOlderUpTo to 2, so only the answer
    // to 3 is passed on.
    mListClientEpochs.push_back(mEpoch);
    mListsWaiting.push_back(++mListsAsked);
    mListClient->GetBearerAuth(kAsyncIdList,
                               ApiBaseUrl() + QStringLiteral("integration") + UserTenantQuery() +
                                   QStringLiteral("&nolog=1"),
                               mSignInResult.SecurityToken, kJson, QString(), kListAsyncTimeout);
}

void TCloudSession::RequestProgress(const QString& aProgressUrl, const QString& aIdleAnswer) {
    if (!mListClient)
        return;
    mListClientEpochs.push_back(mEpoch);
    // Progress addresses are called whole as given and without the token.
    mListClient->GetNoAuth(kAsyncIdProgress, aProgressUrl, kJson, aIdleAnswer, kProgressTimeout);
}

void TCloudSession::ListClientResponse(int32_t aIdentifier, const QString& aResponse) {
    // -1 when no epoch is waiting; mEpoch starts at 0 and only grows, so such an answer is
    // dropped.
    const int epoch = mListClientEpochs.empty() ? -1 : mListClientEpochs.front();
    if (!mListClientEpochs.empty())
        mListClientEpochs.pop_front();
    int asked = 0;
    // The list number is popped before the epoch check, so both queues stay in step even for
    // answers that are dropped.
    if (aIdentifier == kAsyncIdList && !mListsWaiting.empty()) {
        asked = mListsWaiting.front();
        mListsWaiting.pop_front();
    }
    if (epoch != mEpoch)
        return;
    if (aIdentifier == kAsyncIdList) {
        // Asked before a change whose answer the window shows: applied after it, it hid the new
        // integration until the next list.
        if (asked <= mListsOlderUpTo)
            return;
        if (mListAnswer)
            mListAnswer(aResponse);
    } else if (aIdentifier == kAsyncIdProgress) {
        if (mProgressAnswer)
            mProgressAnswer(aResponse);
    }
}
