#include "Unit_OAuthRelaySignIn.h"

#include "Unit_OAuthBrowser.h"
#include "Unit_OAuthState.h"

#include "https/Unit_UrlEncoding.h"

TOAuthRelaySignIn::TOAuthRelaySignIn(QObject* aParent)
    : QObject(aParent) {}

TOAuthRelaySignIn::~TOAuthRelaySignIn() {
    Stop();
}

bool TOAuthRelaySignIn::Start(const TAddressBuilder& aAddress, const TOpener& aOpener) {
    Stop();
    const QString state = NewOAuthState();
    mLastAddress = aAddress(state);
    const bool opened = aOpener ? aOpener(mLastAddress) : OpenInDefaultBrowser(mLastAddress);
    if (!opened)
        return false;
    mWaitingForState = state;
    mPollingThread = StartOAuthPolling(this, state);
    return true;
}

void TOAuthRelaySignIn::Stop() {
    // Cleared before the thread is freed, so nothing that runs meanwhile sees a sign-in in progress.
    TOAUTHPollingThreadPtr thread = std::move(mPollingThread);
    mWaitingForState.clear();
    thread.reset();
}

bool TOAuthRelaySignIn::event(QEvent* aEvent) {
    const int type = aEvent->type();
    if (type != WM_OAUTH_CODE_RECEIVED && type != WM_OAUTH_FAILED)
        return QObject::event(aEvent);
    const QString& state = type == WM_OAUTH_CODE_RECEIVED ? static_cast<TOAuthCodeReceivedEvent*>(aEvent)->mState
                                                          : static_cast<TOAuthFailedEvent*>(aEvent)->mState;
    if (mWaitingForState.isEmpty() || state != mWaitingForState)
        return true; // a late answer of an abandoned sign-in
    Stop();
    if (type == WM_OAUTH_FAILED) {
        if (mFailedEvent)
            mFailedEvent(static_cast<TOAuthFailedEvent*>(aEvent)->mRecord.Error);
        return true;
    }
    const TOAUTHPollingThreadCodeReceivedMessageRecord record =
        static_cast<TOAuthCodeReceivedEvent*>(aEvent)->mRecord;
    // The vendor repeats the state in its redirect; one that differs means the code is not ours.
    const QString returned = ExtractUrlQueryParameter(
        PercentDecode(record.ResponseUrl).replace(QStringLiteral("&amp;"), QStringLiteral("&")), QStringLiteral("state"));
    if (!returned.isEmpty() && returned != state) {
        if (mFailedEvent)
            mFailedEvent(QString());
        return true;
    }
    if (mCodeReceivedEvent)
        mCodeReceivedEvent(record);
    return true;
}
