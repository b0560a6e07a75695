/*
 * Runs an OAuth 2 authorisation-code sign-in on top of the relay sign-in page. Connect clears the
 * old tokens, makes a new state and, when client id and secret are both set, passes the
 * authorisation address and a browser opener to StartWaiting. When the relay's code arrives,
 * CodeReceived posts a form to the token address and TokenAnswer keeps whatever tokens
 * ReadVendorTokens yields. ShowResult then reports the outcome and, when the page is ready, moves
 * the wizard on before dropping the access token.
 */
#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

#include "Unit_VendorTokenRequest.h"

#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"

#include <QPushButton>

TWizardStepDataSourceSettingsOAuthFrame::TWizardStepDataSourceSettingsOAuthFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const QString& aAuthorizationUrl, const QString& aTokenUrl, const QString& aClientId,
    const QString& aClientSecret, const QString& aScope, const QString& aRedirectUrl)
    : TWizardStepDataSourceSettingsRelaySignInFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    QPoint(12, 43), QPoint(146, 48), kStatePoint)
    , mAuthorizationUrl(aAuthorizationUrl)
    , mTokenUrl(aTokenUrl)
    , mClientId(aClientId)
    , mClientSecret(aClientSecret)
    , mScope(aScope)
    , mRedirectUrl(aRedirectUrl) {
    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    // The checking text sits at y 159, below the state text at kStatePoint (y 131).
    SetCheckingTop(159);
}

// A linear search keeps the first insertion order: adding A=1, B=2, then A=3 leaves A=3, B=2 in
// that order in every settings array.
void TWizardStepDataSourceSettingsOAuthFrame::AddStaticDatasourceSetting(const QString& aIdentifier,
                                                                         const QString& aValue) {
    for (auto& [name, value] : mStaticDatasourceSettings) {
        if (name == aIdentifier) {
            value = aValue;
            return;
        }
    }
    mStaticDatasourceSettings.emplace_back(aIdentifier, aValue);
}

// Both tokens are cleared before either branch, so a failed or abandoned sign-in never leaves an
// earlier token making the page ready; StateChanged runs on both branches so readiness is read
// again.
void TWizardStepDataSourceSettingsOAuthFrame::Button_ConnectClick() {
    ShowStateText(QString());
    const QString state = NewSignInState();
    mAccessToken.clear();
    mRefreshToken.clear();
    if (mClientId.isEmpty() || mClientSecret.isEmpty()) {
        // A build without the registered application's values cannot sign in anywhere.
        ShowStateText(
            TranslateWithHeader(QStringLiteral("Sign-in to $Application is not configured in this version")));
    } else {
        StartWaiting(AuthorizationAddress(state),
                     [this](const QString& aUrl) { return OpenAuthorizationAddress(aUrl); });
    }
    StateChanged();
}

// Only the redirect address is percent-encoded; client id, state and mExtraParams go in as they
// are, so mExtraParams must bring its own leading ampersand or it runs into response_type=code.
QString TWizardStepDataSourceSettingsOAuthFrame::AuthorizationAddress(const QString& aState) const {
    QString address = mAuthorizationUrl + QStringLiteral("?client_id=") + mClientId +
                      QStringLiteral("&redirect_uri=") + PercentEncode(mRedirectUrl) +
                      QStringLiteral("&state=") + aState + QStringLiteral("&response_type=code") +
                      mExtraParams;
    // The scope is in its final form already.
    if (!mScope.isEmpty())
        address += QStringLiteral("&scope=") + mScope;
    return address;
}

bool TWizardStepDataSourceSettingsOAuthFrame::OpenAuthorizationAddress(const QString& aUrl) {
    return OpenInDefaultBrowser(aUrl);
}

// Here the relay address is ignored and the configured token address is always returned; being
// virtual, a derived page may build it from aResponseUrl.
QString TWizardStepDataSourceSettingsOAuthFrame::TokenUrl(const QString&) {
    return mTokenUrl;
}

void TWizardStepDataSourceSettingsOAuthFrame::CodeReceived(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    // No exchange without a code; ShowResult then decides from mAccessToken alone.
    if (aCode.isEmpty()) {
        ShowResult();
        return;
    }
    // The redirect address sent here is the same mRedirectUrl used in the authorisation address.
    TVendorHttpRequest request = TVendorHttpRequest::PostForm(
        TokenUrl(aRecord.ResponseUrl),
        FormEncode({{QStringLiteral("client_id"), mClientId},
                    {QStringLiteral("client_secret"), mClientSecret},
                    {QStringLiteral("redirect_uri"), mRedirectUrl},
                    {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), aCode}}));
    request.mAccept = "application/json";
    ExchangeCode(std::move(request),
                 [this](const TVendorHttpResponse& aResponse) { TokenAnswer(aResponse); });
}

// The tokens are taken whatever ReadVendorTokens returned, and ShowResult then sets the final
// status text from the access token.
void TWizardStepDataSourceSettingsOAuthFrame::TokenAnswer(const TVendorHttpResponse& aResponse) {
    TVendorTokens tokens;
    if (!ReadVendorTokens(aResponse, tokens))
        ShowStateText(QStringLiteral("Unable to use authorization code to retrieve access token"));
    mAccessToken = tokens.mAccessToken;
    mRefreshToken = tokens.mRefreshToken;
    ShowResult();
}

void TWizardStepDataSourceSettingsOAuthFrame::ShowResult() {
    if (!mAccessToken.isEmpty()) {
        ShowStateText(
            TranslateWithHeader(QStringLiteral("$Application connection token received succesfully")));
        // The access token is cleared only after CommandNext, so the test read still has it;
        // afterwards GetDatasourceSettings writes an empty AccessToken while the refresh token
        // keeps the page ready.
        if (ReadyToProceed()) {
            // The test read starts now with the access token; the integration keeps the refresh
            // token only.
            CommandNext(false);
            mAccessToken.clear();
        }
    } else {
        ShowStateText(UnableToConnectText());
    }
    StateChanged();
}

bool TWizardStepDataSourceSettingsOAuthFrame::GetReadyToProceed() const {
    return !mAccessToken.isEmpty() || !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsOAuthFrame::GetDatasourceSettings() const {
    TVoxidra2014CommunicationIdentifierValueRecordArray settings;
    settings.push_back({QStringLiteral("RefreshToken"), mRefreshToken});
    settings.push_back({QStringLiteral("AccessToken"), mAccessToken});
    for (const auto& [name, value] : mStaticDatasourceSettings)
        settings.push_back({name, value});
    // Version 1 is the default and is not written; a version of 2 writes DatasourceVersion "2".
    if (mDatasourceVersion > 1)
        settings.push_back({QStringLiteral("DatasourceVersion"), QString::number(mDatasourceVersion)});
    return settings;
}

void TWizardStepDataSourceSettingsOAuthFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    // No setting is read back, so after this the page is ready only once a new sign-in brings
    // tokens.
    StateChanged();
}
