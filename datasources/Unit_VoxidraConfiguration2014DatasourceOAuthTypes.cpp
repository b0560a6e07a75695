/*
 * Builds the settings page for each data source type that signs in with OAuth, chosen by its
 * identifier. Each page gets an authorization and a token endpoint whose host a setting can
 * replace. It also gets the registered application's client id and secret from the services'
 * mBuildSecret, a scope string and the relay redirect URL. Most types use the generic OAuth page.
 * The Zoho types and GSuite use their own page classes, and some generic pages get further
 * settings after they are made. An identifier not listed gives no page.
 */
#include "Unit_VoxidraConfiguration2014DatasourceOAuthTypes.h"

#include "Unit_WizardStepDataSourceSettingsGSuiteFrame.h"
#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"
#include "Unit_WizardStepDataSourceSettingsZohoBiginFrame.h"
#include "Unit_WizardStepDataSourceSettingsZohoCRMFrame.h"
#include "Unit_WizardStepDataSourceSettingsZohoRecruitFrame.h"

#include "Unit_DatasourcePageServices.h"

#include "oauth/Unit_OAuthEndpoints.h"

namespace {

// "https://" + the host of a vendor endpoint (a setting, with the vendor's own host by default) + path.
QString Endpoint(const char* aHostName, const char* aDefaultHost, const char* aPath) {
    // The setting name and default host reach VendorHost through fromLatin1, so both must be plain
    // ASCII. The path is appended as written.
    return QStringLiteral("https://") +
           VendorHost(QString::fromLatin1(aHostName), QString::fromLatin1(aDefaultHost)) +
           QString::fromLatin1(aPath);
}

// The registered application's values, read when its page is made.
struct TApplicationValues {
    QString mClientId;
    QString mClientSecret;
};

// The secrets are looked up under "<application>.ClientId" and "<application>.ClientSecret", so
// kZohoApplication gives "Zoho.ClientId". Types that name the same application get the same
// values.
TApplicationValues ApplicationValues(const TDatasourcePageServices& aServices, const char* aApplication) {
    const QString name = QString::fromLatin1(aApplication);
    return {aServices.mBuildSecret(name + QStringLiteral(".ClientId")),
            aServices.mBuildSecret(name + QStringLiteral(".ClientSecret"))};
}

QString ZohoAuthorization() {
    return Endpoint("ZohoAccounts", "accounts.zoho.com", "/oauth/v2/auth");
}

// The Zoho application that Zoho CRM, Zoho EU and Zoho Recruit share; Zoho Bigin signs in with the one
// of Zoho Desk.
constexpr const char* kZohoApplication = "Zoho";
constexpr const char* kZohoDeskApplication = "ZohoDesk";

// TPage must accept these eight constructor arguments. Unlike GenericPage, no token URL is passed,
// and every Zoho page uses the shared authorization endpoint.
template <class TPage>
TWizardStepDataSourceSettingsFrame* ZohoPage(const TDatasourcePageServices& aServices, QWidget* aOwner,
                                             const QString& aIdentifier, const QString& aHeader,
                                             const char* aApplication, const char* aScope) {
    const TApplicationValues values = ApplicationValues(aServices, aApplication);
    return new TPage(aOwner, aIdentifier, aHeader, ZohoAuthorization(), values.mClientId,
                     values.mClientSecret, QString::fromLatin1(aScope), OAuthRelayRedirectUrl());
}

// Returns the concrete OAuth frame type, so that the caller can still call SetDatasourceVersion,
// SetExtraParams or AddStaticDatasourceSetting before the page leaves as its base type.
TWizardStepDataSourceSettingsOAuthFrame* GenericPage(const TDatasourcePageServices& aServices,
                                                     QWidget* aOwner, const QString& aIdentifier,
                                                     const QString& aHeader, const QString& aAuthorizationUrl,
                                                     const QString& aTokenUrl, const char* aApplication,
                                                     const char* aScope) {
    const TApplicationValues values = ApplicationValues(aServices, aApplication);
    return new TWizardStepDataSourceSettingsOAuthFrame(aOwner, aIdentifier, aHeader, aAuthorizationUrl,
                                                       aTokenUrl, values.mClientId, values.mClientSecret,
                                                       QString::fromLatin1(aScope), OAuthRelayRedirectUrl());
}

} // namespace

TWizardStepDataSourceSettingsFrame* CreateOAuthTypeSettingsPage(QWidget* aOwner, const QString& aIdentifier,
                                                                const QString& aHeader,
                                                                const TDatasourcePageServices& aServices) {
    // Identifiers are compared exactly, letter case included. Scope strings go to the pages as
    // written, with different separators per type: "%20", "+", a blank or a comma.
    if (aIdentifier == QLatin1String("hubspot simple")) {
        auto* page = GenericPage(
            aServices, aOwner, aIdentifier, aHeader,
            Endpoint("HubSpotApp", "app.hubspot.com", "/oauth/authorize"),
            Endpoint("HubSpotApi", "api.hubapi.com", "/oauth/v1/token"), "HubSpot",
            "oauth%20crm.objects.owners.read%20crm.objects.orders.read%20crm.objects.leads.read"
            "%20crm.objects.contacts.write%20crm.objects.companies.write%20crm.objects.companies.read"
            "%20crm.lists.read%20crm.objects.deals.read%20crm.objects.contacts.read");
        // Of all the pages made here, only this one gets a datasource version set.
        page->SetDatasourceVersion(3);
        return page;
    }
    // The same host setting serves both endpoints of this type, as it does for the two types below
    // it, so one override moves the authorization and the token endpoint together.
    if (aIdentifier == QLatin1String("Kleos"))
        return GenericPage(
            aServices, aOwner, aIdentifier, aHeader,
            Endpoint("KleosIdentity", "identity.kleos.wolterskluwer.com",
                     "/KLEOSIDENTITYv4/connect/authorize"),
            Endpoint("KleosIdentity", "identity.kleos.wolterskluwer.com", "/KLEOSIDENTITYv4/connect/token"),
            "Kleos", "openid+profile+offline_access+kleosStateful+kleosLegal+kleosLegalApiClient");
    // This type passes an empty scope.
    if (aIdentifier == QLatin1String("Teamleader"))
        return GenericPage(aServices, aOwner, aIdentifier, aHeader,
                           Endpoint("TeamleaderApp", "app.teamleader.eu", "/oauth2/authorize"),
                           Endpoint("TeamleaderApp", "app.teamleader.eu", "/oauth2/access_token"),
                           "Teamleader", "");
    if (aIdentifier == QLatin1String("tribecrm"))
        return GenericPage(aServices, aOwner, aIdentifier, aHeader,
                           Endpoint("TribeCRMAuth", "auth.tribecrm.nl", "/oauth2/auth"),
                           Endpoint("TribeCRMAuth", "auth.tribecrm.nl", "/oauth2/token"), "TribeCRM",
                           "read offline");
    // Authorization goes to the shared Zoho endpoint, while tokens come from a separate endpoint
    // with its own host setting. The page also gets an extra parameter text and a fixed "Domain"
    // setting of ".eu".
    if (aIdentifier == QLatin1String("zohocrm2 simple")) {
        auto* page = GenericPage(aServices, aOwner, aIdentifier, aHeader, ZohoAuthorization(),
                                 Endpoint("ZohoAccountsEU", "accounts.zoho.eu", "/oauth/v2/token"),
                                 kZohoApplication, "ZohoCRM.modules.ALL");
        page->SetExtraParams(QStringLiteral("&access_type=offline"));
        page->AddStaticDatasourceSetting(QStringLiteral("Domain"), QStringLiteral(".eu"));
        return page;
    }
    if (aIdentifier == QLatin1String("zohocrm simple"))
        return ZohoPage<TWizardStepDataSourceSettingsZohoCRMFrame>(aServices, aOwner, aIdentifier, aHeader,
                                                                   kZohoApplication, "ZohoCRM.modules.ALL");
    // Uses the ZohoDesk application's client id and secret, not those of kZohoApplication.
    if (aIdentifier == QLatin1String("ZohoBigin"))
        return ZohoPage<TWizardStepDataSourceSettingsZohoBiginFrame>(
            aServices, aOwner, aIdentifier, aHeader, kZohoDeskApplication,
            "ZohoBigin.users.READ,ZohoBigin.modules.contacts.READ,ZohoBigin.modules.Accounts.READ");
    if (aIdentifier == QLatin1String("ZohoRecruit"))
        return ZohoPage<TWizardStepDataSourceSettingsZohoRecruitFrame>(
            aServices, aOwner, aIdentifier, aHeader, kZohoApplication,
            "ZohoRecruit.modules.READ,ZohoRecruit.modules.call.CREATE,ZohoRecruit.users.READ,"
            "ZohoRecruit.settings.READ,ZohoRecruit.org.READ");
    // Reads its client values under its own "GSuite" application name. Its scope is passed already
    // percent-encoded.
    if (aIdentifier == QLatin1String("GSuite")) {
        const TApplicationValues values = ApplicationValues(aServices, "GSuite");
        return new TWizardStepDataSourceSettingsGSuiteFrame(
            aOwner, aIdentifier, aHeader,
            Endpoint("GoogleAccounts", "accounts.google.com", "/o/oauth2/v2/auth"),
            Endpoint("GoogleOAuthApi", "oauth2.googleapis.com", "/token"), values.mClientId,
            values.mClientSecret,
            QStringLiteral("https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.readonly"),
            OAuthRelayRedirectUrl());
    }
    // Any other identifier, the empty one included, gives nullptr.
    return nullptr;
}
