/*
 * Four settings pages on the shared vendor OAuth frame, each driven by a client id and secret that
 * the user types in. Two pages add fields: one a region choice, the other an instance address and
 * a table name. Each page builds its authorization address from the typed client id and the state
 * the base frame passes in, and builds a form token request for the code it receives. Connect is
 * enabled only when the page's fields are filled. A page is ready to proceed when those fields are
 * filled and a refresh token is held. Settings are saved and restored under fixed keys, and free
 * helper functions normalise and check a typed instance address.
 */
#include "Unit_WizardStepDataSourceSettingsOwnClientOAuthFrames.h"

#include "Unit_VendorTokenRequest.h"

#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Space-separated scope list, turned into %20-separated form when the authorization address is
// built.
const QString kAdsolutScope = QStringLiteral(
    "IDLang WK.GraphAPI.User openid offline_access WK.BE.Documents WK.BE.Administrations WK.BE.ERP "
    "WK.BE.ERP.Base WK.BE.ERP.Base.Read WK.BE.ERP.Read WK.BE.ERP.Webshop WK.BE.ERP.Customer WK.BE.ERP.Beta "
    "profile");

QString AdsolutLogin() {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("AdsolutLogin"), QStringLiteral("login.wolterskluwer.eu"));
}

// The suffix appended to a bare instance name; VendorHost may supply another value for the key.
QString ServiceNowSuffix() {
    return VendorHost(QStringLiteral("ServiceNowInstanceSuffix"), QStringLiteral(".service-now.com"));
}

// One selectable region: display name, the code saved in the settings, the VendorHost key and the
// default host.
struct TClioRegion {
    const char* mName;
    const char* mCode;
    const char* mHostSetting;
    const char* mHost;
};
// The order here is the combo box index, used by RegionAddress, GetDatasourceSettings and
// SetDatasourceSettings alike.
const TClioRegion kClioRegions[] = {
    {"United States", "US", "ClioUS", "app.clio.com"},
    {"Europe", "EU", "ClioEU", "eu.app.clio.com"},
    {"Canada", "CA", "ClioCA", "ca.app.clio.com"},
    {"Australia", "AU", "ClioAU", "au.app.clio.com"},
};

QString ClioRegionAddress(const TClioRegion& aRegion) {
    return QStringLiteral("https://") +
           VendorHost(QString::fromLatin1(aRegion.mHostSetting), QString::fromLatin1(aRegion.mHost));
}

// A client id typed by the user goes into the sign-in address encoded, so that a blank or an "&" in
// it cannot add parameters there; the ids vendors issue read the same either way.
QString Enc(const QString& aValue) {
    return PercentEncode(aValue);
}

} // namespace

// --- Adsolut ------------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsAdsolutFrame::TWizardStepDataSourceSettingsAdsolutFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    {QPoint(12, 115), 160, 160, QString()}) {
    // Row 0; AddSettingEdit also fills Label_ClientId through the pointer passed in. The third
    // argument matches the key used by the settings methods.
    Edit_ClientId =
        AddSettingEdit(0, QStringLiteral("ClientId"), QStringLiteral("ClientId"), &Label_ClientId);
    Label_ClientId->setText(QStringLiteral("Client ID"));
    Edit_ClientSecret = AddSettingEdit(1, QStringLiteral("ClientSecret"), QStringLiteral("ClientSecret"),
                                       &Label_ClientSecret, eSettingMasked);
    Label_ClientSecret->setText(QStringLiteral("Client secret"));
    // Stays disabled until SettingEditChanged sees both fields filled.
    Button_Connect->setEnabled(false);
}

void TWizardStepDataSourceSettingsAdsolutFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsVendorOAuthFrame::ApplyStaticLanguage();
    Label_ClientId->setText(Translate(QStringLiteral("Client ID")));
    Label_ClientSecret->setText(Translate(QStringLiteral("Client secret")));
}

void TWizardStepDataSourceSettingsAdsolutFrame::SettingEditChanged() {
    Button_Connect->setEnabled(AllFilled({Edit_ClientId, Edit_ClientSecret}));
    StateChanged();
}

QString TWizardStepDataSourceSettingsAdsolutFrame::AuthorizationAddress(const QString& aState) {
    return AdsolutLogin() + QStringLiteral("/auth/core/connect/authorize?response_type=code&client_id=") +
           Enc(Edit_ClientId->text()) + QStringLiteral("&scope=") +
           QString(kAdsolutScope).replace(u' ', QStringLiteral("%20")) + QStringLiteral("&redirect_uri=") +
           OAuthRelayRedirectUrl() + QStringLiteral("&state=") + aState;
}

std::optional<TVendorHttpRequest>
TWizardStepDataSourceSettingsAdsolutFrame::TokenRequest(const QString& aCode,
                                                        const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    TVendorHttpRequest request =
        TokenForm(AdsolutLogin() + QStringLiteral("/auth/core/connect/token"),
                  {{QStringLiteral("client_id"), Edit_ClientId->text()},
                   {QStringLiteral("client_secret"), Edit_ClientSecret->text()},
                   {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                   {QStringLiteral("code"), aCode},
                   {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()}});
    SetClientBasicAuth(request, Edit_ClientId->text(), Edit_ClientSecret->text());
    return request;
}

bool TWizardStepDataSourceSettingsAdsolutFrame::GetReadyToProceed() const {
    // Filled fields alone are not enough; the page needs a refresh token from a finished sign-in.
    return AllFilled({Edit_ClientId, Edit_ClientSecret}) && !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsAdsolutFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("ClientId"), Edit_ClientId->text()},
            {QStringLiteral("ClientSecret"), Edit_ClientSecret->text()},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsAdsolutFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // Only the client id and secret are restored here; the tokens are not read back.
    Edit_ClientId->setText(SettingText(aSettings, QStringLiteral("ClientId")));
    Edit_ClientSecret->setText(SettingText(aSettings, QStringLiteral("ClientSecret")));
    StateChanged();
}

// --- HelpScout ----------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsHelpScoutFrame::TWizardStepDataSourceSettingsHelpScoutFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    {QPoint(12, 115), 160, 160, QString()}) {
    // Row 0, saved under AppID; the caption is replaced with App ID by ApplyStaticLanguage.
    Edit_AppId = AddSettingEdit(0, QStringLiteral("AppId"), QStringLiteral("AppID"), &Label_AppId);
    Label_AppId->setText(QStringLiteral("Client ID"));
    Edit_AppSecret = AddSettingEdit(1, QStringLiteral("AppSecret"), QStringLiteral("AppSecret"),
                                    &Label_AppSecret, eSettingMasked);
    Label_AppSecret->setText(QStringLiteral("Client secret"));
    Button_Connect->setEnabled(false);
}

void TWizardStepDataSourceSettingsHelpScoutFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsVendorOAuthFrame::ApplyStaticLanguage();
    Label_AppId->setText(Translate(QStringLiteral("App ID")));
    Label_AppSecret->setText(Translate(QStringLiteral("App secret")));
}

void TWizardStepDataSourceSettingsHelpScoutFrame::SettingEditChanged() {
    Button_Connect->setEnabled(AllFilled({Edit_AppId, Edit_AppSecret}));
    StateChanged();
}

QString TWizardStepDataSourceSettingsHelpScoutFrame::AuthorizationAddress(const QString& aState) {
    // Unlike the other pages, this address carries no redirect_uri or response_type, and the token
    // request below sends no redirect_uri.
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("HelpScoutSecure"), QStringLiteral("secure.helpscout.net")) +
           QStringLiteral("/authentication/authorizeClientApplication?client_id=") + Enc(Edit_AppId->text()) +
           QStringLiteral("&state=") + aState;
}

std::optional<TVendorHttpRequest> TWizardStepDataSourceSettingsHelpScoutFrame::TokenRequest(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    return TokenForm(QStringLiteral("https://") +
                         VendorHost(QStringLiteral("HelpScoutApi"), QStringLiteral("api.helpscout.net")) +
                         QStringLiteral("/v2/oauth2/token"),
                     {{QStringLiteral("client_id"), Edit_AppId->text()},
                      {QStringLiteral("client_secret"), Edit_AppSecret->text()},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), aCode}});
}

bool TWizardStepDataSourceSettingsHelpScoutFrame::GetReadyToProceed() const {
    return AllFilled({Edit_AppId, Edit_AppSecret}) && !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsHelpScoutFrame::GetDatasourceSettings() const {
    // The keys match those read back in SetDatasourceSettings.
    return {{QStringLiteral("AppID"), Edit_AppId->text()},
            {QStringLiteral("AppSecret"), Edit_AppSecret->text()},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsHelpScoutFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    Edit_AppId->setText(SettingText(aSettings, QStringLiteral("AppID")));
    Edit_AppSecret->setText(SettingText(aSettings, QStringLiteral("AppSecret")));
    StateChanged();
}

// --- Clio ---------------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsClioFrame::TWizardStepDataSourceSettingsClioFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    {QPoint(12, 142), 180, 180, QString()}) {
    // The region choice takes row 0, so the client id and secret take rows 1 and 2.
    ComboBox_Domain = AddSettingChoice(0, QStringLiteral("Domain"), &Label_Domain);
    for (const TClioRegion& region : kClioRegions)
        ComboBox_Domain->addItem(QString::fromLatin1(region.mName) + QStringLiteral(" (") +
                                 ClioRegionAddress(region) + QLatin1Char(')'));
    // The first region is the default until SetDatasourceSettings picks another.
    ComboBox_Domain->setCurrentIndex(0);
    Edit_ClientId =
        AddSettingEdit(1, QStringLiteral("ClientId"), QStringLiteral("ClientID"), &Label_ClientId);
    Label_ClientId->setText(QStringLiteral("Client ID"));
    Edit_ClientSecret = AddSettingEdit(2, QStringLiteral("ClientSecret"), QStringLiteral("ClientSecret"),
                                       &Label_ClientSecret, eSettingMasked);
    Label_ClientSecret->setText(QStringLiteral("Client secret"));
}

void TWizardStepDataSourceSettingsClioFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsVendorOAuthFrame::ApplyStaticLanguage();
    Label_Domain->setText(Translate(QStringLiteral("Domain")));
    Label_ClientId->setText(Translate(QStringLiteral("Client ID")));
    Label_ClientSecret->setText(Translate(QStringLiteral("Client secret")));
}

void TWizardStepDataSourceSettingsClioFrame::SettingEditChanged() {
    Button_Connect->setEnabled(AllFilled({Edit_ClientId, Edit_ClientSecret}));
    // Emptying the secret after a sign-in must take Next away as well.
    StateChanged();
}

// An index of -1 (an empty combo box) or one past the table gives an empty address.
QString TWizardStepDataSourceSettingsClioFrame::RegionAddress() const {
    const int index = ComboBox_Domain->currentIndex();
    return index >= 0 && index < static_cast<int>(std::size(kClioRegions))
               ? ClioRegionAddress(kClioRegions[index])
               : QString();
}

QString TWizardStepDataSourceSettingsClioFrame::AuthorizationAddress(const QString& aState) {
    // The region's address is the base for both the authorization and the token address, so both
    // go to the same region.
    return RegionAddress() + QStringLiteral("/oauth/authorize?response_type=code&client_id=") +
           Enc(Edit_ClientId->text()) + QStringLiteral("&redirect_uri=") + OAuthRelayRedirectUrl() +
           QStringLiteral("&state=") + aState;
}

std::optional<TVendorHttpRequest>
TWizardStepDataSourceSettingsClioFrame::TokenRequest(const QString& aCode,
                                                     const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    // Each value is form-encoded: a secret with "&" or "+" in it would otherwise break the body.
    return TokenForm(RegionAddress() + QStringLiteral("/oauth/token"),
                     {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("client_id"), Edit_ClientId->text()},
                      {QStringLiteral("client_secret"), Edit_ClientSecret->text()},
                      {QStringLiteral("code"), aCode},
                      {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()}});
}

bool TWizardStepDataSourceSettingsClioFrame::ReadTokenAnswer(const TVendorHttpResponse& aResponse) {
    // When ReadVendorTokens fails, nothing is stored and false is returned.
    TVendorTokens tokens;
    if (!ReadVendorTokens(aResponse, tokens))
        return false;
    // Only the refresh token is kept; GetDatasourceSettings saves no access token for this page.
    mRefreshToken = tokens.mRefreshToken;
    return true;
}

QString TWizardStepDataSourceSettingsClioFrame::TokenFailureText() const {
    return QStringLiteral("Unable to use authorization code to retrieve tokens");
}

bool TWizardStepDataSourceSettingsClioFrame::GetReadyToProceed() const {
    return AllFilled({Edit_ClientId, Edit_ClientSecret}) && !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsClioFrame::GetDatasourceSettings() const {
    const int index = ComboBox_Domain->currentIndex();
    // The saved value is the region code, such as "EU", not its address.
    const QString region = index >= 0 && index < static_cast<int>(std::size(kClioRegions))
                               ? QString::fromLatin1(kClioRegions[index].mCode)
                               : QString();
    return {{QStringLiteral("Domain"), region},
            {QStringLiteral("ClientID"), Edit_ClientId->text()},
            {QStringLiteral("ClientSecret"), Edit_ClientSecret->text()},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsClioFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    const QString region = SettingText(aSettings, QStringLiteral("Domain"));
    // Example: "CA" selects index 2, while an empty or unknown code keeps the first region.
    int index = 0;
    for (int i = 0; i < static_cast<int>(std::size(kClioRegions)); ++i)
        if (region == QLatin1String(kClioRegions[i].mCode))
            index = i;
    ComboBox_Domain->setCurrentIndex(index);
    Edit_ClientId->setText(SettingText(aSettings, QStringLiteral("ClientID")));
    Edit_ClientSecret->setText(SettingText(aSettings, QStringLiteral("ClientSecret")));
    // Called rather than StateChanged alone, so the Connect button also follows the restored
    // fields.
    SettingEditChanged();
}

// --- ServiceNow ---------------------------------------------------------------------------------------

QString ServiceNowInstanceUrl(const QString& aTyped) {
    QString url = aTyped.toLower().trimmed();
    if (url.isEmpty())
        return url;
    if (url.startsWith(QLatin1String("http://")))
        url.replace(0, 7, QStringLiteral("https://"));
    if (!url.startsWith(QLatin1String("https://")))
        url.prepend(QStringLiteral("https://"));
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    const QString suffix = ServiceNowSuffix();
    // The suffix is appended to any host that does not already end with it.
    if (!url.endsWith(suffix))
        url += suffix;
    return url;
}

bool IsServiceNowInstanceUrl(const QString& aUrl) {
    static const QRegularExpression cPlain(QStringLiteral("^https://[a-z0-9-]+(\\.[a-z0-9-]+)+$"));
    return cPlain.match(aUrl).hasMatch();
}

TWizardStepDataSourceSettingsServiceNowFrame::TWizardStepDataSourceSettingsServiceNowFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(
          aOwner, aDatasourceIdentifier, aDatasourceHeader,
          {QPoint(12, 162), 200, 200, QStringLiteral("ServiceNow")}) {
    // Rows 0 to 3 hold the instance address, the table name, the client id and the secret.
    Edit_Domain = AddSettingEdit(0, QStringLiteral("Domain"), QStringLiteral("Domain"), &Label_Domain);
    // An example, not a value: it must not count as input.
    Edit_Domain->setPlaceholderText(QStringLiteral("https://*****") + ServiceNowSuffix());
    Edit_TableName =
        AddSettingEdit(1, QStringLiteral("TableName"), QStringLiteral("TableName"), &Label_TableName);
    Label_TableName->setText(QStringLiteral("Table name"));
    Edit_ClientId =
        AddSettingEdit(2, QStringLiteral("ClientId"), QStringLiteral("ClientID"), &Label_ClientId);
    Label_ClientId->setText(QStringLiteral("Client ID"));
    Edit_ClientSecret = AddSettingEdit(3, QStringLiteral("ClientSecret"), QStringLiteral("ClientSecret"),
                                       &Label_ClientSecret, eSettingMasked);
    Label_ClientSecret->setText(QStringLiteral("Client secret"));
    // Enabled only by SettingEditChanged once the address checks out and the other three fields
    // are filled.
    Button_Connect->setEnabled(false);
}

void TWizardStepDataSourceSettingsServiceNowFrame::ApplyStaticLanguage() {
    // The client labels keep their English captions, as in the Windows version.
    TWizardStepDataSourceSettingsVendorOAuthFrame::ApplyStaticLanguage();
    Label_Domain->setText(Translate(QStringLiteral("Domain")));
    Label_TableName->setText(Translate(QStringLiteral("Table name")));
}

void TWizardStepDataSourceSettingsServiceNowFrame::SettingEditChanged() {
    // The address counts as filled only when its normalised form passes IsServiceNowInstanceUrl;
    // the other fields count when their trimmed text is non-blank.
    bool filled = IsServiceNowInstanceUrl(ServiceNowInstanceUrl(Edit_Domain->text()));
    for (const QLineEdit* edit : {Edit_TableName, Edit_ClientId, Edit_ClientSecret})
        filled = filled && !edit->text().trimmed().isEmpty();
    Button_Connect->setEnabled(filled);
    StateChanged();
}

QString TWizardStepDataSourceSettingsServiceNowFrame::AuthorizationAddress(const QString& aState) {
    // The address is normalised on each use; an instance that fails the check yields an empty
    // authorization address.
    const QString instance = ServiceNowInstanceUrl(Edit_Domain->text());
    if (!IsServiceNowInstanceUrl(instance))
        return QString();
    return instance + QStringLiteral("/oauth_auth.do?client_id=") + Enc(Edit_ClientId->text()) +
           QStringLiteral("&redirect_uri=") + OAuthRelayRedirectUrl() + QStringLiteral("&state=") + aState +
           QStringLiteral("&response_type=code");
}

std::optional<TVendorHttpRequest> TWizardStepDataSourceSettingsServiceNowFrame::TokenRequest(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    // Uses the same normalised instance address as the authorization address.
    return TokenForm(ServiceNowInstanceUrl(Edit_Domain->text()) + QStringLiteral("/oauth_token.do"),
                     {{QStringLiteral("client_id"), Edit_ClientId->text()},
                      {QStringLiteral("client_secret"), Edit_ClientSecret->text()},
                      {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), aCode}});
}

bool TWizardStepDataSourceSettingsServiceNowFrame::GetReadyToProceed() const {
    return AllFilled({Edit_Domain, Edit_TableName, Edit_ClientId, Edit_ClientSecret}) &&
           !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsServiceNowFrame::GetDatasourceSettings() const {
    // The address is saved as typed; normalisation happens again wherever it is used.
    return {{QStringLiteral("Domain"), Edit_Domain->text()},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken},
            {QStringLiteral("TableName"), Edit_TableName->text()},
            {QStringLiteral("ClientID"), Edit_ClientId->text()},
            {QStringLiteral("ClientSecret"), Edit_ClientSecret->text()}};
}

void TWizardStepDataSourceSettingsServiceNowFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    Edit_Domain->setText(SettingText(aSettings, QStringLiteral("Domain")));
    Edit_TableName->setText(SettingText(aSettings, QStringLiteral("TableName")));
    Edit_ClientId->setText(SettingText(aSettings, QStringLiteral("ClientID")));
    Edit_ClientSecret->setText(SettingText(aSettings, QStringLiteral("ClientSecret")));
    StateChanged();
}
