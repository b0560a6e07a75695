#pragma once

// One OAuth sign-in in the user's browser through the service's relay, as the sign-in pages and the
// partner sign-in window run it: a new state, the browser opened at the vendor's address for that
// state, the relay polled on a thread, and the one answer for that state handed on on the main thread.
//
// Only the answer of the sign-in in progress counts: an answer of an abandoned sign-in (Stop, or a new
// start) that was already on its way is dropped. A code whose ResponseUrl names another state than the
// one polled for (a correct relay never sends one) is refused as a failure.

#include "Unit_OAUTHPollingThread.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TOAuthRelaySignIn : public QObject {
    Q_OBJECT
public:
    // The vendor's authorisation address for a state.
    using TAddressBuilder = std::function<QString(const QString& aState)>;
    // Opens the address; false when no browser could be started.
    using TOpener = std::function<bool(const QString& aUrl)>;

    // aAnswersTo: the object the polling thread posts the relay's answers to, which hands them to
    // Receive (a window that takes the answers among its own messages); this object when none is given.
    // It must outlive the waiting: the sign-in is stopped before it goes.
    explicit TOAuthRelaySignIn(QObject* aAnswersTo = nullptr);
    ~TOAuthRelaySignIn() override;

    void SetOnCodeReceived(std::function<void(const TOAUTHPollingThreadCodeReceivedMessageRecord&)> aEvent) {
        mCodeReceivedEvent = std::move(aEvent);
    }
    // aError: the relay's reason (may hold "$Application"), empty when there is none to give. aRefusal:
    // what the vendor said when it refused this sign-in at its page (VendorRefusalInRedirect), else
    // empty.
    using TFailedEvent = std::function<void(const QString& aError, const QString& aRefusal)>;
    void SetOnFailed(TFailedEvent aEvent) { mFailedEvent = std::move(aEvent); }
    // After this long the waiting ends as a failure without a reason; 0 (the default) waits until an
    // answer comes or the owner stops.
    void SetWaitLimit(int aMilliseconds) { mWaitLimit.setInterval(aMilliseconds); }

    // Abandons a sign-in in progress and starts a new one in the browser aOpener opens. False when the
    // browser could not be started (or none was given): nothing is then waited for.
    bool Start(const TAddressBuilder& aAddress, const TOpener& aOpener);
    // The same in two steps, for owners that build the address (or find they cannot) once they know
    // the state: NewState abandons a sign-in in progress and draws the state of the next one; Open
    // opens aAddress, made for that state, and waits for its answer.
    const QString& NewState();
    bool Open(const QString& aAddress, const TOpener& aOpener);
    // Ends the waiting at once; nothing of this sign-in is handed on any more.
    void Stop();
    bool Waiting() const { return static_cast<bool>(mPollingThread); }
    // The state of the sign-in in progress (empty when none).
    const QString& WaitingForState() const { return mWaitingForState; }
    // The state and address of the last sign-in started, kept after it has ended.
    const QString& LastState() const { return mLastState; }

    // Takes an answer the polling thread posted (to aAnswersTo); false when aEvent is no relay answer.
    bool Receive(QEvent* aEvent);

protected:
    bool event(QEvent* aEvent) override;

private:
    QObject* mAnswersTo;
    TOAUTHPollingThreadPtr mPollingThread;
    QString mWaitingForState;
    QString mLastState;
    QTimer mWaitLimit;
    std::function<void(const TOAUTHPollingThreadCodeReceivedMessageRecord&)> mCodeReceivedEvent;
    TFailedEvent mFailedEvent;
};
