/*
 * Handles the Zoho OAuth sign-in when the region is learned from the redirect. The base frame
 * receives an empty token URL, and TokenUrl builds it instead from the redirect's accounts-server
 * parameter. That parameter is reduced to a known region suffix, which is kept in mDomain and
 * saved as the Domain setting next to the tokens.
 */
#include "Unit_WizardStepDataSourceSettingsZohoCRMFrame.h"

#include "https/Unit_UrlEncoding.h"
#include "oauth/Unit_OAuthEndpoints.h"

TWizardStepDataSourceSettingsZohoCRMFrame::TWizardStepDataSourceSettingsZohoCRMFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const QString& aAuthorizationUrl, const QString& aClientId, const QString& aClientSecret,
    const QString& aScope, const QString& aRedirectUrl)
    : TWizardStepDataSourceSettingsOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                              aAuthorizationUrl, QString(), aClientId, aClientSecret, aScope,
                                              aRedirectUrl) {
    SetExtraParams(QStringLiteral("&access_type=offline"));
}

QString TWizardStepDataSourceSettingsZohoCRMFrame::RegionSuffix(const QString& aAccountsServer) {
    for (const char* suffix : {".com.au", ".eu", ".in", ".com.cn", ".jp"})
        if (aAccountsServer.endsWith(QLatin1String(suffix)))
            return QString::fromLatin1(suffix);
    return QStringLiteral(".com");
}

QString TWizardStepDataSourceSettingsZohoCRMFrame::TokenUrl(const QString& aResponseUrl) {
    // Replacing "&amp;" after decoding means a parameter behind an HTML-escaped separator is still
    // found.
    const QString address = PercentDecode(aResponseUrl).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // The region stays set when the exchange fails.
    mDomain = RegionSuffix(ExtractUrlQueryParameter(address, QStringLiteral("accounts-server")));
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("ZohoAccountsStem"), QStringLiteral("accounts.zoho")) + mDomain +
           QStringLiteral("/oauth/v2/token");
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsZohoCRMFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken},
            {QStringLiteral("Domain"), mDomain}};
}
