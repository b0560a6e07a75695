/*
 * Runs the shared OAuth flow of the vendor pages. Connect builds the sign-in address from a fresh
 * state through the page's AuthorizationAddress, clears the old tokens and waits. When the relay
 * delivers a code, the request from the page's TokenRequest is exchanged, ReadTokenAnswer stores
 * the tokens, and SignInEnded reports success or failure. On success, with the page ready, the
 * wizard is told to go on, and the access token is dropped unless the page overrides
 * ForgetsAccessToken.
 */
#include "Unit_WizardStepDataSourceSettingsVendorOAuthFrame.h"

#include "Unit_VendorTokenRequest.h"

#include "oauth/Unit_OAuthEndpoints.h"

#include <QLabel>
#include <QPushButton>

TWizardStepDataSourceSettingsVendorOAuthFrame::TWizardStepDataSourceSettingsVendorOAuthFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const TLayout& aLayout)
    : TWizardStepDataSourceSettingsRelaySignInFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    aLayout.mButtons, aLayout.mButtons + QPoint(134, 5),
                                                    QPoint(12, aLayout.mStateTop))
    , mLayout(aLayout) {
    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    SetCheckingTop(aLayout.mCheckingTop);
}

void TWizardStepDataSourceSettingsVendorOAuthFrame::Button_ConnectClick() {
    // Clears the status left by any earlier attempt before a new one starts.
    ShowStateText(QString());
    const QString state = NewSignInState();
    const QString address = AuthorizationAddress(state);
    // An empty address means the page has already said why, so the old tokens are kept and no wait
    // starts.
    if (!address.isEmpty()) {
        ClearTokens();
        StartWaiting(address);
    }
    StateChanged();
}

void TWizardStepDataSourceSettingsVendorOAuthFrame::ClearTokens() {
    mAccessToken.clear();
    mRefreshToken.clear();
}

bool TWizardStepDataSourceSettingsVendorOAuthFrame::Configured(const QString& aValue) {
    if (!aValue.isEmpty())
        return true;
    ShowStateText(
        TranslateWithHeader(QStringLiteral("Sign-in to $Application is not configured in this version")));
    return false;
}

TVendorHttpRequest TWizardStepDataSourceSettingsVendorOAuthFrame::TokenForm(const QString& aUrl,
                                                                            const TFormFields& aFields) {
    TVendorHttpRequest request = TVendorHttpRequest::PostForm(aUrl, FormEncode(aFields));
    request.mAccept = "application/json";
    return request;
}

void TWizardStepDataSourceSettingsVendorOAuthFrame::CodeReceived(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    // TokenRequest runs even for an empty code, so a page that returns none ends the sign-in
    // itself. An empty code with a request ends the sign-in without an exchange, and SignInEnded
    // judges whatever tokens are held.
    std::optional<TVendorHttpRequest> request = TokenRequest(aCode, aRecord);
    if (!request)
        return;
    if (aCode.isEmpty()) {
        SignInEnded();
        return;
    }
    // The callback runs after the exchange. A rejected answer clears any partial tokens and shows
    // the page's failure text, and SignInEnded then adds the unable-to-connect text.
    ExchangeCode(std::move(*request), [this](const TVendorHttpResponse& aResponse) {
        if (!ReadTokenAnswer(aResponse)) {
            ClearTokens();
            ShowState(TokenFailureText(), false);
        }
        SignInEnded();
    });
}

bool TWizardStepDataSourceSettingsVendorOAuthFrame::ReadTokenAnswer(const TVendorHttpResponse& aResponse) {
    TVendorTokens tokens;
    if (!ReadVendorTokens(aResponse, tokens))
        return false;
    // Both tokens are replaced together, so no token from an earlier sign-in remains beside a new
    // one.
    mAccessToken = tokens.mAccessToken;
    mRefreshToken = tokens.mRefreshToken;
    return true;
}

QString TWizardStepDataSourceSettingsVendorOAuthFrame::TokenFailureText() const {
    return QStringLiteral("Unable to use authorization code to retrieve access token");
}

void TWizardStepDataSourceSettingsVendorOAuthFrame::SignInEnded() {
    if (!HoldsToken()) {
        // Half a set (a refresh token without the access token) would let the page go on while the
        // status says the connection failed.
        ClearTokens();
        ShowStateText(UnableToConnectText());
        StateChanged();
        return;
    }
    QString text = Translate(QStringLiteral("$Application connection token received succesfully"));
    // Only the first "$Application" is replaced, and 12 is its length. For example, with an empty
    // mSuccessName and the header "Moneybird", the text reads "Moneybird connection token received
    // succesfully". A translation without the placeholder is shown unchanged.
    const qsizetype at = text.indexOf(QStringLiteral("$Application"));
    if (at >= 0)
        text.replace(at, 12, mLayout.mSuccessName.isEmpty() ? mDatasourceHeader : mLayout.mSuccessName);
    ShowStateText(text);
    StateChanged();
    // A page that holds the tokens but lacks its other inputs stays put, with the success text
    // shown.
    if (GetReadyToProceed()) {
        CommandNext(false);
        // The test read has its copy; the integration keeps the refresh token.
        if (ForgetsAccessToken())
            mAccessToken.clear();
    }
}
