/*
 * Runs HTTPS requests off the caller's thread. Each client owns one worker thread that takes
 * request records from a queue in the order they were added and performs them with the blocking
 * THttpsWithCertCheck calls. The worker posts each answer and log line as an event to a receiver
 * object created on the client's thread, whose event handler calls the client's handlers on that
 * thread. The client and worker share the request queue, the unserved count and the wake flag
 * under mThreadCS, while mTerminated also feeds the library's abort callback. Shutdown clears the
 * handlers, then destroys the worker (joining it), then the receiver.
 */
#include "https/Unit_HttpsWithCertCheckAsync.h"

#include "threads/Unit_HandOver.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// The worker's records, owned by the events that carry them to the client's receiver.
using TResponseEvent = THandOverEvent<cHttpsAsyncResponseEventType,
                                      std::unique_ptr<THttpsWithCertCheckAsyncThreadResponseRecord>>;
using TLogEvent =
    THandOverEvent<cHttpsAsyncLogEventType, std::unique_ptr<THttpsWithCertCheckAsyncThreadLogRecord>>;

QString WithoutQuery(const QString& aUrl) {
    qsizetype end = aUrl.size();
    for (const QChar c : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = aUrl.indexOf(c);
        if (at >= 0 && at < end)
            end = at;
    }
    return aUrl.left(end);
}

// The kind of authorisation is read back from which fields Queue filled: an empty AuthParam1 means
// none (AuthParam2 is then ignored), both non-empty means Basic, and AuthParam1 alone means Bearer
// with AuthParam1 as the token.
THttpsWithCertCheckResponse Perform(const THttpsWithCertCheckAsyncThreadRequestRecord& aRequest) {
    const bool none = aRequest.AuthParam1.isEmpty();
    const bool basic = !none && !aRequest.AuthParam2.isEmpty();
    const QString& url = aRequest.Url;
    const QString& ct = aRequest.ContentType;
    const QString& a1 = aRequest.AuthParam1;
    const QString& a2 = aRequest.AuthParam2;
    switch (aRequest.CommandType) {
    case THttpMethod::eGet:
        return none    ? THttpsWithCertCheck::GetNoAuth(url, ct, aRequest.Timeout)
               : basic ? THttpsWithCertCheck::GetBasicAuth(url, a1, a2, ct, aRequest.Timeout)
                       : THttpsWithCertCheck::GetBearerAuth(url, a1, ct, aRequest.Timeout);
    case THttpMethod::ePost:
        return none    ? THttpsWithCertCheck::PostNoAuth(url, aRequest.Body, ct, aRequest.Timeout)
               : basic ? THttpsWithCertCheck::PostBasicAuth(url, aRequest.Body, a1, a2, ct, aRequest.Timeout)
                       : THttpsWithCertCheck::PostBearerAuth(url, aRequest.Body, a1, ct, aRequest.Timeout);
    case THttpMethod::ePut:
        return none    ? THttpsWithCertCheck::PutNoAuth(url, aRequest.Body, ct, aRequest.Timeout)
               : basic ? THttpsWithCertCheck::PutBasicAuth(url, aRequest.Body, a1, a2, ct, aRequest.Timeout)
                       : THttpsWithCertCheck::PutBearerAuth(url, aRequest.Body, a1, ct, aRequest.Timeout);
    case THttpMethod::eDelete:
        return none    ? THttpsWithCertCheck::DeleteNoAuth(url, ct, aRequest.Timeout)
               : basic ? THttpsWithCertCheck::DeleteBasicAuth(url, a1, a2, ct, aRequest.Timeout)
                       : THttpsWithCertCheck::DeleteBearerAuth(url, a1, ct, aRequest.Timeout);
    }
    // Reached only for a CommandType outside the four cases; the status stays at its default
    // UnknownError and the code at 0.
    THttpsWithCertCheckResponse invalid;
    invalid.ResponseBody = QStringLiteral("Invalid commandtype");
    return invalid;
}

} // namespace

// Builds the log line for a failed request from the address without its query, the status name,
// the reason phrase of the HTTP code (empty for codes outside ResponseCodeText's table) and the
// body as received.
QString HttpsAsyncLogText(const QString& aUrl, const THttpsWithCertCheckResponse& aResult) {
    return QStringLiteral("Error querying ") + WithoutQuery(aUrl) + QStringLiteral(". ResponseStatus=") +
           HttpsWithCertCheckResponseStatusName(aResult.ResponseStatus) + QStringLiteral(", ResponseCode=") +
           THttpsWithCertCheck::ResponseCodeText(aResult.ResponseCode) + QStringLiteral(", ResponseBody=") +
           aResult.ResponseBody;
}

// Builds the text shown to a user: a timeout gives a fixed text with no body, a protocol error
// gives the reason phrase of its HTTP code, and any other status gives the status name. A body, if
// any, follows after " - ".
QString HttpsAsyncUserErrorText(const THttpsWithCertCheckResponse& aResult) {
    QString text;
    switch (aResult.ResponseStatus) {
    case eHttpsWithCertCheckResponseStatusTimeout:
        return QStringLiteral("Connect timeout");
    case eHttpsWithCertCheckResponseStatusProtocolError:
        text = THttpsWithCertCheck::ResponseCodeText(aResult.ResponseCode);
        break;
    default:
        text = HttpsWithCertCheckResponseStatusName(aResult.ResponseStatus);
        break;
    }
    if (!aResult.ResponseBody.isEmpty())
        text += QStringLiteral(" - ") + aResult.ResponseBody;
    return text;
}

// --- Worker ----------------------------------------------------------------------------------------------

THttpsWithCertCheckAsyncThread::THttpsWithCertCheckAsyncThread(QObject* aMessageReceiver,
                                                               TErrorText aErrorText)
    : mMessageReceiver(aMessageReceiver)
    , mErrorText(aErrorText) {
    // Not a piece of background work (threads/Unit_BackgroundWork.h): one worker serves this client's
    // queue for the whole run, so that its answers come in the order asked.
    mThread = std::thread([this] { Execute(); });
}

// Both flags are set under the lock, so the worker waiting at the condition sees mNewRequest and
// wakes, and a running request sees mTerminated through AbortRequested and is given up. The join
// comes before the queue is cleared, so requests still queued are dropped without an answer.
THttpsWithCertCheckAsyncThread::~THttpsWithCertCheckAsyncThread() {
    {
        std::lock_guard lock(mThreadCS);
        mTerminated = true;
        mNewRequest = true;
    }
    mNewRequestEvent.notify_all();
    if (mThread.joinable())
        mThread.join();
    std::lock_guard lock(mThreadCS);
    mRequests.clear();
}

// After termination the request is dropped silently. mUnserved is raised under the same lock as
// the push, so WaitForIdle cannot report idle before the worker has taken this request. The notify
// happens after the lock is released.
void THttpsWithCertCheckAsyncThread::AddRequest(
    std::unique_ptr<THttpsWithCertCheckAsyncThreadRequestRecord> aRequest) {
    {
        std::lock_guard lock(mThreadCS);
        if (mTerminated)
            return;
        mRequests.push_back(std::move(aRequest));
        ++mUnserved;
        mNewRequest = true;
    }
    mNewRequestEvent.notify_one();
}

// Returns true once every added request has been served and its answer posted; it returns false if
// aTimeoutMs passes first. The answers may still be waiting in the receiver's event queue.
bool THttpsWithCertCheckAsyncThread::WaitForIdle(int aTimeoutMs) {
    std::unique_lock lock(mThreadCS);
    return mIdleEvent.wait_for(lock, std::chrono::milliseconds(aTimeoutMs),
                               [this] { return mUnserved == 0; });
}

// The library calls this during a running request with the worker registered in Execute. It
// answers 1 once the worker is terminating, which gives the request up.
int THttpsWithCertCheckAsyncThread::AbortRequested(void* aThread) {
    return static_cast<THttpsWithCertCheckAsyncThread*>(aThread)->mTerminated.load() ? 1 : 0;
}

// Registers the abort callback for this thread before serving anything. A failure there is
// swallowed, so requests are still served, just without early abort.
void THttpsWithCertCheckAsyncThread::Execute() {
    try {
        THttpsWithCertCheck::SetAbortCallbackOfThread(&AbortRequested, this);
    } catch (...) {
    }
    while (!mTerminated) {
        std::unique_ptr<THttpsWithCertCheckAsyncThreadRequestRecord> request;
        {
            // The front record is taken under the lock and served outside it, so AddRequest and
            // WaitForIdle never wait on network traffic.
            std::unique_lock lock(mThreadCS);
            if (!mRequests.empty()) {
                request = std::move(mRequests.front());
                mRequests.pop_front();
            } else {
                // mNewRequest can be left true by adds made while a request was served. For
                // example, two adds during one request leave the flag set; both records are then
                // taken straight from the queue, and the next wait returns at once, resets the
                // flag and loops back to a real wait.
                mNewRequestEvent.wait(lock, [this] { return mNewRequest; });
                mNewRequest = false;
                continue;
            }
        }
        // A throwing request posts only a log line and no answer, but it still counts as served
        // below.
        try {
            Serve(*request);
        } catch (const std::exception& e) {
            PostLog(QStringLiteral("Error querying ") + WithoutQuery(request->Url) + QStringLiteral(": ") +
                    QString::fromLocal8Bit(e.what()));
        } catch (...) {
            PostLog(QStringLiteral("Error querying ") + WithoutQuery(request->Url) +
                    QStringLiteral(": unknown exception"));
        }
        {
            std::lock_guard lock(mThreadCS);
            // Lowered only after Serve has posted its events, so a caller released by WaitForIdle
            // knows the answer is already on its way.
            --mUnserved;
        }
        mIdleEvent.notify_all();
    }
    try {
        // Unregisters this object so the library cannot call AbortRequested on a worker that is
        // about to be destroyed.
        THttpsWithCertCheck::SetAbortCallbackOfThread(nullptr, nullptr);
    } catch (...) {
    }
}

void THttpsWithCertCheckAsyncThread::PostLog(const QString& aMessage) {
    // Once termination starts nothing more is posted. If the receiver reads null, the record is
    // simply freed.
    if (mTerminated)
        return;
    auto record = std::make_unique<THttpsWithCertCheckAsyncThreadLogRecord>();
    record->LogMessage = aMessage;
    if (QObject* receiver = mMessageReceiver.data())
        QCoreApplication::postEvent(receiver, new TLogEvent(std::move(record)));
}

// On success the body becomes the answer and Error stays empty. On failure the caller's
// DefaultResult stands in as the answer, Error holds either the full log text (eLog) or the user
// text, and Failure comes from CallFailureOf; the log line is posted before the answer event.
void THttpsWithCertCheckAsyncThread::Serve(const THttpsWithCertCheckAsyncThreadRequestRecord& aRequest) {
    const THttpsWithCertCheckResponse result = Perform(aRequest);
    // A request given up because the client is going away answers nobody.
    if (mTerminated)
        return;
    auto response = std::make_unique<THttpsWithCertCheckAsyncThreadResponseRecord>();
    response->Identifier = aRequest.Identifier;
    if (result.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess) {
        response->Response = result.ResponseBody;
    } else {
        const QString logText = HttpsAsyncLogText(aRequest.Url, result);
        response->Response = aRequest.DefaultResult;
        response->Error = mErrorText == TErrorText::eLog ? logText : HttpsAsyncUserErrorText(result);
        response->Failure = CallFailureOf(result);
        PostLog(logText);
    }
    if (QObject* receiver = mMessageReceiver.data())
        QCoreApplication::postEvent(receiver, new TResponseEvent(std::move(response)));
}

// --- Clients ---------------------------------------------------------------------------------------------

class THttpsWithCertCheckAsyncClientBase::TReceiver : public QObject {
public:
    explicit TReceiver(THttpsWithCertCheckAsyncClientBase* aClient)
        : mClient(aClient) {}
    bool event(QEvent* aEvent) override {
        // A response event whose record is empty is consumed without a call. Returning true marks
        // both known event types as handled, and any other event goes on to QObject.
        if (const auto* record = TResponseEvent::Of(aEvent)) {
            if (*record)
                mClient->FireResponse(**record);
            return true;
        }
        if (const auto* record = TLogEvent::Of(aEvent)) {
            if (*record)
                mClient->FireLog((*record)->LogMessage);
            return true;
        }
        return QObject::event(aEvent);
    }

private:
    // A raw back pointer; the client owns this receiver and destroys it in Shutdown, so it never
    // outlives the client.
    THttpsWithCertCheckAsyncClientBase* mClient;
};

// The worker is handed the receiver's pointer, so mMessageHandler must already be constructed; C++
// builds members in their declared order, not the order of this list.
THttpsWithCertCheckAsyncClientBase::THttpsWithCertCheckAsyncClientBase(
    THttpsWithCertCheckAsyncThread::TErrorText aErrorText, QObject* aParent)
    : QObject(aParent)
    , mMessageHandler(std::make_unique<TReceiver>(this))
    , mThread(std::make_unique<THttpsWithCertCheckAsyncThread>(mMessageHandler.get(), aErrorText)) {}

THttpsWithCertCheckAsyncClientBase::~THttpsWithCertCheckAsyncClientBase() {
    Shutdown();
}

bool THttpsWithCertCheckAsyncClientBase::WaitForIdle(int aTimeoutMs) {
    // After Shutdown there is no worker, and it reports idle at once.
    return !mThread || mThread->WaitForIdle(aTimeoutMs);
}

// The handlers are cleared first, so FireResponse and FireLog stay silent from here on. Resetting
// mThread blocks until the worker's current request ends, which mTerminated shortens through the
// abort callback. A second call finds everything already reset and does nothing.
void THttpsWithCertCheckAsyncClientBase::Shutdown() {
    mResponseEvent = nullptr;
    mLogEventHandler = nullptr;
    mThread.reset();
    // Posted answers still waiting go with the receiver.
    mMessageHandler.reset();
}

void THttpsWithCertCheckAsyncClientBase::FireResponse(
    const THttpsWithCertCheckAsyncThreadResponseRecord& aRecord) {
    // After Shutdown, or with no handler set, answers are dropped. Failure is handed over as a
    // pointer into the record, null when there is none, and is valid only during the call.
    if (!mResponseEvent || !mThread)
        return;
    try {
        mResponseEvent(this, aRecord.Identifier, aRecord.Response, aRecord.Error,
                       aRecord.Failure ? &*aRecord.Failure : nullptr);
    } catch (...) {
        // A failing handler must not take the event loop down.
    }
}

void THttpsWithCertCheckAsyncClientBase::FireLog(const QString& aMessage) {
    if (!mLogEventHandler || !mThread)
        return;
    try {
        // The log handler gets the same protection as the response handler: an exception in it is
        // swallowed.
        mLogEventHandler(this, aMessage);
    } catch (...) {
    }
}

// After Shutdown nothing is queued. The auth fields follow the convention Perform reads back: an
// empty AuthParam1 means none, a filled AuthParam1 with an empty AuthParam2 means Bearer, and both
// filled means Basic.
void THttpsWithCertCheckAsyncClientBase::Queue(THttpMethod aCommand, int32_t aIdentifier, const QString& aUrl,
                                               const QString& aBody, const QString& aAuthParam1,
                                               const QString& aAuthParam2, const QString& aContentType,
                                               const QString& aDefaultResult, int32_t aTimeout) {
    if (!mThread)
        return;
    auto request = std::make_unique<THttpsWithCertCheckAsyncThreadRequestRecord>();
    request->Identifier = aIdentifier;
    request->CommandType = aCommand;
    request->Url = aUrl;
    request->Body = aBody;
    request->ContentType = aContentType;
    request->AuthParam1 = aAuthParam1;
    request->AuthParam2 = aAuthParam2;
    request->DefaultResult = aDefaultResult;
    request->Timeout = aTimeout;
    mThread->AddRequest(std::move(request));
}

void THttpsWithCertCheckAsyncClientBase::GetNoAuth(int32_t aIdentifier, const QString& aUrl,
                                                   const QString& aContentType, const QString& aDefaultResult,
                                                   int32_t aTimeout) {
    // Both auth fields are left empty, so Perform sends the request without authorisation.
    Queue(THttpMethod::eGet, aIdentifier, aUrl, QString(), QString(), QString(), aContentType, aDefaultResult,
          aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::GetBasicAuth(int32_t aIdentifier, const QString& aUrl,
                                                      const QString& aAuthUsername,
                                                      const QString& aAuthPassword,
                                                      const QString& aContentType,
                                                      const QString& aDefaultResult, int32_t aTimeout) {
    // The username and password travel as AuthParam1 and AuthParam2; Perform picks Basic only when
    // both are non-empty.
    Queue(THttpMethod::eGet, aIdentifier, aUrl, QString(), aAuthUsername, aAuthPassword, aContentType,
          aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::GetBearerAuth(int32_t aIdentifier, const QString& aUrl,
                                                       const QString& aAuthBearerToken,
                                                       const QString& aContentType,
                                                       const QString& aDefaultResult, int32_t aTimeout) {
    // The token goes in AuthParam1 and AuthParam2 stays empty, which is what makes Perform choose
    // Bearer.
    Queue(THttpMethod::eGet, aIdentifier, aUrl, QString(), aAuthBearerToken, QString(), aContentType,
          aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::PostNoAuth(int32_t aIdentifier, const QString& aUrl,
                                                    const QString& aBody, const QString& aContentType,
                                                    const QString& aDefaultResult, int32_t aTimeout) {
    // Only POST, PUT and their variants pass a body; the GET and DELETE wrappers queue an empty
    // one.
    Queue(THttpMethod::ePost, aIdentifier, aUrl, aBody, QString(), QString(), aContentType, aDefaultResult,
          aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::PostBasicAuth(int32_t aIdentifier, const QString& aUrl,
                                                       const QString& aBody, const QString& aAuthUsername,
                                                       const QString& aAuthPassword,
                                                       const QString& aContentType,
                                                       const QString& aDefaultResult, int32_t aTimeout) {
    Queue(THttpMethod::ePost, aIdentifier, aUrl, aBody, aAuthUsername, aAuthPassword, aContentType,
          aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::PostBearerAuth(int32_t aIdentifier, const QString& aUrl,
                                                        const QString& aBody, const QString& aAuthBearerToken,
                                                        const QString& aContentType,
                                                        const QString& aDefaultResult, int32_t aTimeout) {
    Queue(THttpMethod::ePost, aIdentifier, aUrl, aBody, aAuthBearerToken, QString(), aContentType,
          aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::PutNoAuth(int32_t aIdentifier, const QString& aUrl,
                                                   const QString& aBody, const QString& aContentType,
                                                   const QString& aDefaultResult, int32_t aTimeout) {
    Queue(THttpMethod::ePut, aIdentifier, aUrl, aBody, QString(), QString(), aContentType, aDefaultResult,
          aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::PutBasicAuth(int32_t aIdentifier, const QString& aUrl,
                                                      const QString& aBody, const QString& aAuthUsername,
                                                      const QString& aAuthPassword,
                                                      const QString& aContentType,
                                                      const QString& aDefaultResult, int32_t aTimeout) {
    Queue(THttpMethod::ePut, aIdentifier, aUrl, aBody, aAuthUsername, aAuthPassword, aContentType,
          aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::PutBearerAuth(int32_t aIdentifier, const QString& aUrl,
                                                       const QString& aBody, const QString& aAuthBearerToken,
                                                       const QString& aContentType,
                                                       const QString& aDefaultResult, int32_t aTimeout) {
    Queue(THttpMethod::ePut, aIdentifier, aUrl, aBody, aAuthBearerToken, QString(), aContentType,
          aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::DeleteNoAuth(int32_t aIdentifier, const QString& aUrl,
                                                      const QString& aContentType,
                                                      const QString& aDefaultResult, int32_t aTimeout) {
    Queue(THttpMethod::eDelete, aIdentifier, aUrl, QString(), QString(), QString(), aContentType,
          aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::DeleteBasicAuth(int32_t aIdentifier, const QString& aUrl,
                                                         const QString& aAuthUsername,
                                                         const QString& aAuthPassword,
                                                         const QString& aContentType,
                                                         const QString& aDefaultResult, int32_t aTimeout) {
    Queue(THttpMethod::eDelete, aIdentifier, aUrl, QString(), aAuthUsername, aAuthPassword, aContentType,
          aDefaultResult, aTimeout);
}

void THttpsWithCertCheckAsyncClientBase::DeleteBearerAuth(int32_t aIdentifier, const QString& aUrl,
                                                          const QString& aAuthBearerToken,
                                                          const QString& aContentType,
                                                          const QString& aDefaultResult, int32_t aTimeout) {
    Queue(THttpMethod::eDelete, aIdentifier, aUrl, QString(), aAuthBearerToken, QString(), aContentType,
          aDefaultResult, aTimeout);
}

// This client reports failures to its handler with the full log text as the error.
THttpsWithCertCheckAsync::THttpsWithCertCheckAsync(QObject* aParent)
    : THttpsWithCertCheckAsyncClientBase(THttpsWithCertCheckAsyncThread::TErrorText::eLog, aParent) {}

THttpsWithCertCheckAsync::~THttpsWithCertCheckAsync() {
    mLogEventHandler = nullptr;
    mResponseEvent = nullptr;
    // The base destructor calls Shutdown again afterwards, and that second call finds everything
    // reset and does nothing.
    Shutdown();
}
