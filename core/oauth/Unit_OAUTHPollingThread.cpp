#include "Unit_OAUTHPollingThread.h"

#include "Unit_OAuthEndpoints.h"

#include "https/Unit_FailureInWords.h"
#include "https/Unit_VendorHttpClient.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QCoreApplication>

#include <chrono>

namespace {

bool IsLettersAndDigits(const QString& aText) {
    if (aText.isEmpty())
        return false;
    for (const QChar c : aText)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

} // namespace

TOAUTHPollingThread::TOAUTHPollingThread(QObject* aSyncWindowHandle, const QString& aState)
    : TDllSafeThread(true)
    , mSyncWindowHandle(aSyncWindowHandle)
    , mHttpClient(std::make_unique<TVendorHttpClient>())
    , mState(aState)
    , mStateValid(IsLettersAndDigits(aState)) {
    mPollUrl = QStringLiteral("https://") + OAuthRelayHost() +
               QStringLiteral("/api/oauth/getcodeClient?state=") + (mStateValid ? aState : QString());
}

TOAUTHPollingThread::~TOAUTHPollingThread() {
    // The owner frees the thread through TOAUTHPollingThreadDeleter, which has stopped it already.
    Cancel();
    Destroy();
}

void TOAUTHPollingThread::Cancel() {
    Terminate();
    {
        std::lock_guard lock(mPauseMutex);
        mCanceled = true;
    }
    mPauseWake.notify_all();
    mHttpClient->Cancel();
}

bool TOAUTHPollingThread::Pause() {
    std::unique_lock lock(mPauseMutex);
    return !mPauseWake.wait_for(lock, std::chrono::milliseconds(kPauseMs), [this] { return mCanceled; });
}

void TOAUTHPollingThread::Post(QEvent* aEvent) {
    // Qt owns the event from here on, and drops it with its record when the receiver is gone first.
    QCoreApplication::postEvent(mSyncWindowHandle, aEvent);
}

void TOAUTHPollingThread::Execute() {
    NameThreadForDebugging(QStringLiteral("OAuthPolling"));
    if (!mStateValid) {
        Post(new TOAuthFailedEvent({mState, {QStringLiteral("Invalid OAuth state"), QString()}}));
        return;
    }
    TVendorHttpRequest request = TVendorHttpRequest::Get(mPollUrl);
    request.mFollowRedirects = true;
    request.mConnectTimeoutMs = kConnectTimeoutMs;
    request.mTotalTimeoutMs = kConnectTimeoutMs + kReadTimeoutMs;
    while (!Terminated()) {
        try {
            const TVendorHttpResponse response = mHttpClient->Perform(request);
            if (Terminated() || response.mResult == eVendorHttpCanceled)
                return;
            if (response.Answered() && response.mStatus == 200) {
                const std::optional<TJsonValue> answer = ParseJson(response.BodyText());
                if (!answer || !answer->isObject()) {
                    // A guest network's page or a proxy's answers with 200 in the relay's place; the
                    // JSON reader's own message ("invalid value") would tell the user nothing.
                    Post(new TOAuthFailedEvent({mState, {NotFromTheServiceInWords(), QString()}}));
                } else {
                    TOAUTHPollingThreadCodeReceivedMessageRecord record{
                        ReadJsonString(*answer, u"Code"), ReadJsonString(*answer, u"UserAgent"),
                        ReadJsonString(*answer, u"ResponseUrl")};
                    if (record.Code.isEmpty())
                        Post(new TOAuthFailedEvent(
                            {mState, {QString::fromLatin1(kOAuthEmptyTokenError), record.ResponseUrl}}));
                    else
                        Post(new TOAuthCodeReceivedEvent({mState, std::move(record)}));
                }
                return;
            }
        } catch (const std::exception& aError) {
            // Never silently: the page hears of it and the sign-in can start again.
            Post(new TOAuthFailedEvent({mState, {QString::fromLocal8Bit(aError.what()), QString()}}));
            return;
        }
        // An error, an error status, a time-out or any other answer: the relay has nothing yet. Ask
        // again after the pause, so that no answer makes the thread hammer the relay.
        if (!Pause())
            return;
    }
}

TOAUTHPollingThreadPtr StartOAuthPolling(QObject* aSyncWindowHandle, const QString& aState) {
    TOAUTHPollingThreadPtr thread(new TOAUTHPollingThread(aSyncWindowHandle, aState));
    thread->Start();
    return thread;
}
