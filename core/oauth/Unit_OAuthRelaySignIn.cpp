#include "Unit_OAuthRelaySignIn.h"

#include "Unit_OAuthState.h"
#include "Unit_VendorTokenAnswer.h"

#include "https/Unit_UrlEncoding.h"

TOAuthRelaySignIn::TOAuthRelaySignIn(QObject* aAnswersTo)
    : mAnswersTo(aAnswersTo ? aAnswersTo : this) {
    mWaitLimit.setSingleShot(true);
    mWaitLimit.setInterval(0);
    connect(&mWaitLimit, &QTimer::timeout, this, [this] {
        if (!Waiting())
            return;
        Stop();
        if (mFailedEvent)
            mFailedEvent(QString(), QString());
    });
}

TOAuthRelaySignIn::~TOAuthRelaySignIn() {
    Stop();
}

bool TOAuthRelaySignIn::Start(const TAddressBuilder& aAddress, const TOpener& aOpener) {
    return Open(aAddress(NewState()), aOpener);
}

const QString& TOAuthRelaySignIn::NewState() {
    Stop();
    // The relay gives the code to whoever asks with the state: it must not be guessable.
    mLastState = NewOAuthState();
    return mLastState;
}

bool TOAuthRelaySignIn::Open(const QString& aAddress, const TOpener& aOpener) {
    Stop();
    const bool opened = aOpener && aOpener(aAddress);
    if (!opened)
        return false;
    mWaitingForState = mLastState;
    mPollingThread = StartOAuthPolling(mAnswersTo, mWaitingForState);
    if (mWaitLimit.interval() > 0)
        mWaitLimit.start();
    return true;
}

void TOAuthRelaySignIn::Stop() {
    // Cleared before the thread is freed, so nothing that runs meanwhile sees a sign-in in progress.
    TOAUTHPollingThreadPtr thread = std::move(mPollingThread);
    mWaitingForState.clear();
    mWaitLimit.stop();
    thread.reset();
}

bool TOAuthRelaySignIn::event(QEvent* aEvent) {
    return Receive(aEvent) || QObject::event(aEvent);
}

bool TOAuthRelaySignIn::Receive(QEvent* aEvent) {
    const TOAuthCodeReceived* code = TOAuthCodeReceivedEvent::Of(aEvent);
    const TOAuthFailed* failed = code ? nullptr : TOAuthFailedEvent::Of(aEvent);
    if (!code && !failed)
        return false;
    const QString& state = code ? code->mState : failed->mState;
    if (mWaitingForState.isEmpty() || state != mWaitingForState)
        return true; // a late answer of an abandoned sign-in
    Stop();
    if (failed) {
        const TOAUTHPollingThreadFailedMessageRecord& record = failed->mRecord;
        if (mFailedEvent)
            mFailedEvent(record.Error, VendorRefusalInRedirect(record.ResponseUrl, state));
        return true;
    }
    const TOAUTHPollingThreadCodeReceivedMessageRecord record = code->mRecord;
    // The vendor repeats the state in its redirect; one that differs means the code is not ours.
    const QString returned = ExtractUrlQueryParameter(
        PercentDecode(record.ResponseUrl).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
        QStringLiteral("state"));
    if (!returned.isEmpty() && returned != state) {
        if (mFailedEvent)
            mFailedEvent(QString(), QString());
        return true;
    }
    if (mCodeReceivedEvent)
        mCodeReceivedEvent(record);
    return true;
}
