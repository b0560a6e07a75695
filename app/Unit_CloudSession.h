#pragma once

#include "https/Unit_FailureInWords.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "records/Unit_CommunicationRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class THttpsWithCertCheckAsync;

// Synchronous requests to the cloud web API with bearer authentication. The central object's
// environment hands in the one to use: the service's HTTPS library in the program.
class IHttpsRequests {
public:
    virtual ~IHttpsRequests() = default;
    // Never raises; failures come back in the response.
    virtual THttpsWithCertCheckResponse BearerRequest(THttpMethod aMethod, const QString& aUrl,
                                                      const QString& aBody, const QString& aToken,
                                                      const QString& aContentType, int aTimeout) = 0;
};

// IHttpsRequests through the service's HTTPS library.
class TServiceHttpsRequests : public IHttpsRequests {
public:
    THttpsWithCertCheckResponse BearerRequest(THttpMethod aMethod, const QString& aUrl, const QString& aBody,
                                              const QString& aToken, const QString& aContentType,
                                              int aTimeout) override;
};

// What the signed-in user's session sends to the cloud web API: the synchronous calls (list, create,
// update and delete of integrations, the scheduler check, script triggers and signed addresses) with
// the cloud-log line each leaves, the list client that asks for the periodic list, the progress
// addresses and posts the cloud log, and the queue of cloud-log records. It only talks to the cloud;
// what an answer means for the program is the central object's business, which it hands the answers.
// A failed call hands back its failure as it came (TCallFailure): what the user reads and what the log
// keeps are made from it where they are shown or logged.
class TCloudSession {
public:
    // aSignInResult: the central object's current sign-in result, read at every call. aRequests is
    // required (std::invalid_argument without it).
    TCloudSession(const TVoxidra2014CommunicationEventGetTokenResultRecord& aSignInResult,
                  std::unique_ptr<IHttpsRequests> aRequests, std::function<QDateTime()> aNowLocal,
                  int aCallTimeout);
    ~TCloudSession();
    TCloudSession(const TCloudSession&) = delete;
    TCloudSession& operator=(const TCloudSession&) = delete;

    // The current sign-in result's hosts as base addresses; empty when there is none usable.
    QString ApiBaseUrl() const;
    QString CorventBaseUrl() const;
    // "?userguid=...&tenantguid=..." of the signed-in user.
    QString UserTenantQuery() const;

    // A new session begins at every sign-in and sign-out; answers to requests of an earlier one are
    // dropped, so a list from before a sign-out never reaches the next user's window.
    void BeginEpoch() { ++mEpoch; }
    int Epoch() const { return mEpoch; }

    // The cloud log: records wait in the queue until the next flush posts them in one batch.
    TVoxidra2014CommunicationCommandLogRecord BuildLogRecord(TVoxidra2014CommunicationLogTypeEnum aType,
                                                             const QString& aMessage) const;
    void QueueLog(TVoxidra2014CommunicationLogTypeEnum aType, const QString& aMessage);
    void ClearLogQueue() { mCorventQueue.clear(); }
    // With aPause, waits (with a deadline) for the post to leave: the process is about to end.
    void FlushLogQueue(bool aPause);
    const TVoxidra2014CommunicationCommandLogRecordArray& LogQueue() const { return mCorventQueue; }

    // A synchronous call: the answer on success, else nothing and, where asked, the failure. It holds
    // the window's thread: the wait cursor is shown meanwhile, and the input given meanwhile is dropped.
    std::optional<QString> BearerCall(THttpMethod aMethod, const QString& aUrl, const QString& aBody,
                                      int aTimeout, TCallFailure* aFailure);
    // The integration calls; each logs its line and gives the answer (the fresh list) on success, else
    // nothing and, where asked, the failure (whose outcome says whether the cloud may have acted on it).
    std::optional<QString> GetIntegrationList(TCallFailure* aFailure = nullptr);
    std::optional<QString>
    PostIntegration(const TVoxidra2014CommunicationCommandIntegrationCreateRecord& aCreate,
                    TCallFailure* aFailure);
    std::optional<QString>
    PutIntegration(const TVoxidra2014CommunicationCommandIntegrationUpdateRecord& aUpdate,
                   TCallFailure* aFailure);
    std::optional<QString> DeleteIntegration(const QString& aReplicatorId, TCallFailure* aFailure = nullptr);
    // The cloud's scheduler check; its answer is not looked at.
    void CheckScheduler(const QString& aReplicatorId);
    // True when the cloud ran the script; otherwise the failure, where asked.
    bool TriggerScript(const TVoxidra2014CommunicationCommandTriggerScriptRecord& aRecord,
                       TCallFailure* aFailure);
    // The signed address of a web page; empty when the call failed.
    QString AddHashToBrowserScriptUrl(const QString& aWebPage);

    // The list client: answers reach OnListAnswer and OnProgressAnswer on the window's thread, only
    // those asked in the current session.
    void RequestIntegrationListAsync();
    // A list just came by another way (a change's answer, a list read): the answers to the list
    // requests asked before now are older and are dropped.
    void ListsAskedSoFarAreOlder() { mListsOlderUpTo = mListsAsked; }
    // aIdleAnswer: what the client answers when the address does not.
    void RequestProgress(const QString& aProgressUrl, const QString& aIdleAnswer);
    void SetOnListAnswer(std::function<void(const QString& aResponse)> aEvent) {
        mListAnswer = std::move(aEvent);
    }
    void SetOnProgressAnswer(std::function<void(const QString& aResponse)> aEvent) {
        mProgressAnswer = std::move(aEvent);
    }
    // Stops the list client; nothing more is sent or answered.
    void StopListClient();

    // A text as it may be logged: the members in aLeftOut are left out of every object in it (by default
    // the data source settings, which hold credentials) and what remains passes the redactor.
    static QString LoggableText(const QString& aText,
                                const QStringList& aLeftOut = {QStringLiteral("DatasourceSettings")});

private:
    // A call of the integration resource with its log line: the address, the body (POST and PUT) and
    // the answer or the failure.
    std::optional<QString> LoggedCall(THttpMethod aMethod, const QString& aUrl, const QString& aBody,
                                      TCallFailure* aFailure);
    void ListClientResponse(int32_t aIdentifier, const QString& aResponse);

    const TVoxidra2014CommunicationEventGetTokenResultRecord& mSignInResult;
    std::unique_ptr<IHttpsRequests> mRequests;
    std::function<QDateTime()> mNowLocal;
    int mCallTimeout;
    TVoxidra2014CommunicationCommandLogRecordArray mCorventQueue;
    std::unique_ptr<THttpsWithCertCheckAsync> mListClient;
    int mEpoch = 0;
    // The list client answers in the order it was asked; the session each request was asked in.
    std::deque<int> mListClientEpochs;
    // The list requests asked so far, and the number of each one waiting for its answer, in turn.
    int mListsAsked = 0;
    int mListsOlderUpTo = 0;
    std::deque<int> mListsWaiting;
    std::function<void(const QString&)> mListAnswer;
    std::function<void(const QString&)> mProgressAnswer;
};
