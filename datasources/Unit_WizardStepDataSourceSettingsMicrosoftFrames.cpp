#include "Unit_WizardStepDataSourceSettingsMicrosoftFrames.h"

#include "Unit_VendorTokenRequest.h"

#include "oauth/Unit_OAuthEndpoints.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "json/Unit_JsonValue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kBusinessCentralWebClient = QStringLiteral("https://businesscentral.dynamics.com/");

QString BusinessCentralApi() {
    return VendorHost(QStringLiteral("BusinessCentralApi"),
                      QStringLiteral("https://api.businesscentral.dynamics.com"));
}
QString GraphResource() {
    return VendorHost(QStringLiteral("MicrosoftGraph"), QStringLiteral("https://graph.microsoft.com"));
}
QString DynamicsDomain() {
    return VendorHost(QStringLiteral("DynamicsOnlineDomain"), QStringLiteral("dynamics.com"));
}
QString MicrosoftLogin() {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("MicrosoftLogin"), QStringLiteral("login.microsoftonline.com"));
}

} // namespace

QString DynamicsServiceUrl(const QString& aTyped) {
    QString url = aTyped.toLower().trimmed();
    if (url.isEmpty())
        return url;
    // "http://" would otherwise end up behind a second scheme.
    if (url.startsWith(QLatin1String("http://")))
        url.replace(0, 7, QStringLiteral("https://"));
    if (!url.contains(QLatin1String("https://")))
        url.prepend(QStringLiteral("https://"));
    const QString domain = DynamicsDomain();
    const qsizetype at = url.indexOf(domain);
    if (at > 0)
        url.truncate(at + domain.size());
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

bool IsDynamicsServiceUrl(const QString& aUrl) {
    // The address goes into the sign-in address as it is: anything but a plain host would add or cut
    // parameters there.
    static const QRegularExpression cPlain(QStringLiteral("^https://[a-z0-9.-]+/$"));
    return cPlain.match(aUrl).hasMatch();
}

// --- the shared application ---------------------------------------------------------------------------

QString TWizardStepDataSourceSettingsMicrosoftFrame::ClientId() const {
    return BuildSecret(QStringLiteral("Microsoft.ClientId"));
}

QString TWizardStepDataSourceSettingsMicrosoftFrame::MicrosoftAddress(const QString& aTail) {
    if (!Configured(ClientId()) || !Configured(BuildSecret(QStringLiteral("Microsoft.ClientSecret"))))
        return QString();
    return MicrosoftLogin() + QStringLiteral("/common/oauth2/v2.0/authorize?client_id=") +
           PercentEncode(ClientId()) + QStringLiteral("&redirect_uri=") +
           PercentEncode(OAuthRelayRedirectUrl()) + aTail;
}

std::optional<TVendorHttpRequest> TWizardStepDataSourceSettingsMicrosoftFrame::TokenRequest(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    return TokenForm(
        MicrosoftLogin() + QStringLiteral("/common/oauth2/v2.0/token"),
        {{QStringLiteral("client_id"), ClientId()},
         {QStringLiteral("client_secret"), BuildSecret(QStringLiteral("Microsoft.ClientSecret"))},
         {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()},
         {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
         {QStringLiteral("code"), aCode}});
}

// --- Business Central ---------------------------------------------------------------------------------

TWizardStepDataSourceSettingsBusinessCentralFrame::TWizardStepDataSourceSettingsBusinessCentralFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsMicrosoftFrame(
          aOwner, aDatasourceIdentifier, aDatasourceHeader,
          {QPoint(12, 85), 120, 120, QStringLiteral("Business Central")}) {
    Edit_PopupDomain =
        AddSettingEdit(0, QStringLiteral("PopupDomain"), QStringLiteral("PopUpUrlBase"), &Label_PopupDomain);
    Label_PopupDomain->setText(QStringLiteral("Popup domain"));
    Edit_PopupDomain->setText(kBusinessCentralWebClient);
    Edit_PopupDomain->setToolTip(kBusinessCentralWebClient);
}

void TWizardStepDataSourceSettingsBusinessCentralFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsMicrosoftFrame::ApplyStaticLanguage();
    Label_PopupDomain->setText(Translate(QStringLiteral("Popup domain URI")));
}

void TWizardStepDataSourceSettingsBusinessCentralFrame::SettingEditChanged() {
    Button_Connect->setEnabled(!Edit_PopupDomain->text().trimmed().isEmpty());
    StateChanged();
}

QString TWizardStepDataSourceSettingsBusinessCentralFrame::AuthorizationAddress(const QString& aState) {
    return MicrosoftAddress(QStringLiteral("&state=") + aState +
                            QStringLiteral("&response_type=code&response_mode=query&scope=offline_access+") +
                            BusinessCentralApi() + QStringLiteral("/user_impersonation"));
}

bool TWizardStepDataSourceSettingsBusinessCentralFrame::GetReadyToProceed() const {
    return !Edit_PopupDomain->text().isEmpty() && !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsBusinessCentralFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("PopUpUrlBase"), Edit_PopupDomain->text()},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsBusinessCentralFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    const bool stored = std::any_of(aSettings.begin(), aSettings.end(), [](const auto& aSetting) {
        return aSetting.Identifier == QLatin1String("PopUpUrlBase");
    });
    Edit_PopupDomain->setText(stored ? SettingText(aSettings, QStringLiteral("PopUpUrlBase"))
                                     : kBusinessCentralWebClient);
    StateChanged();
}

// --- Dynamics online ----------------------------------------------------------------------------------

TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame::
    TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame(QWidget* aOwner,
                                                              const QString& aDatasourceIdentifier,
                                                              const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsMicrosoftFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                  {QPoint(12, 85), 131, 118, QStringLiteral("Dynamics")}) {
    Edit_ServiceUrl =
        AddSettingEdit(0, QStringLiteral("ServiceUrl"), QStringLiteral("ServiceUrl"), &Label_ServiceUrl);
    Label_ServiceUrl->setText(QStringLiteral("Service URL"));
    Edit_ServiceUrl->setPlaceholderText(QStringLiteral("https://*****.crm.") + DynamicsDomain());
    Button_Connect->setEnabled(false);
}

void TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsMicrosoftFrame::ApplyStaticLanguage();
    Label_ServiceUrl->setText(Translate(QStringLiteral("Service URL")));
}

void TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame::SettingEditChanged() {
    Button_Connect->setEnabled(IsDynamicsServiceUrl(DynamicsServiceUrl(Edit_ServiceUrl->text())));
    StateChanged();
}

QString
TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame::AuthorizationAddress(const QString& aState) {
    const QString service = DynamicsServiceUrl(Edit_ServiceUrl->text());
    if (!IsDynamicsServiceUrl(service))
        return QString();
    // The address ends in "/", so two slashes stand before user_impersonation, as Microsoft has always
    // been sent them.
    return MicrosoftAddress(QStringLiteral("&scope=offline_access+") + service +
                            QStringLiteral("/user_impersonation&state=") + aState +
                            QStringLiteral("&response_type=code&response_mode=query&prompt=login"));
}

bool TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame::GetReadyToProceed() const {
    return !Edit_ServiceUrl->text().isEmpty() && !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("ServiceUrl"), DynamicsServiceUrl(Edit_ServiceUrl->text())},
            {QStringLiteral("AccessToken"), mAccessToken},
            {QStringLiteral("RefreshToken"), mRefreshToken}};
}

void TWizardStepDataSourceSettingsMicrosoftDynamicsOnlineFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    Edit_ServiceUrl->setText(SettingText(aSettings, QStringLiteral("ServiceUrl")));
    StateChanged();
}

// --- Office -------------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsOfficeFrame::TWizardStepDataSourceSettingsOfficeFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsMicrosoftFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                  {QPoint(12, 51), 131, 159, QString()}) {}

QString TWizardStepDataSourceSettingsOfficeFrame::AuthorizationAddress(const QString& aState) {
    const QString graph = GraphResource();
    return MicrosoftAddress(QStringLiteral("&state=") + aState +
                            QStringLiteral("&response_type=code&response_mode=query&scope=") + graph +
                            QStringLiteral("/contacts.read+") + graph +
                            QStringLiteral("/user.read+offline_access"));
}

bool TWizardStepDataSourceSettingsOfficeFrame::ReadTokenAnswer(const TVendorHttpResponse& aResponse) {
    if (aResponse.IsSuccessStatus()) {
        const std::optional<TJsonValue> answer = ParseJson(aResponse.BodyText());
        if (!answer || !answer->isObject()) {
            ShowState(QStringLiteral("Invalid token response"), false);
            return false;
        }
    }
    return TWizardStepDataSourceSettingsMicrosoftFrame::ReadTokenAnswer(aResponse);
}

bool TWizardStepDataSourceSettingsOfficeFrame::GetReadyToProceed() const {
    return !mAccessToken.isEmpty() || !mRefreshToken.isEmpty();
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsOfficeFrame::GetDatasourceSettings() const {
    return {{QStringLiteral("RefreshToken"), mRefreshToken}, {QStringLiteral("AccessToken"), mAccessToken}};
}

void TWizardStepDataSourceSettingsOfficeFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    // Tokens are never restored: an existing integration signs in again.
    StateChanged();
}
