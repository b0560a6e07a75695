#pragma once

#include "Unit_AuthBrowserDialog.h"
#include "Unit_VendorTokenRequest.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <memory>

class QPushButton;

// The base of the pages whose OAuth sign-in runs in the program's own browser window (InfusionSoft,
// Outreach, Zoho Desk, Bullhorn): Connect opens the window at the vendor's authorisation address, the
// page reads the authorisation code from the redirect the window reports, and exchanges it at the
// vendor's token endpoint. The exchange runs beside the window's thread; Connect waits for it.
class TWizardStepDataSourceSettingsBrowserSignInFrame : public TWizardStepDataSourceSettingsFrame {
    Q_OBJECT
public:
    TWizardStepDataSourceSettingsBrowserSignInFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                    const QString& aDatasourceHeader, const QString& aVendor,
                                                    int aConnectLeft, int aConnectTop);
    ~TWizardStepDataSourceSettingsBrowserSignInFrame() override;

    QPushButton* Button_Connect = nullptr;

    void ApplyStaticLanguage() override;
    // A page shown for an existing integration takes nothing from its settings: the user signs in again.
    void SetDatasourceSettings(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) override;

    void Button_ConnectClick();
    const QString& AccessToken() const { return mAccessToken; }
    const QString& RefreshToken() const { return mRefreshToken; }
    // A token exchange is under way.
    bool Exchanging() const { return mTokenRequest != nullptr; }

    static constexpr int kStateLeft = 12;
    static constexpr int kStateTop = 131;

protected:
    // A page the user leaves while its code is being exchanged drops the exchange: its answer would
    // move the wizard on from a page it has left.
    void hideEvent(QHideEvent* aEvent) override;
    // The registered application's values, from the build ("<vendor>.ClientId", "<vendor>.ClientSecret").
    QString ClientId() const;
    QString ClientSecret() const;
    // The address the window opens; built when Connect is pressed, with the state of NewSignInState.
    virtual QString AuthorizationUrl() = 0;
    // Draws the state of the sign-in about to start. A redirect that does not bring it back is not
    // taken: the code in it was not asked for by this sign-in.
    QString NewSignInState();
    const QString& WaitingForState() const { return mWaitingForState; }
    // Whether an address the window reaches is the redirect that ends the sign-in.
    virtual bool IsRedirect(const QString& aURL) const = 0;
    // The information line under the browser; none by default.
    virtual QString AuthorizationFormMessage() { return QString(); }
    // The tokens a new sign-in forgets before the window opens.
    virtual void ClearTokensForSignIn() = 0;
    // A redirect the window reported: true when it carried what the sign-in needs (the page keeps it
    // in mCode), which closes the window.
    virtual bool TakeRedirect(const QString& aURL) = 0;
    virtual TVendorHttpRequest TokenRequest(const QString& aCode) const = 0;
    // The answer of a successful exchange; by default its access and refresh tokens.
    virtual void TakeTokens(const TVendorHttpResponse& aResponse);
    // Shows how the sign-in ended and moves the wizard on after a good one: by default a sign-in that
    // brought an access token is good, and the access token is forgotten once the wizard has it.
    virtual void ShowSignInResult();
    // The tokens of an exchange a good sign-in needs (ShowSignInResult); an answer without them says so.
    virtual TNeededTokens NeededTokens() const { return TNeededTokens::eAccess; }

    // The success text, then Next when ready; aClearAccessToken forgets the access token afterwards
    // (the integration keeps the refresh token only).
    void ShowSignInSuccess(bool aClearAccessToken);
    void ShowSignInResultText(const QString& aText);
    // The refusal of the exchange, in the base's words.
    void ShowUnableToConnect();
    // Keeps a refresh token the preview brought back; an empty one never replaces the page's.
    void ApplyReturnedRefreshToken(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings);

    QString mAccessToken;
    QString mRefreshToken;
    QString mCode;

private:
    void RunSignIn();
    void OpenAuthorizationForm();
    void AuthorizationFormAfterRedirect(const QString& aURL, bool& aDoCloseWebView);
    bool StateReturned(const QString& aURL) const;
    void TokenAnswer(const TVendorHttpResponse& aResponse);
    void FinishSignIn();

    QString mVendor;
    QString mWaitingForState;
    QString mVendorError;
    std::unique_ptr<TVendorTokenRequest> mTokenRequest;
};
