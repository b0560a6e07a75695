/*
 * Implements five OAuth settings pages on a shared vendor OAuth base: Intercom, Moneybird, MYOB,
 * QuickBooks and Smokeball. Each page supplies an authorize address, which is empty when the build
 * lacks the client id, and a token request for the code the relay brings back, while the base runs
 * the waiting and the exchange. Pages add their own inputs: Intercom's server list fetched from
 * the service, MYOB's and Smokeball's region, QuickBooks' sandbox box and Smokeball's host.
 * GetReadyToProceed and GetDatasourceSettings then decide readiness and what is stored, while
 * SetDatasourceSettings restores at most the region and host fields.
 */
#include "Unit_WizardStepDataSourceSettingsServiceClientOAuthFrames.h"

#include "Unit_VendorTokenRequest.h"

#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The info request name for Intercom's server list; it is also compared with WaitingForInfo to
// know which answer arrived.
const QString kServers = QStringLiteral("Servers");

// The web domain serves the sign-in page and the API domain below serves the token endpoint, so
// each can be set on its own.
QString IntercomWebDomain() {
    return VendorHost(QStringLiteral("IntercomWebDomain"), QStringLiteral("intercom.com"));
}
QString IntercomApiDomain() {
    return VendorHost(QStringLiteral("IntercomApiDomain"), QStringLiteral("intercom.io"));
}
QString MoneybirdAddress() {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("Moneybird"), QStringLiteral("moneybird.com"));
}
QString MyobAddress() {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("MyobSecure"), QStringLiteral("secure.myob.com"));
}

// The build value's name of the QuickBooks application (its sandbox's or the production one's).
QString QuickbooksSecretName(bool aSandbox, const char* aWhat) {
    // E.g. true with ClientId gives QuickBooksSandbox.ClientId, and false gives
    // QuickBooks.ClientId.
    return (aSandbox ? QStringLiteral("QuickBooksSandbox.") : QStringLiteral("QuickBooks.")) +
           QString::fromLatin1(aWhat);
}

// Per region: the combo text, the suffix appended to the auth host, and the code stored as Region.
struct TSmokeballRegion {
    const char* mName;
    const char* mSuffix;
    const char* mCode;
};
const TSmokeballRegion kSmokeballRegions[] = {
    {"Australia", ".au", "AU"},
    {"United Kingdom", ".uk", "UK"},
    {"United States", "", "US"},
};
// Index 0 is Australia and 1 the United Kingdom; every other value, -1 and 2 included, maps to the
// United States and its empty host suffix.
const TSmokeballRegion& SmokeballRegion(int aIndex) {
    // No selection counts as the United States.
    return aIndex >= 0 && aIndex < 2 ? kSmokeballRegions[aIndex] : kSmokeballRegions[2];
}

} // namespace

QString MyobBusinessId(const QString& aResponseUrl) {
    const QString url = QString(aResponseUrl).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    if (query < 0)
        return QString();
    for (const QString& item : url.mid(query + 1).split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // The key is matched case-insensitively and the first match wins; items without = are
        // skipped and the value is returned undecoded.
        if (equals >= 0 && item.left(equals).compare(QLatin1String("businessId"), Qt::CaseInsensitive) == 0)
            return item.mid(equals + 1);
    }
    return QString();
}

QString QuickbooksCompanyId(const QString& aResponseUrl) {
    // The whole URL is percent-decoded first and &amp; undone next, so an escaped separator still
    // splits the query before realmId is read.
    return ExtractUrlQueryParameter(
        PercentDecode(aResponseUrl).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
        QStringLiteral("realmId"));
}

bool IsIntercomPrefix(const QString& aPrefix) {
    // Accepts zero or more lowercase labels each ending in a dot: eu. and a.b. pass, eu without
    // the dot or EU. fail, and an empty prefix passes.
    static const QRegularExpression cLabels(QStringLiteral("^([a-z0-9-]+\\.)*$"));
    return cLabels.match(aPrefix).hasMatch();
}

// --- Intercom -----------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsIntercomFrame::TWizardStepDataSourceSettingsIntercomFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    {QPoint(12, 85), 131, 131, QString()}) {
    // Filled by ReadServers once the server list arrives.
    ComboBox_Server = AddSettingChoice(0, QStringLiteral("Server"), &Label_Server);
}

void TWizardStepDataSourceSettingsIntercomFrame::Initialize() {
    TWizardStepDataSourceSettingsVendorOAuthFrame::Initialize();
    // The server list is asked for as soon as the page initializes; Connect does nothing until it
    // has arrived.
    RequestDatasourceInfo(kServers);
}

void TWizardStepDataSourceSettingsIntercomFrame::InitializeFocus() {
    TWizardStepDataSourceSettingsVendorOAuthFrame::InitializeFocus();
    // Without servers Connect can do nothing: a list that did not come is asked for again when the
    // user comes back to the page. A list there is stays, so that a sign-in still waiting for its
    // code keeps the server it was started for.
    if (mServers.empty() && State() == eDataSourceSettingsFrameStateIdle)
        RequestDatasourceInfo(kServers);
}

void TWizardStepDataSourceSettingsIntercomFrame::DatasourceRequestInfoResponse(
    const QString& aFailReason, const TJsonValue* aInfoResult) {
    // Checked before the base call so the servers are read only from the answer to this request.
    if (WaitingForInfo() == kServers)
        ReadServers(aInfoResult);
    TWizardStepDataSourceSettingsVendorOAuthFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}

void TWizardStepDataSourceSettingsIntercomFrame::ReadServers(const TJsonValue* aInfoResult) {
    // A new answer replaces any earlier list and forgets the prefix chosen for a previous sign-in.
    mServers.clear();
    mBaseUrlPrefix.clear();
    // A missing, non-object or non-array answer leaves the list empty, and Connect then does
    // nothing.
    const TJsonValue* result =
        aInfoResult && aInfoResult->isObject() ? aInfoResult->member(u"Result") : nullptr;
    if (result && result->isArray())
        for (const TJsonValue& element : result->items()) {
            TIntercomServerRecord server{ReadJsonString(element, u"Country"),
                                         ReadJsonString(element, u"BaseUrlPrefix")};
            // The prefix becomes part of the host that receives the code and the client secret.
            if (IsIntercomPrefix(server.BaseUrlPrefix))
                mServers.push_back(std::move(server));
        }
    ComboBox_Server->clear();
    // Items keep mServers' order, so a combo index is also an index into mServers; a Country X
    // with prefix eu. shows as X (eu.).
    for (const TIntercomServerRecord& server : mServers)
        ComboBox_Server->addItem(server.Country + QStringLiteral(" (") + server.BaseUrlPrefix +
                                 QLatin1Char(')'));
    // Makes sure a server is selected whenever the list has any.
    if (ComboBox_Server->count() > 0 && ComboBox_Server->currentIndex() < 0)
        ComboBox_Server->setCurrentIndex(0);
}

void TWizardStepDataSourceSettingsIntercomFrame::Button_ConnectClick() {
    // Cleared first so readiness drops even when no server is selected and no sign-in starts.
    mAccessToken.clear();
    const int index = ComboBox_Server->currentIndex();
    // The prefix is copied at Connect, so TokenRequest uses the server the sign-in began with even
    // if the combo changes while the code is awaited.
    if (index >= 0 && static_cast<size_t>(index) < mServers.size()) {
        mBaseUrlPrefix = mServers[static_cast<size_t>(index)].BaseUrlPrefix;
        const QString address = AuthorizationAddress(NewSignInState());
        // An empty address means the build lacks the client id, and no waiting starts.
        if (!address.isEmpty())
            StartWaiting(address);
    }
    StateChanged();
}

QString TWizardStepDataSourceSettingsIntercomFrame::AuthorizationAddress(const QString& aState) {
    const QString clientId = BuildSecret(QStringLiteral("Intercom.ClientId"));
    if (!Configured(clientId))
        return QString();
    return QStringLiteral("https://app.") + mBaseUrlPrefix + IntercomWebDomain() +
           QStringLiteral("/oauth?client_id=") + PercentEncode(clientId) + QStringLiteral("&state=") + aState;
}

std::optional<TVendorHttpRequest> TWizardStepDataSourceSettingsIntercomFrame::TokenRequest(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    return TokenForm(QStringLiteral("https://api.") + mBaseUrlPrefix + IntercomApiDomain() +
                         QStringLiteral("/auth/eagle/token"),
                     {{QStringLiteral("client_id"), BuildSecret(QStringLiteral("Intercom.ClientId"))},
                      {QStringLiteral("client_secret"), BuildSecret(QStringLiteral("Intercom.ClientSecret"))},
                      {QStringLiteral("code"), aCode}});
}

bool TWizardStepDataSourceSettingsIntercomFrame::ReadTokenAnswer(const TVendorHttpResponse& aResponse) {
    TVendorTokens tokens;
    // Only the access token is kept; an unreadable answer returns false and leaves mAccessToken
    // unchanged.
    if (!ReadVendorTokens(aResponse, tokens))
        return false;
    mAccessToken = tokens.mAccessToken;
    return true;
}

QString TWizardStepDataSourceSettingsIntercomFrame::TokenFailureText() const {
    return QStringLiteral("Unable to use authorization code to retrieve token");
}

void TWizardStepDataSourceSettingsIntercomFrame::ApplyReturnedDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    KeepReturnedToken(aSettings, QStringLiteral("AccessToken"), mAccessToken);
}

bool TWizardStepDataSourceSettingsIntercomFrame::GetReadyToProceed() const {
    // Only an access token makes Intercom ready.
    return !mAccessToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsIntercomFrame::GetDatasourceSettings() const {
    // The prefix of the server the sign-in used is stored with the token.
    return {{QStringLiteral("AccessToken"), mAccessToken}, {QStringLiteral("BaseUrlPrefix"), mBaseUrlPrefix}};
}

void TWizardStepDataSourceSettingsIntercomFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    // Restores nothing from the stored settings; it only lets the state be recomputed.
    StateChanged();
}

// --- Moneybird ----------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsMoneybirdFrame::TWizardStepDataSourceSettingsMoneybirdFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    {QPoint(12, 51), 90, 90, QString()}) {}

QString TWizardStepDataSourceSettingsMoneybirdFrame::AuthorizationAddress(const QString& aState) {
    const QString clientId = BuildSecret(QStringLiteral("Moneybird.ClientId"));
    if (!Configured(clientId))
        return QString();
    // Connect then waits on this address, whose state ties the returned code to the sign-in.
    return MoneybirdAddress() + QStringLiteral("/oauth/authorize?client_id=") + PercentEncode(clientId) +
           QStringLiteral("&redirect_uri=") + OAuthRelayRedirectUrl() +
           QStringLiteral("&response_type=code&state=") + aState;
}

std::optional<TVendorHttpRequest> TWizardStepDataSourceSettingsMoneybirdFrame::TokenRequest(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    TJsonValue body = TJsonValue::Object();
    const std::pair<const char*, QString> members[] = {
        {"client_id", BuildSecret(QStringLiteral("Moneybird.ClientId"))},
        {"client_secret", BuildSecret(QStringLiteral("Moneybird.ClientSecret"))},
        {"grant_type", QStringLiteral("authorization_code")},
        {"code", aCode},
        {"redirect_uri", OAuthRelayRedirectUrl()},
    };
    // Empty values are left out of the JSON body, so a build without a client secret sends no
    // client_secret member at all.
    for (const auto& [name, value] : members)
        if (!value.isEmpty())
            body.add(QString::fromLatin1(name), TJsonValue::String(value));
    // Unlike the form-encoded token requests of the other pages, Moneybird's is a JSON body.
    TVendorHttpRequest request = TVendorHttpRequest::PostJson(
        MoneybirdAddress() + QStringLiteral("/oauth/token"), body.toText().toUtf8());
    request.mAccept = "application/json";
    return request;
}

bool TWizardStepDataSourceSettingsMoneybirdFrame::GetReadyToProceed() const {
    // Either token is enough.
    return !mAccessToken.isEmpty() || !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsMoneybirdFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("RefreshToken"), mRefreshToken}, {QStringLiteral("AccessToken"), mAccessToken}};
}

void TWizardStepDataSourceSettingsMoneybirdFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    StateChanged();
}

// --- MYOB ---------------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsMyobFrame::TWizardStepDataSourceSettingsMyobFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    {QPoint(12, 85), 131, 131, QStringLiteral("MYOB")}) {
    ComboBox_Region = AddSettingChoice(0, QStringLiteral("Region"), &Label_Region);
    // Row 0 is Australia and row 1 New Zealand; GetDatasourceSettings and SetDatasourceSettings
    // rely on this order.
    ComboBox_Region->addItems({QStringLiteral("Australia"), QStringLiteral("New Zealand")});
    ComboBox_Region->setCurrentIndex(0);
}

QString TWizardStepDataSourceSettingsMyobFrame::AuthorizationAddress(const QString& aState) {
    const QString clientId = BuildSecret(QStringLiteral("MYOB.ClientId"));
    if (!Configured(clientId))
        return QString();
    // The scopes are joined with + and the state is placed before response_type; the code comes
    // back through the relay address.
    return MyobAddress() + QStringLiteral("/oauth2/account/authorize?client_id=") + PercentEncode(clientId) +
           QStringLiteral("&redirect_uri=") + OAuthRelayRedirectUrl() +
           QStringLiteral(
               "&scope=sme-company-file+sme-contacts-customer+sme-contacts-supplier+sme-contacts-personal"
               "+sme-contacts-employee&state=") +
           aState + QStringLiteral("&response_type=code&prompt=consent");
}

std::optional<TVendorHttpRequest> TWizardStepDataSourceSettingsMyobFrame::TokenRequest(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    // The business id comes from the response URL rather than the token answer; without it no
    // request is returned and the message says why.
    mBusinessId = MyobBusinessId(aRecord.ResponseUrl);
    if (mBusinessId.isEmpty()) {
        ShowState(QStringLiteral("OAUTH request did not return businessId parameter"), false);
        return std::nullopt;
    }
    return TokenForm(MyobAddress() + QStringLiteral("/oauth2/v1/authorize"),
                     {{QStringLiteral("client_id"), BuildSecret(QStringLiteral("MYOB.ClientId"))},
                      {QStringLiteral("client_secret"), BuildSecret(QStringLiteral("MYOB.ClientSecret"))},
                      {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), aCode}});
}

bool TWizardStepDataSourceSettingsMyobFrame::GetReadyToProceed() const {
    // Both the business id and a refresh token are needed.
    return !mBusinessId.isEmpty() && !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsMyobFrame::GetDatasourceSettings() const {
    // Row 1 stores nz, any other row au.
    return {{QStringLiteral("BusinessId"), mBusinessId},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken},
            {QStringLiteral("Country"),
             ComboBox_Region->currentIndex() == 1 ? QStringLiteral("nz") : QStringLiteral("au")}};
}

void TWizardStepDataSourceSettingsMyobFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    // Only an exact lowercase nz selects New Zealand; a missing or other value gives Australia.
    ComboBox_Region->setCurrentIndex(
        SettingText(aSettings, QStringLiteral("Country")) == QLatin1String("nz") ? 1 : 0);
    StateChanged();
}

// --- QuickBooks ---------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsQuickbooksFrame::TWizardStepDataSourceSettingsQuickbooksFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    {QPoint(12, 85), 131, 159, QString()}) {
    // Chooses which registered application, sandbox or production, supplies the client id and
    // secret.
    CheckBox_Sandbox = new QCheckBox(QStringLiteral("Sandbox account"), this);
    CheckBox_Sandbox->setObjectName(QStringLiteral("CheckBox_Sandbox"));
    CheckBox_Sandbox->setGeometry(12, 51, 300, 20);
}

QString TWizardStepDataSourceSettingsQuickbooksFrame::AuthorizationAddress(const QString& aState) {
    const bool sandbox = CheckBox_Sandbox->isChecked();
    const QString clientId = BuildSecret(QuickbooksSecretName(sandbox, "ClientId"));
    if (!Configured(clientId))
        return QString();
    // Remembered only once the address is built, so a Connect that fails for lack of a client id
    // leaves the application earlier tokens belong to unchanged.
    mSignInSandbox = sandbox;
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("QuickBooksAppCenter"), QStringLiteral("appcenter.intuit.com")) +
           QStringLiteral("/connect/oauth2?client_id=") + PercentEncode(clientId) +
           QStringLiteral("&redirect_uri=") + PercentEncode(OAuthRelayRedirectUrl()) +
           QStringLiteral("&response_type=code&scope=com.intuit.quickbooks.accounting&state=") + aState;
}

std::optional<TVendorHttpRequest> TWizardStepDataSourceSettingsQuickbooksFrame::TokenRequest(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    // realmId from the response URL becomes CompanyId; the exchange goes ahead even when it is
    // empty.
    mCompanyId = QuickbooksCompanyId(aRecord.ResponseUrl);
    TVendorHttpRequest request = TokenForm(
        QStringLiteral("https://") +
            VendorHost(QStringLiteral("QuickBooksOAuth"), QStringLiteral("oauth.platform.intuit.com")) +
            QStringLiteral("/oauth2/v1/tokens/bearer"),
        {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
         {QStringLiteral("code"), aCode},
         {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()}});
    // The client id and secret go as basic authentication, not form fields, taken from
    // mSignInSandbox so they match the application the code came from even if the box changed
    // meanwhile.
    SetClientBasicAuth(request, BuildSecret(QuickbooksSecretName(mSignInSandbox, "ClientId")),
                       BuildSecret(QuickbooksSecretName(mSignInSandbox, "ClientSecret")));
    return request;
}

bool TWizardStepDataSourceSettingsQuickbooksFrame::GetReadyToProceed() const {
    // Either token is enough; CompanyId is not checked.
    return !mAccessToken.isEmpty() || !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsQuickbooksFrame::GetDatasourceSettings() const {
    // The tokens belong to the application they were issued by, whatever the box shows now.
    const bool sandbox =
        mRefreshToken.isEmpty() && mAccessToken.isEmpty() ? CheckBox_Sandbox->isChecked() : mSignInSandbox;
    // E.g. signed in with the box checked and then unchecked: SandBox is still written as true
    // while a token is held.
    return {{QStringLiteral("RefreshToken"), mRefreshToken},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("CompanyId"), mCompanyId},
            {QStringLiteral("SandBox"), sandbox}};
}

void TWizardStepDataSourceSettingsQuickbooksFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    // Restores nothing from the stored settings; it only lets the state be recomputed.
    StateChanged();
}

// --- Smokeball ----------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsSmokeballFrame::TWizardStepDataSourceSettingsSmokeballFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsVendorOAuthFrame(
          aOwner, aDatasourceIdentifier, aDatasourceHeader,
          {QPoint(12, 115), 160, 160, QStringLiteral("Smokeball")}) {
    Edit_HostUrl = AddSettingEdit(0, QStringLiteral("HostUrl"), QStringLiteral("HostUrl"), &Label_HostUrl);
    // The bare name HostUrl shown by AddSettingEdit is replaced as label text.
    Label_HostUrl->setText(QStringLiteral("Host URL"));
    ComboBox_Region = AddSettingChoice(1, QStringLiteral("Region"), &Label_Region);
    for (const TSmokeballRegion& region : kSmokeballRegions)
        ComboBox_Region->addItem(QString::fromLatin1(region.mName));
    // Row 2, the United States, is the default.
    ComboBox_Region->setCurrentIndex(2);
    // A region change rechecks readiness like an edit change.
    connect(ComboBox_Region, &QComboBox::currentIndexChanged, this, [this] { SettingEditChanged(); });
}

void TWizardStepDataSourceSettingsSmokeballFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsVendorOAuthFrame::ApplyStaticLanguage();
    Label_Region->setText(Translate(QStringLiteral("Region")));
}

QString TWizardStepDataSourceSettingsSmokeballFrame::AuthorizationHost() const {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("SmokeballAuth"), QStringLiteral("auth.smokeball.com")) +
           QString::fromLatin1(SmokeballRegion(ComboBox_Region->currentIndex()).mSuffix);
}

QString TWizardStepDataSourceSettingsSmokeballFrame::AuthorizationAddress(const QString& aState) {
    const QString clientId = BuildSecret(QStringLiteral("Smokeball.ClientId"));
    if (!Configured(clientId))
        return QString();
    return AuthorizationHost() + QStringLiteral("/oauth2/authorize?client_id=") + PercentEncode(clientId) +
           QStringLiteral("&redirect_uri=") + OAuthRelayRedirectUrl() + QStringLiteral("&state=") + aState +
           QStringLiteral("&response_type=code");
}

std::optional<TVendorHttpRequest> TWizardStepDataSourceSettingsSmokeballFrame::TokenRequest(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    // The token endpoint is on the same regional host as the sign-in; only the client id is sent,
    // with no secret.
    return TokenForm(AuthorizationHost() + QStringLiteral("/oauth2/token"),
                     {{QStringLiteral("client_id"), BuildSecret(QStringLiteral("Smokeball.ClientId"))},
                      {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()},
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("code"), aCode}});
}

bool TWizardStepDataSourceSettingsSmokeballFrame::GetReadyToProceed() const {
    // Both a host URL and a refresh token are needed.
    return !Edit_HostUrl->text().isEmpty() && !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsSmokeballFrame::GetDatasourceSettings() const {
    // Region is stored as its code, AU, UK or US, not as the combo text.
    return {{QStringLiteral("HostUrl"), Edit_HostUrl->text()},
            {QStringLiteral("Region"),
             QString::fromLatin1(SmokeballRegion(ComboBox_Region->currentIndex()).mCode)},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsSmokeballFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    Edit_HostUrl->setText(SettingText(aSettings, QStringLiteral("HostUrl")));
    const QString region = SettingText(aSettings, QStringLiteral("Region"));
    // AU and UK map to their rows; any other value, US or missing, selects the United States.
    ComboBox_Region->setCurrentIndex(region == QLatin1String("AU")   ? 0
                                     : region == QLatin1String("UK") ? 1
                                                                     : 2);
    StateChanged();
}
