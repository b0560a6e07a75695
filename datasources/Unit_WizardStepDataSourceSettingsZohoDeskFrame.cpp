/*
 * Runs the Zoho Desk sign-in in the program's browser, and the user picks the region (.com or .eu)
 * from a list first. AccountsBase reads that choice each time it is called, so the authorization
 * address and the token request both go to the region selected at that moment. Changing the region
 * drops any tokens already held, so tokens are never saved under a region that did not issue them.
 * The redirect is matched against the relay address, and its first code parameter is exchanged for
 * tokens. The page is ready once either token is present, and the combo's text is saved as Domain.
 */
#include "Unit_WizardStepDataSourceSettingsZohoDeskFrame.h"

#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"
#include "oauth/Unit_OAuthEndpoints.h"

#include <QComboBox>
#include <QLabel>

TWizardStepDataSourceSettingsZohoDeskFrame::TWizardStepDataSourceSettingsZohoDeskFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsBrowserSignInFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                      QStringLiteral("ZohoDesk"), 12, 86) {
    Label_Domain = new QLabel(QStringLiteral("Domain"), this);
    Label_Domain->setObjectName(QStringLiteral("Label_Domain"));
    Label_Domain->move(12, 57);
    ComboBox_Domain = new QComboBox(this);
    ComboBox_Domain->setObjectName(QStringLiteral("ComboBox_Domain"));
    ComboBox_Domain->setGeometry(80, 54, 60, 23);
    ComboBox_Domain->addItems({QStringLiteral(".com"), QStringLiteral(".eu")});
    ComboBox_Domain->setCurrentIndex(0);
    // Connected only after the items are added and index 0 is chosen, so building the list never
    // reaches ComboBox_DomainChange.
    connect(ComboBox_Domain, &QComboBox::currentIndexChanged, this, [this] { ComboBox_DomainChange(); });
}

void TWizardStepDataSourceSettingsZohoDeskFrame::ComboBox_DomainChange() {
    // Tokens belong to the region they were signed in at: with another region chosen they would be
    // stored under a domain that does not know them.
    if (mAccessToken.isEmpty() && mRefreshToken.isEmpty())
        return;
    // Both tokens are cleared. StateChanged runs only when there was something to drop.
    mAccessToken.clear();
    mRefreshToken.clear();
    StateChanged();
}

QString TWizardStepDataSourceSettingsZohoDeskFrame::SelectedDomain() const {
    // Index 1 gives ".eu". Any other index, including -1, gives ".com".
    return ComboBox_Domain->currentIndex() == 1 ? QStringLiteral(".eu") : QStringLiteral(".com");
}

QString TWizardStepDataSourceSettingsZohoDeskFrame::AccountsBase() const {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("ZohoAccountsStem"), QStringLiteral("accounts.zoho")) + SelectedDomain();
}

QString TWizardStepDataSourceSettingsZohoDeskFrame::AuthorizationUrl() {
    // Rebuilt on every call, with a fresh state from NewSignInState. The relay address is
    // percent-encoded here because it sits in the query string.
    mAuthorizationUrl = AccountsBase() + QStringLiteral("/oauth/v2/auth?client_id=") + ClientId() +
                        QStringLiteral("&redirect_uri=") + PercentEncode(OAuthRelayRedirectUrl()) +
                        QStringLiteral("&scope=ZohoSupport.basic.READ%2cZohoSupport.contacts.READ") +
                        QStringLiteral("&response_type=code&access_type=offline") +
                        QStringLiteral("&state=") + NewSignInState();
    return mAuthorizationUrl;
}

bool TWizardStepDataSourceSettingsZohoDeskFrame::IsRedirect(const QString& aURL) const {
    return IsRedirectAddress(aURL, OAuthRelayRedirectUrl());
}

void TWizardStepDataSourceSettingsZohoDeskFrame::ClearTokensForSignIn() {
    mAccessToken.clear();
    mRefreshToken.clear();
}

bool TWizardStepDataSourceSettingsZohoDeskFrame::TakeRedirect(const QString& aURL) {
    // Only the first code parameter counts. With no code, or an empty one, the redirect is not
    // taken.
    mCode = QueryParameterValue(aURL, QStringLiteral("code"), TQueryParameterPlace::eFirstOnly);
    return !mCode.isEmpty();
}

// This uses the same relay redirect_uri as AuthorizationUrl, unencoded here because FormEncode
// encodes it. The host comes from the region selected at exchange time.
TVendorHttpRequest TWizardStepDataSourceSettingsZohoDeskFrame::TokenRequest(const QString& aCode) const {
    // Each value is form-encoded once; a code of letters, digits and dots goes as it came.
    TVendorHttpRequest request = TVendorHttpRequest::PostForm(
        AccountsBase() + QStringLiteral("/oauth/v2/token"),
        FormEncode({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), aCode},
                    {QStringLiteral("client_id"), ClientId()},
                    {QStringLiteral("client_secret"), ClientSecret()},
                    {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()}}));
    request.mAccept = "application/json";
    return request;
}

bool TWizardStepDataSourceSettingsZohoDeskFrame::GetReadyToProceed() const {
    // Either token alone is enough to proceed.
    return !mAccessToken.isEmpty() || !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsZohoDeskFrame::GetDatasourceSettings() const {
    // The combo's text, ".com" or ".eu", matches what SelectedDomain returns for the two items.
    return {{QStringLiteral("Domain"), ComboBox_Domain->currentText()},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsZohoDeskFrame::ApplyReturnedDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // Only the refresh token handling runs here. This method reads no other returned value.
    ApplyReturnedRefreshToken(aSettings);
}
