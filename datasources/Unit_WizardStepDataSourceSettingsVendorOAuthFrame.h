#pragma once

#include "Unit_WizardStepDataSourceSettingsRelaySignInFrame.h"

#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"

#include <optional>

// The base of the OAuth pages that have a layout of their own (a region, a server, an instance address,
// a client of the user's own): Connect opens the vendor's sign-in with a new state, the code comes back
// through the relay and is exchanged for tokens, and a page whose rule is then met hands over to the
// wizard's test read. A page adds its inputs and fills in the hooks: the sign-in address, the token
// request, and where the answer goes.
class TWizardStepDataSourceSettingsVendorOAuthFrame : public TWizardStepDataSourceSettingsRelaySignInFrame {
    Q_OBJECT
public:
    struct TLayout {
        // Where Connect and Cancel sit; the waiting label goes to their right.
        QPoint mButtons;
        // The top of every status of the sign-in, and of "Checking ...".
        int mStateTop = 131;
        int mCheckingTop = 131;
        // The name the success text gives the vendor; the header when empty.
        QString mSuccessName;
    };

    TWizardStepDataSourceSettingsVendorOAuthFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                  const QString& aDatasourceHeader, const TLayout& aLayout);

    virtual void Button_ConnectClick();

    const QString& AccessToken() const { return mAccessToken; }
    const QString& RefreshToken() const { return mRefreshToken; }

protected:
    // The vendor's sign-in address for aState; empty when nothing can be opened (the page has said why).
    virtual QString AuthorizationAddress(const QString& aState) = 0;
    // The exchange of aCode (as the vendor issued it) at the vendor's token endpoint; none when the
    // page ends the sign-in itself (it has said why).
    virtual std::optional<TVendorHttpRequest>
    TokenRequest(const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) = 0;
    // Takes the tokens from the vendor's answer; false when the answer holds none that can be used.
    virtual bool ReadTokenAnswer(const TVendorHttpResponse& aResponse);
    // What the page shows when the exchange failed, just before "Unable to connect".
    virtual QString TokenFailureText() const;
    // The page holds what the sign-in is for (NeededTokens).
    bool HoldsToken() const { return HoldsNeededTokens({mAccessToken, mRefreshToken}, NeededTokens()); }
    // Whether the access token is dropped once the wizard has been asked to go on.
    virtual bool ForgetsAccessToken() const { return true; }
    // Clears what a new sign-in replaces.
    virtual void ClearTokens();

    void CodeReceived(const QString& aCode,
                      const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) override;

    // A form post with Accept JSON and the short time-outs these vendors are given.
    static TVendorHttpRequest TokenForm(const QString& aUrl, const TFormFields& aFields);
    // "Sign-in to ... is not configured" when aValue is empty; true when it is not.
    bool Configured(const QString& aValue);

    QString mAccessToken;
    QString mRefreshToken;

private:
    void SignInEnded();

    TLayout mLayout;
};
