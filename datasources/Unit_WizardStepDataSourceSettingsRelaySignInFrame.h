#pragma once

#include "Unit_VendorTokenRequest.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include "oauth/Unit_OAuthRelaySignIn.h"

#include <functional>
#include <memory>

class QPushButton;

// The base of pages that sign in in the user's default browser and learn the authorisation code from
// the service's OAuth relay (Exact Online, Salesforce): Connect opens the vendor's address with a new
// state, a polling thread asks the relay for that state's code, and Cancel ends the waiting. Only the
// answer of the sign-in the page is waiting for counts; a late one of an abandoned sign-in is dropped.
// The relay's answers come to the page and are handed to its TOAuthRelaySignIn, which runs the
// waiting; the page shows it. The code is exchanged at the vendor beside the window's thread.
class TWizardStepDataSourceSettingsRelaySignInFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    // The buttons at aButtons (128 x 25), the waiting label at aWaitingLabel; status texts at aState.
    TWizardStepDataSourceSettingsRelaySignInFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                  const QString& aDatasourceHeader, const QPoint& aButtons,
                                                  const QPoint& aWaitingLabel, const QPoint& aState);
    ~TWizardStepDataSourceSettingsRelaySignInFrame() override;

    QPushButton* Button_Connect = nullptr;
    QPushButton* Button_StopWaiting = nullptr;
    QLabel* Label_WaitingForOAUTHVerification = nullptr;

    void ApplyStaticLanguage() override;
    void SecondTick() override;

    void Button_StopWaitingClick() { StopPolling(); }
    // Ends the waiting for the relay: frees the thread, shows Connect again.
    void StopPolling();
    bool Polling() const { return mRelaySignIn.Waiting(); }
    bool Exchanging() const { return mTokenRequest != nullptr; }
    // The state of the last sign-in started; it stays when the waiting ends.
    const QString& WaitingForState() const { return mRelaySignIn.LastState(); }

protected:
    void customEvent(QEvent* aEvent) override;
    // A page the user leaves (Back, Next, the wizard closing) stops waiting for the relay.
    void hideEvent(QHideEvent* aEvent) override;

    // A new state for the sign-in about to start (a running one is abandoned).
    QString NewSignInState();
    // Opens aAddress (in the default browser unless aOpener opens it otherwise) and waits for the relay's
    // answer for the state; says so when no browser could be started.
    void StartWaiting(const QString& aAddress, const std::function<bool(const QString&)>& aOpener = {});
    // The relay's code for the sign-in the page waits for; the polling has stopped. aCode is the code
    // as the vendor issued it, for every page alike: the token request form-encodes it once and
    // nothing decodes it.
    virtual void CodeReceived(const QString& aCode,
                              const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) = 0;
    // "Unable to retrieve token", then ". " and the reason with the header put in when there is one,
    // then ". " and what the vendor said when it refused the sign-in at its page (aRefusal).
    virtual void SignInFailed(const QString& aError, const QString& aRefusal);
    // The page was left while its code was being exchanged; the answer will not come.
    virtual void SignInAbandoned() { ShowStateText(QString()); }
    // Exchanges a code: aRequest runs beside the window's thread, aOnAnswer gets its answer.
    void ExchangeCode(TVendorHttpRequest aRequest, std::function<void(const TVendorHttpResponse&)> aOnAnswer);
    void ShowStateText(const QString& aText);
    // The refusal of the last exchange of this sign-in, in the base's words.
    QString UnableToConnectText();
    // The tokens of an exchange the page cannot go on without; an answer without them says so.
    virtual TNeededTokens NeededTokens() const { return TNeededTokens::eAccess; }

    QPoint mStatePoint;

private:
    void ShowWaiting(bool aWaiting);

    TOAuthRelaySignIn mRelaySignIn{this};
    std::unique_ptr<TVendorTokenRequest> mTokenRequest;
    QString mVendorError;
    int mWaitingForResponseLabelDots = 0;
};
