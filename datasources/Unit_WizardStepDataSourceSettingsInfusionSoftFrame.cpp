/*
 * An InfusionSoft sign-in page built on the browser sign-in base. AuthorizationUrl asks for the
 * full scope with the client id, the encoded redirect address and a new state value. When the
 * sign-in returns to the redirect address, TakeRedirect keeps the code and the account's domain
 * from the granted scope, and TokenRequest posts that code as a form to trade it for tokens. The
 * settings carry the domain, refresh token and access token; readiness needs a domain and at least
 * one token.
 */
#include "Unit_WizardStepDataSourceSettingsInfusionSoftFrame.h"

#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"

TWizardStepDataSourceSettingsInfusionSoftFrame::TWizardStepDataSourceSettingsInfusionSoftFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsBrowserSignInFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                      QStringLiteral("InfusionSoft"), 3, 54) {}

QString TWizardStepDataSourceSettingsInfusionSoftFrame::RedirectAddress() {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("VoxidraWebSite"), QStringLiteral("www.voxidra.com")) +
           QStringLiteral("/webapi/oauth2");
}

QString TWizardStepDataSourceSettingsInfusionSoftFrame::AuthorizationUrl() {
    // The redirect address is percent-encoded because it sits inside this query; NewSignInState
    // gives a new state value for each address built.
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("InfusionSoftAccounts"), QStringLiteral("accounts.infusionsoft.com")) +
           QStringLiteral("/app/oauth/authorize?client_id=") + ClientId() + QStringLiteral("&redirect_uri=") +
           PercentEncode(RedirectAddress()) + QStringLiteral("&scope=full&response_type=code") +
           QStringLiteral("&state=") + NewSignInState();
}

bool TWizardStepDataSourceSettingsInfusionSoftFrame::IsRedirect(const QString& aURL) const {
    return IsRedirectAddress(aURL, RedirectAddress());
}

void TWizardStepDataSourceSettingsInfusionSoftFrame::ClearTokensForSignIn() {
    mRefreshToken.clear();
}

bool TWizardStepDataSourceSettingsInfusionSoftFrame::TakeRedirect(const QString& aURL) {
    // A redirect without a code, such as one that carries an error, is not taken.
    const QString code = QueryParameterValue(aURL, QStringLiteral("code"));
    if (code.isEmpty())
        return false;
    // mDomain is overwritten before the check, so a redirect without a domain leaves it empty and
    // GetReadyToProceed false.
    mDomain = DomainFromInfusionSoftScope(QueryParameterValue(aURL, QStringLiteral("scope")));
    if (mDomain.isEmpty()) {
        // The window stays open: the user may sign in with another account.
        ShowState(QStringLiteral("OAuth scope did not contain a domain"), false);
        return false;
    }
    // The code is kept only once a domain was found.
    mCode = code;
    return true;
}

TVendorHttpRequest TWizardStepDataSourceSettingsInfusionSoftFrame::TokenRequest(const QString& aCode) const {
    TVendorHttpRequest request = TVendorHttpRequest::PostForm(
        QStringLiteral("https://") +
            VendorHost(QStringLiteral("InfusionSoftApi"), QStringLiteral("api.infusionsoft.com")) +
            QStringLiteral("/token"),
        FormEncode({{QStringLiteral("client_id"), ClientId()},
                    {QStringLiteral("client_secret"), ClientSecret()},
                    {QStringLiteral("redirect_uri"), RedirectAddress()},
                    {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), aCode}}));
    return request;
}

bool TWizardStepDataSourceSettingsInfusionSoftFrame::GetReadyToProceed() const {
    // A domain is needed, together with an access token or a refresh token.
    return !mDomain.isEmpty() && (!mAccessToken.isEmpty() || !mRefreshToken.isEmpty());
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsInfusionSoftFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("Domain"), mDomain},
            {QStringLiteral("RefreshToken"), mRefreshToken},
            {QStringLiteral("AccessToken"), mAccessToken}};
}

void TWizardStepDataSourceSettingsInfusionSoftFrame::ApplyReturnedDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // Only the refresh token is taken from what a preview answer brought back.
    ApplyReturnedRefreshToken(aSettings);
}

// Only the first "full|" is removed: "FULL|acme" loses 5 characters at index 0 and gives "acme",
// and a scope without it comes back unchanged.
QString DomainFromInfusionSoftScope(const QString& aScope) {
    QString domain = aScope;
    const qsizetype at = domain.indexOf(QLatin1String("full|"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        domain.remove(at, 5);
    return domain;
}
