#pragma once

#include "Unit_SignInWindowFrame.h"

#include "oauth/Unit_OAuthRelaySignIn.h"

class QAction;
class QLabel;
class QPushButton;

// The sign-in window of a partner brand whose users sign in through an OpenID provider in their web
// browser instead of typing a password. The browser opens the provider's sign-in for a new state; the
// service's relay then holds the token under that state, and the window asks the relay for it until it
// has come (a TOAuthRelaySignIn, as the relay sign-in pages do). The program creates the window at
// start and keeps it hidden, as the Windows version does: nothing shows it or reads its token.
class TPelmoraLoginForm : public TSignInWindowFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 372;
    static constexpr int kHeight = 169;
    // The waiting ends with a failure after this, so a sign-in the user never finishes does not keep
    // asking the relay for the rest of the day.
    static constexpr int kWaitLimitMs = 10 * 60 * 1000;

    // Opens the sign-in address; false when no browser could be started.
    using TOpener = TOAuthRelaySignIn::TOpener;

    explicit TPelmoraLoginForm(TOpener aOpener, QWidget* aParent = nullptr);
    ~TPelmoraLoginForm() override;

    // The OpenID provider's sign-in host (and port when not 443).
    void SetOpenIdHost(const QString& aHost) { mOpenIdHost = aHost; }
    void SetWaitLimit(int aMilliseconds) { mRelaySignIn.SetWaitLimit(aMilliseconds); }

    void SetOnSignIn(TNotifyEvent aEvent) { mSignInEvent = std::move(aEvent); }
    void SetOnCheckForUpdates(TNotifyEvent aEvent) { mCheckForUpdatesEvent = std::move(aEvent); }

    void ShowEx();
    void LanguageChanged();
    QString GetOpenIdToken() const { return mOpenIdToken; }
    // The state of the sign-in being waited for; empty when idle.
    const QString& WaitingForState() const { return mRelaySignIn.WaitingForState(); }
    bool Waiting() const { return mRelaySignIn.Waiting(); }

    // The sign-in address for a state.
    static QString OpenIdTokenUrl(const QString& aHost, const QString& aState);

protected:
    void DoSignIn();
    // Enter where no button has the focus starts the sign-in, as the connect button does.
    void EnterPressed() override;

private:
    void CreateComponents();
    void StartSignIn();
    // Ends the waiting; nothing that was on its way counts any more.
    void StopWaiting();
    void StopWaitingClick();
    void CodeReceived(const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord);
    void SignInFailed(const QString& aError, const QString& aRefusal);

    QLabel* Image_Background = nullptr;
    QPushButton* Button_Connect = nullptr;
    QPushButton* Button_StopWaiting = nullptr;
    QAction* MenuItem_CheckForUpdates = nullptr;

    QString mOpenIdHost;
    TOpener mOpener;
    TOAuthRelaySignIn mRelaySignIn;
    QString mOpenIdToken;
    TNotifyEvent mSignInEvent;
    TNotifyEvent mCheckForUpdatesEvent; // never raised: the menu item has no action, as on Windows
};
