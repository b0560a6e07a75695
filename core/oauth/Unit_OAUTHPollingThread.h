#pragma once

// Asks the service's OAuth relay for the authorisation code of one sign-in, on a worker thread of its
// own. The vendor sends the user's browser back to the relay, which keeps the code under the sign-in's
// state value; the thread asks for it until it has come and hands the result to the page that started
// the sign-in as a posted event that owns its record (an event for a receiver that is gone is dropped
// with its record by Qt). The thread touches nothing of the page.
//
// Owners hold it in a TOAUTHPollingThreadPtr: freeing it ends a poll that is waiting for its answer
// and the pause between polls at once, so a page that is left or cancelled never waits for the relay.

#include "threads/Unit_DllSafeThread.h"
#include "threads/Unit_HandOver.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

class QObject;
class TVendorHttpClient;

// Event types, kept at the numbers of the Windows messages (WM_APP + 1000 and + 1001).
inline constexpr int WM_OAUTH_CODE_RECEIVED = 32768 + 1000;
inline constexpr int WM_OAUTH_FAILED = 32768 + 1001;

struct TOAUTHPollingThreadCodeReceivedMessageRecord {
    // The authorisation code itself, as the relay's JSON string gives it: it is never percent-decoded
    // again (a code may hold "%"), and a token request form-encodes it exactly once.
    QString Code;
    QString UserAgent;
    QString ResponseUrl;
};

struct TOAUTHPollingThreadFailedMessageRecord {
    // May hold "$Application", which the receiver replaces with the type's header.
    QString Error;
    // For an answer without a code: the address at which the vendor called the relay, as the relay
    // gave it. A vendor that refused the sign-in at its page says why there (its error redirect).
    QString ResponseUrl;
};

// Both events carry the state value of the sign-in they belong to: a page acts only on the event of
// the sign-in it is waiting for, so a late answer of an abandoned sign-in is ignored. A receiver takes
// them with TOAuthCodeReceivedEvent::Of and TOAuthFailedEvent::Of.
struct TOAuthCodeReceived {
    QString mState;
    TOAUTHPollingThreadCodeReceivedMessageRecord mRecord;
};
using TOAuthCodeReceivedEvent = THandOverEvent<WM_OAUTH_CODE_RECEIVED, TOAuthCodeReceived>;

struct TOAuthFailed {
    QString mState;
    TOAUTHPollingThreadFailedMessageRecord mRecord;
};
using TOAuthFailedEvent = THandOverEvent<WM_OAUTH_FAILED, TOAuthFailed>;

// The relay's failure text for an answer without a code.
inline constexpr const char* kOAuthEmptyTokenError = "$Application OAuth server returned empty token";

// A thread of the program's own class, not a piece of background work (threads/Unit_BackgroundWork.h):
// it polls until its owner stops it and waits for it.
class TOAUTHPollingThread : public TDllSafeThread {
public:
    // Created suspended; the owner starts it with Start(). aSyncWindowHandle must outlive the thread
    // (owners free the thread before the receiver). aState goes into the address unencoded: a state of
    // anything but letters and digits is refused (the thread then reports a failure at once).
    TOAUTHPollingThread(QObject* aSyncWindowHandle, const QString& aState);
    ~TOAUTHPollingThread() override;

    const QString& State() const { return mState; }
    // Ends the outstanding poll and the pause; the thread then ends without posting anything more.
    void Cancel();

    // The pause after an answer that is not a code; time-outs of each poll.
    static constexpr int kPauseMs = 1000;
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kReadTimeoutMs = 35000;

protected:
    void Execute() override;

private:
    void Post(QEvent* aEvent);
    // False when cancelled during the pause.
    bool Pause();

    QObject* mSyncWindowHandle;
    std::unique_ptr<TVendorHttpClient> mHttpClient;
    QString mPollUrl;
    QString mState;
    bool mStateValid = false;
    std::mutex mPauseMutex;
    std::condition_variable mPauseWake;
    bool mCanceled = false; // guarded by mPauseMutex
};

struct TOAUTHPollingThreadDeleter {
    void operator()(TOAUTHPollingThread* aThread) const {
        if (aThread) {
            aThread->Cancel();
            aThread->Free();
        }
    }
};
using TOAUTHPollingThreadPtr = std::unique_ptr<TOAUTHPollingThread, TOAUTHPollingThreadDeleter>;

// Creates and starts the thread for a sign-in.
TOAUTHPollingThreadPtr StartOAuthPolling(QObject* aSyncWindowHandle, const QString& aState);
