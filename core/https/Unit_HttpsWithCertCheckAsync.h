#pragma once

// Queued HTTPS clients: each owns one worker thread that serves its queue one request at a time, first
// in first out, through THttpsWithCertCheck, and hands every answer to the main thread as a posted Qt
// event to a hidden receiver, which raises the client's events there. A failed request posts its log
// line before its response. Once destruction has begun no event is raised: the queued requests are
// dropped, the one in flight is given up, and answers still posted are dropped with the receiver.

#include "https/Unit_FailureInWords.h"
#include "https/Unit_HttpsWithCertCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct THttpsWithCertCheckAsyncThreadRequestRecord {
    int32_t Identifier = 0;
    THttpMethod CommandType = THttpMethod::eGet;
    QString Url;
    QString Body;
    QString ContentType;
    QString AuthParam1; // empty: none; else the user name (basic) or the bearer token
    QString AuthParam2; // the password (basic); empty for bearer and none
    QString DefaultResult;
    int32_t Timeout = 0;
};

struct THttpsWithCertCheckAsyncThreadResponseRecord {
    int32_t Identifier = 0;
    QString Response;
    QString Error;
    // The failed request's answer as it came, for whoever says why in words: Error is a text made for
    // the log or the Windows version's callers, which would have to be taken apart again.
    std::optional<TCallFailure> Failure;
};

struct THttpsWithCertCheckAsyncThreadLogRecord {
    QString LogMessage;
};

// aFailure: null when the request succeeded.
using TWebapiClient2018AsyncResponseEvent =
    std::function<void(QObject* aSender, int32_t aIdentifier, const QString& aResponse, const QString& aError,
                       const TCallFailure* aFailure)>;
using TWebapiClient2018AsyncDebugLogEvent = std::function<void(QObject* aSender, const QString& aMessage)>;
using TWebapiClient2018AsyncWithErrorsResponseEvent = TWebapiClient2018AsyncResponseEvent;
using TWebapiClient2018AsyncWithErrorsLogEvent = TWebapiClient2018AsyncDebugLogEvent;

// Qt event types of the posted records (WM_USER + 1500 and + 1501, the Windows version's numbers).
constexpr int cHttpsAsyncResponseEventType = 1024 + 1500;
constexpr int cHttpsAsyncLogEventType = 1024 + 1501;

// "Error querying <url>. ResponseStatus=<name>, ResponseCode=<reason phrase>, ResponseBody=<body>". The
// url's query and fragment are left out: they may carry signatures or tokens.
QString HttpsAsyncLogText(const QString& aUrl, const THttpsWithCertCheckResponse& aResult);
// The user's error text of the second client.
QString HttpsAsyncUserErrorText(const THttpsWithCertCheckResponse& aResult);

class THttpsWithCertCheckAsyncThread {
public:
    enum class TErrorText { eLog, eUser };

    THttpsWithCertCheckAsyncThread(QObject* aMessageReceiver, TErrorText aErrorText);
    // Stops the worker: the request in flight is given up and the queued ones are dropped.
    ~THttpsWithCertCheckAsyncThread();
    THttpsWithCertCheckAsyncThread(const THttpsWithCertCheckAsyncThread&) = delete;
    THttpsWithCertCheckAsyncThread& operator=(const THttpsWithCertCheckAsyncThread&) = delete;

    void AddRequest(std::unique_ptr<THttpsWithCertCheckAsyncThreadRequestRecord> aRequest);
    // Waits until every request added so far has been served (its answer posted); false on time-out.
    bool WaitForIdle(int aTimeoutMs);

private:
    void Execute();
    void Serve(const THttpsWithCertCheckAsyncThreadRequestRecord& aRequest);
    void PostLog(const QString& aMessage);
    static int AbortRequested(void* aThread);

    QPointer<QObject> mMessageReceiver;
    TErrorText mErrorText;
    std::mutex mThreadCS;
    std::condition_variable mNewRequestEvent;
    std::condition_variable mIdleEvent;
    int mUnserved = 0; // added and not yet served, guarded by mThreadCS
    bool mNewRequest = false;
    std::deque<std::unique_ptr<THttpsWithCertCheckAsyncThreadRequestRecord>> mRequests;
    std::atomic<bool> mTerminated{false};
    std::thread mThread;
};

// What both clients share: the queueing methods, the receiver and the worker.
class THttpsWithCertCheckAsyncClientBase : public QObject {
public:
    ~THttpsWithCertCheckAsyncClientBase() override;

    void GetNoAuth(int32_t aIdentifier, const QString& aUrl, const QString& aContentType,
                   const QString& aDefaultResult, int32_t aTimeout);
    void GetBasicAuth(int32_t aIdentifier, const QString& aUrl, const QString& aAuthUsername,
                      const QString& aAuthPassword, const QString& aContentType,
                      const QString& aDefaultResult, int32_t aTimeout);
    void GetBearerAuth(int32_t aIdentifier, const QString& aUrl, const QString& aAuthBearerToken,
                       const QString& aContentType, const QString& aDefaultResult, int32_t aTimeout);
    void PostNoAuth(int32_t aIdentifier, const QString& aUrl, const QString& aBody,
                    const QString& aContentType, const QString& aDefaultResult, int32_t aTimeout);
    void PostBasicAuth(int32_t aIdentifier, const QString& aUrl, const QString& aBody,
                       const QString& aAuthUsername, const QString& aAuthPassword,
                       const QString& aContentType, const QString& aDefaultResult, int32_t aTimeout);
    void PostBearerAuth(int32_t aIdentifier, const QString& aUrl, const QString& aBody,
                        const QString& aAuthBearerToken, const QString& aContentType,
                        const QString& aDefaultResult, int32_t aTimeout);
    void PutNoAuth(int32_t aIdentifier, const QString& aUrl, const QString& aBody,
                   const QString& aContentType, const QString& aDefaultResult, int32_t aTimeout);
    void PutBasicAuth(int32_t aIdentifier, const QString& aUrl, const QString& aBody,
                      const QString& aAuthUsername, const QString& aAuthPassword, const QString& aContentType,
                      const QString& aDefaultResult, int32_t aTimeout);
    void PutBearerAuth(int32_t aIdentifier, const QString& aUrl, const QString& aBody,
                       const QString& aAuthBearerToken, const QString& aContentType,
                       const QString& aDefaultResult, int32_t aTimeout);
    void DeleteNoAuth(int32_t aIdentifier, const QString& aUrl, const QString& aContentType,
                      const QString& aDefaultResult, int32_t aTimeout);
    void DeleteBasicAuth(int32_t aIdentifier, const QString& aUrl, const QString& aAuthUsername,
                         const QString& aAuthPassword, const QString& aContentType,
                         const QString& aDefaultResult, int32_t aTimeout);
    void DeleteBearerAuth(int32_t aIdentifier, const QString& aUrl, const QString& aAuthBearerToken,
                          const QString& aContentType, const QString& aDefaultResult, int32_t aTimeout);

    // Waits until every queued request has been served; for a last post before the program ends.
    bool WaitForIdle(int aTimeoutMs);

protected:
    THttpsWithCertCheckAsyncClientBase(THttpsWithCertCheckAsyncThread::TErrorText aErrorText,
                                       QObject* aParent);
    // Stops the worker and drops the receiver; derived destructors call it after clearing their events.
    void Shutdown();

    void FireResponse(const THttpsWithCertCheckAsyncThreadResponseRecord& aRecord);
    void FireLog(const QString& aMessage);
    TWebapiClient2018AsyncResponseEvent mResponseEvent;
    // The log event (OnDebugLog of the first client, OnLog of the second).
    TWebapiClient2018AsyncDebugLogEvent mLogEventHandler;

private:
    class TReceiver;
    void Queue(THttpMethod aCommand, int32_t aIdentifier, const QString& aUrl, const QString& aBody,
               const QString& aAuthParam1, const QString& aAuthParam2, const QString& aContentType,
               const QString& aDefaultResult, int32_t aTimeout);

    std::unique_ptr<QObject> mMessageHandler;
    std::unique_ptr<THttpsWithCertCheckAsyncThread> mThread;
};

// The client whose error text is the log text.
class THttpsWithCertCheckAsync : public THttpsWithCertCheckAsyncClientBase {
public:
    explicit THttpsWithCertCheckAsync(QObject* aParent = nullptr);
    ~THttpsWithCertCheckAsync() override;

    void SetOnDebugLog(TWebapiClient2018AsyncDebugLogEvent aEvent) { mLogEventHandler = std::move(aEvent); }
    void SetOnResponse(TWebapiClient2018AsyncResponseEvent aEvent) { mResponseEvent = std::move(aEvent); }
};
