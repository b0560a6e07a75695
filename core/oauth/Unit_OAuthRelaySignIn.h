#pragma once

// One OAuth sign-in in the user's browser through the service's relay, as the sign-in pages run it: a
// new state, the browser opened at the vendor's address for that state, the relay polled on a thread,
// and the one answer for that state handed on on the main thread.
//
// Only the answer of the sign-in in progress counts: an answer of an abandoned sign-in (Stop, or a new
// Start) that was already on its way is dropped. A code whose ResponseUrl names another state than the
// one polled for (a correct relay never sends one) is refused as a failure.

#include "Unit_OAUTHPollingThread.h"

#include <QObject>
#include <QString>

#include <functional>

class TOAuthRelaySignIn : public QObject {
    Q_OBJECT
public:
    // The vendor's authorisation address for a state.
    using TAddressBuilder = std::function<QString(const QString& aState)>;
    // Opens the address; false when no browser could be started.
    using TOpener = std::function<bool(const QString& aUrl)>;

    explicit TOAuthRelaySignIn(QObject* aParent = nullptr);
    ~TOAuthRelaySignIn() override;

    void SetOnCodeReceived(std::function<void(const TOAUTHPollingThreadCodeReceivedMessageRecord&)> aEvent) {
        mCodeReceivedEvent = std::move(aEvent);
    }
    // aError: the relay's reason (may hold "$Application"), empty when there is none to give.
    void SetOnFailed(std::function<void(const QString& aError)> aEvent) { mFailedEvent = std::move(aEvent); }

    // Abandons a sign-in in progress and starts a new one; the opener is the default browser unless
    // given. False when the browser could not be started: nothing is then waited for.
    bool Start(const TAddressBuilder& aAddress, const TOpener& aOpener = {});
    // Ends the waiting at once; nothing of this sign-in is handed on any more.
    void Stop();
    bool Waiting() const { return static_cast<bool>(mPollingThread); }
    // The state of the sign-in in progress (empty when none).
    const QString& WaitingForState() const { return mWaitingForState; }
    // The address of the last Start.
    const QString& LastAddress() const { return mLastAddress; }

protected:
    bool event(QEvent* aEvent) override;

private:
    TOAUTHPollingThreadPtr mPollingThread;
    QString mWaitingForState;
    QString mLastAddress;
    std::function<void(const TOAUTHPollingThreadCodeReceivedMessageRecord&)> mCodeReceivedEvent;
    std::function<void(const QString&)> mFailedEvent;
};
