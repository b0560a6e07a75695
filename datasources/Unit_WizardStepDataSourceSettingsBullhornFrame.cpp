#include "Unit_WizardStepDataSourceSettingsBullhornFrame.h"

#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"

namespace {
QString AuthBase() {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("BullhornAuth"), QStringLiteral("auth.bullhornstaffing.com"));
}
} // namespace

TWizardStepDataSourceSettingsBullhornFrame::TWizardStepDataSourceSettingsBullhornFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsBrowserSignInFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                      QStringLiteral("Bullhorn"), 12, 54) {}

QString TWizardStepDataSourceSettingsBullhornFrame::AuthorizationUrl() {
    // No redirect address is sent: the vendor uses the one registered for the application. The state is
    // new for every sign-in, and only a redirect that brings it back ends the sign-in.
    mAuthorizationUrl = AuthBase() + QStringLiteral("/oauth/authorize?client_id=") + ClientId() +
                        QStringLiteral("&response_type=code") + QStringLiteral("&state=") + NewSignInState();
    return mAuthorizationUrl;
}

bool TWizardStepDataSourceSettingsBullhornFrame::IsRedirect(const QString& aURL) const {
    // By the address alone: the authorisation address carries the state too, and a window that took it
    // for the redirect would never ask the vendor. The state is checked once the redirect has come.
    return IsRedirectAddress(aURL, OAuthRelayRedirectUrl());
}

QString TWizardStepDataSourceSettingsBullhornFrame::AuthorizationFormMessage() {
    return Translate(QStringLiteral("This window will close automatically when a token has been received"));
}

void TWizardStepDataSourceSettingsBullhornFrame::ClearTokensForSignIn() {
    mAccessToken.clear();
    mRefreshToken.clear();
}

bool TWizardStepDataSourceSettingsBullhornFrame::TakeRedirect(const QString& aURL) {
    mCode = QueryParameterValue(aURL, QStringLiteral("code"), TQueryParameterPlace::eFirstOnly);
    return !mCode.isEmpty();
}

TVendorHttpRequest TWizardStepDataSourceSettingsBullhornFrame::TokenRequest(const QString& aCode) const {
    // The client secret goes in the body, never in the address, where servers and proxies log it.
    return TVendorHttpRequest::PostForm(
        AuthBase() + QStringLiteral("/oauth/token"),
        FormEncode({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), aCode},
                    {QStringLiteral("client_id"), ClientId()},
                    {QStringLiteral("client_secret"), ClientSecret()}}));
}

bool TWizardStepDataSourceSettingsBullhornFrame::GetReadyToProceed() const {
    return !mAccessToken.isEmpty() || !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsBullhornFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("RefreshToken"), mRefreshToken}, {QStringLiteral("AccessToken"), mAccessToken}};
}

void TWizardStepDataSourceSettingsBullhornFrame::ApplyReturnedDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    ApplyReturnedRefreshToken(aSettings);
}
