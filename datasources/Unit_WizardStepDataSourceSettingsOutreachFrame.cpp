/*
 * Builds a browser sign-in for one vendor on top of the shared browser sign-in frame. It supplies
 * the authorization address, recognises the relay redirect, takes the code from it, and builds the
 * token request. TakeTokens lets the base class store the tokens, then reads the account's domain
 * out of the new access token. The page is ready, and its settings are complete, only when the
 * access token, the refresh token and the domain are all non-empty.
 */
#include "Unit_WizardStepDataSourceSettingsOutreachFrame.h"

#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"

namespace {
QString ApiBase() {
    // The host is VendorHost's answer for the OutreachApi key, with the given default host.
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("OutreachApi"), QStringLiteral("api.outreach.io"));
}
} // namespace

TWizardStepDataSourceSettingsOutreachFrame::TWizardStepDataSourceSettingsOutreachFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsBrowserSignInFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                      QStringLiteral("Outreach"), 12, 45) {}

QString TWizardStepDataSourceSettingsOutreachFrame::AuthorizationUrl() {
    // Only the redirect address is percent-encoded; each call makes a new sign-in state through
    // NewSignInState and keeps the whole address in mAuthorizationUrl.
    mAuthorizationUrl = ApiBase() + QStringLiteral("/oauth/authorize?scope=prospects.read&client_id=") +
                        ClientId() + QStringLiteral("&response_type=code") +
                        QStringLiteral("&redirect_uri=") + PercentEncode(OAuthRelayRedirectUrl()) +
                        QStringLiteral("&state=") + NewSignInState();
    return mAuthorizationUrl;
}

bool TWizardStepDataSourceSettingsOutreachFrame::IsRedirect(const QString& aURL) const {
    return IsRedirectAddress(aURL, OAuthRelayRedirectUrl());
}

void TWizardStepDataSourceSettingsOutreachFrame::ClearTokensForSignIn() {
    // Only the refresh token is cleared here.
    mRefreshToken.clear();
}

bool TWizardStepDataSourceSettingsOutreachFrame::TakeRedirect(const QString& aURL) {
    // Takes only the first code parameter; a missing or empty code returns false.
    mCode = QueryParameterValue(aURL, QStringLiteral("code"), TQueryParameterPlace::eFirstOnly);
    return !mCode.isEmpty();
}

TVendorHttpRequest TWizardStepDataSourceSettingsOutreachFrame::TokenRequest(const QString& aCode) const {
    // The redirect_uri must equal the one sent in the authorization address; FormEncode builds the
    // form body from the pairs.
    return TVendorHttpRequest::PostForm(
        ApiBase() + QStringLiteral("/oauth/token"),
        FormEncode({{QStringLiteral("client_id"), ClientId()},
                    {QStringLiteral("client_secret"), ClientSecret()},
                    {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()},
                    {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), aCode}}));
}

void TWizardStepDataSourceSettingsOutreachFrame::TakeTokens(const TVendorHttpResponse& aResponse) {
    // The base class stores the tokens first, so the domain is read from the new access token and
    // not a previous one.
    TWizardStepDataSourceSettingsBrowserSignInFrame::TakeTokens(aResponse);
    mDomain = DomainFromOutreachAccessToken(mAccessToken);
}

void TWizardStepDataSourceSettingsOutreachFrame::ShowSignInResult() {
    // Missing tokens are reported before a missing domain; success needs all three values.
    if (mAccessToken.isEmpty() || mRefreshToken.isEmpty())
        ShowUnableToConnect();
    else if (mDomain.isEmpty())
        ShowSignInResultText(Translate(QStringLiteral("Unable to connect. Unable to retrieve domain")));
    else
        // Outreach keeps its access token with the integration.
        ShowSignInSuccess(false);
}

bool TWizardStepDataSourceSettingsOutreachFrame::GetReadyToProceed() const {
    return !mAccessToken.isEmpty() && !mRefreshToken.isEmpty() && !mDomain.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsOutreachFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken},
            {QStringLiteral("Domain"), mDomain}};
}

QString DomainFromOutreachAccessToken(const QString& aAccessToken) {
    const QByteArray token = aAccessToken.toLatin1();
    // A JWT has exactly three dot-separated parts; any other count sends the whole token to the
    // Base64 branch below.
    const QList<QByteArray> parts = token.split('.');
    QByteArray decoded = parts.size() == 3 ? QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)
                                           : QByteArray::fromBase64(token);
    // Read as a zero-terminated text, as the Windows version did.
    if (const qsizetype zero = decoded.indexOf('\0'); zero >= 0)
        decoded.truncate(zero);
    // The marker is the key "bento" with its opening quote, nine bytes in all.
    static const QByteArray cMarker = QByteArrayLiteral("\"bento\":\"");
    const qsizetype at = decoded.indexOf(cMarker);
    if (at < 0)
        return QString();
    // Example: decoded {"bento":"na1"} gives at 1, start 10, the closing quote at 13, and "na1";
    // with no closing quote, the rest of the text is returned.
    const qsizetype start = at + cMarker.size();
    const qsizetype end = decoded.indexOf('"', start);
    return QString::fromLatin1(decoded.mid(start, end < 0 ? -1 : end - start));
}
