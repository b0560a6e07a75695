/*
 * Builds a Salesforce settings page with two modes chosen by radio buttons: an OAuth sign-in
 * through the relay that ends with a refresh token, or username, password, security token and SOAP
 * URL fields. The toggles and the edits feed UpdateModeControls and StateChanged, so the enabled
 * controls and readiness follow the selected mode. Connect opens the authorize page and starts
 * waiting; CodeReceived swaps the returned code for tokens, and TokenAnswer keeps the refresh
 * token. GetDatasourceSettings writes only the selected mode's values, and SetDatasourceSettings
 * picks the mode from whether a username was stored.
 */
#include "Unit_WizardStepDataSourceSettingsSalesforceFrame.h"

#include "Unit_VendorTokenRequest.h"

#include "https/Unit_UrlEncoding.h"
#include "oauth/Unit_OAuthEndpoints.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The authorize, token and SOAP addresses are all built on this, so all three follow the same host
// setting.
QString LoginBase() {
    return QStringLiteral("https://") +
           VendorHost(QStringLiteral("SalesforceLogin"), QStringLiteral("login.salesforce.com"));
}

// Written as DatasourceVersion by both modes.
const QString kVersion = QStringLiteral("3");

} // namespace

TWizardStepDataSourceSettingsSalesforceFrame::TWizardStepDataSourceSettingsSalesforceFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsRelaySignInFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader,
                                                    QPoint(36, 81), QPoint(170, 86), QPoint(12, 275)) {
    RadioButton_ConnectorOAuth = new QRadioButton(QStringLiteral("Signin with OAuth"), this);
    RadioButton_ConnectorOAuth->setObjectName(QStringLiteral("RadioButton_ConnectorOAuth"));
    RadioButton_ConnectorOAuth->setGeometry(12, 58, 429, 17);
    // OAuth is the starting mode for a new integration.
    RadioButton_ConnectorOAuth->setChecked(true);
    RadioButton_ConnectorUsernamePassword =
        new QRadioButton(QStringLiteral("Signin with username and password"), this);
    RadioButton_ConnectorUsernamePassword->setObjectName(
        QStringLiteral("RadioButton_ConnectorUsernamePassword"));
    RadioButton_ConnectorUsernamePassword->setGeometry(12, 130, 429, 17);
    for (QRadioButton* button : {RadioButton_ConnectorOAuth, RadioButton_ConnectorUsernamePassword})
        connect(button, &QRadioButton::toggled, this, [this](bool aChecked) {
            // Switching modes fires toggled twice, false for the button left and true for the one
            // chosen; acting only on true runs the update once per switch.
            if (aChecked) {
                UpdateModeControls();
                StateChanged();
            }
        });
    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });

    // Each field gets a label and an edit named Label_<name> and Edit_<name>, and the name doubles
    // as the label text until ApplyStaticLanguage replaces it; every text change rechecks
    // readiness through SettingEditChanged.
    auto addEdit = [this](const char* aName, int aTop, QLabel*& aLabel, QLineEdit*& aEdit) {
        aLabel = new QLabel(QString::fromLatin1(aName), this);
        aLabel->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(aName));
        aLabel->setGeometry(36, aTop + 3, 90, 17);
        aEdit = new QLineEdit(this);
        aEdit->setObjectName(QStringLiteral("Edit_") + QString::fromLatin1(aName));
        aEdit->setGeometry(128, aTop, 313, 23);
        connect(aEdit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    };
    addEdit("Username", 153, Label_Username, Edit_Username);
    addEdit("Password", 180, Label_Password, Edit_Password);
    addEdit("Token", 207, Label_Token, Edit_Token);
    addEdit("SoapUrl", 234, Label_SoapUrl, Edit_SoapUrl);
    // The bare name SoapUrl is replaced as label text; this text is not sent through Translate,
    // here or in ApplyStaticLanguage.
    Label_SoapUrl->setText(QStringLiteral("SOAP URL"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    // The security token is as secret as the password it goes with.
    Edit_Token->setEchoMode(QLineEdit::Password);
    Edit_SoapUrl->setText(SoapUrl(QStringLiteral("43.0")));
    SetCheckingTop(275);
    // OAuth starts checked, so this disables the credential fields.
    UpdateModeControls();
}

// The version is appended as given, with no check of its form.
QString TWizardStepDataSourceSettingsSalesforceFrame::SoapUrl(const QString& aVersion) {
    return LoginBase() + QStringLiteral("/services/Soap/u/") + aVersion;
}

void TWizardStepDataSourceSettingsSalesforceFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsRelaySignInFrame::ApplyStaticLanguage();
    RadioButton_ConnectorOAuth->setText(Translate(QStringLiteral("Sign in with OAuth")));
    RadioButton_ConnectorUsernamePassword->setText(
        Translate(QStringLiteral("Sign in with username and password")));
    Label_Password->setText(Translate(QStringLiteral("Password")));
    Label_Token->setText(Translate(QStringLiteral("Security token")));
    Label_Username->setText(Translate(QStringLiteral("Username")));
    Label_SoapUrl->setText(QStringLiteral("SOAP URL"));
}

void TWizardStepDataSourceSettingsSalesforceFrame::UpdateModeControls() {
    // Exactly one group is enabled: the sign-in controls in OAuth mode, the eight credential
    // labels and edits otherwise.
    const bool oauth = RadioButton_ConnectorOAuth->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{Button_Connect, Button_StopWaiting,
                                                            Label_WaitingForOAUTHVerification})
        control->setEnabled(oauth);
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label_Username, Edit_Username, Label_Password, Edit_Password,
                                         Label_Token, Edit_Token, Label_SoapUrl, Edit_SoapUrl})
        control->setEnabled(!oauth);
}

void TWizardStepDataSourceSettingsSalesforceFrame::SettingEditChanged() {
    StateChanged();
}

void TWizardStepDataSourceSettingsSalesforceFrame::Button_ConnectClick() {
    ShowStateText(QString());
    // The id goes into the address and the secret into the later token exchange, so a missing one
    // stops here before any waiting starts.
    if (BuildSecret(QStringLiteral("Salesforce.ClientId")).isEmpty() ||
        BuildSecret(QStringLiteral("Salesforce.ClientSecret")).isEmpty()) {
        // A build without the registered application's values cannot sign in anywhere.
        ShowStateText(
            TranslateWithHeader(QStringLiteral("Sign-in to $Application is not configured in this version")));
        StateChanged();
        return;
    }
    // The state travels in the address so the code that comes back can be tied to this sign-in.
    const QString state = NewSignInState();
    const QString address = LoginBase() + QStringLiteral("/services/oauth2/authorize?client_id=") +
                            BuildSecret(QStringLiteral("Salesforce.ClientId")) +
                            QStringLiteral("&redirect_uri=") + OAuthRelayRedirectUrl() +
                            QStringLiteral("&state=") + state + QStringLiteral("&response_type=code");
    // Dropping the old refresh token makes GetReadyToProceed false until the new sign-in delivers
    // one.
    mRefreshToken.clear();
    StartWaiting(address);
    StateChanged();
}

void TWizardStepDataSourceSettingsSalesforceFrame::CodeReceived(
    const QString& aCode, const TOAUTHPollingThreadCodeReceivedMessageRecord&) {
    // The code is exchanged at the same login host with the client id and secret as form fields;
    // the redirect address repeats the one sent in the authorize request.
    TVendorHttpRequest request = TVendorHttpRequest::PostForm(
        LoginBase() + QStringLiteral("/services/oauth2/token"),
        FormEncode({{QStringLiteral("client_id"), BuildSecret(QStringLiteral("Salesforce.ClientId"))},
                    {QStringLiteral("client_secret"), BuildSecret(QStringLiteral("Salesforce.ClientSecret"))},
                    {QStringLiteral("redirect_uri"), OAuthRelayRedirectUrl()},
                    {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), aCode}}));
    request.mAccept = "application/json";
    // TokenAnswer runs when the exchange answers.
    ExchangeCode(std::move(request),
                 [this](const TVendorHttpResponse& aResponse) { TokenAnswer(aResponse); });
}

void TWizardStepDataSourceSettingsSalesforceFrame::TokenAnswer(const TVendorHttpResponse& aResponse) {
    TVendorTokens tokens;
    const bool read = ReadVendorTokens(aResponse, tokens);
    // Only the refresh token is kept: the service gets its own access tokens with it.
    mRefreshToken = tokens.mRefreshToken;
    // The read result picks only this first message; the one chosen next from the refresh token
    // follows it, so an answer that reads but lacks a refresh token still ends with the
    // connect-failure text.
    if (read) {
        ShowStateText(QStringLiteral("OAuth signin OK"));
    } else {
        ShowStateText(QStringLiteral("Unable to use authorization code to retrieve access token"));
    }
    if (mRefreshToken.isEmpty()) {
        ShowStateText(UnableToConnectText());
    } else {
        ShowStateText(
            TranslateWithHeader(QStringLiteral("$Application connection token received succesfully")));
        // With OAuth still selected a token makes the page ready and it moves on by itself; in
        // username mode readiness depends on the fields instead.
        if (ReadyToProceed())
            CommandNext(false);
    }
    // The mode may have changed while the code was exchanged.
    UpdateModeControls();
    StateChanged();
}

bool TWizardStepDataSourceSettingsSalesforceFrame::GetReadyToProceed() const {
    // A token alone makes OAuth ready; username mode needs all four fields non-empty, the SOAP URL
    // included.
    if (RadioButton_ConnectorOAuth->isChecked())
        return !mRefreshToken.isEmpty();
    return AllFilled({Edit_Username, Edit_Password, Edit_Token, Edit_SoapUrl});
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsSalesforceFrame::GetDatasourceSettings() const {
    // Only the selected mode's values are written, so choosing username mode leaves the refresh
    // token out of the settings, and OAuth mode leaves the credentials out.
    if (RadioButton_ConnectorOAuth->isChecked())
        return {{QStringLiteral("RefreshToken"), mRefreshToken},
                {QStringLiteral("DatasourceVersion"), kVersion}};
    // The key is UserName while the edit is Username; SetDatasourceSettings reads the same
    // UserName key back.
    return {{QStringLiteral("UserName"), Edit_Username->text()},
            {QStringLiteral("Password"), Edit_Password->text()},
            {QStringLiteral("Token"), Edit_Token->text()},
            {QStringLiteral("SoapUrl"), Edit_SoapUrl->text()},
            {QStringLiteral("DatasourceVersion"), kVersion}};
}

void TWizardStepDataSourceSettingsSalesforceFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    auto text = [&](const char* aKey) { return SettingText(aSettings, QString::fromLatin1(aKey)); };
    Edit_Username->setText(text("UserName"));
    Edit_Password->setText(text("Password"));
    Edit_Token->setText(text("Token"));
    // Integrations stored before the SOAP address was a setting used API version 29.0.
    const bool hasSoapUrl = std::any_of(aSettings.begin(), aSettings.end(), [](const auto& aSetting) {
        return aSetting.Identifier == QLatin1String("SoapUrl");
    });
    // Only the key's presence counts: a stored empty SoapUrl stays empty rather than getting the
    // 29.0 address.
    Edit_SoapUrl->setText(hasSoapUrl ? text("SoapUrl") : SoapUrl(QStringLiteral("29.0")));
    // The refresh token is not restored: an integration in OAuth mode needs a new sign-in.
    if (Edit_Username->text().isEmpty())
        RadioButton_ConnectorOAuth->setChecked(true);
    else
        RadioButton_ConnectorUsernamePassword->setChecked(true);
    // setChecked fires toggled only when the state changes; when the chosen button was already
    // checked, this call still brings the enabled controls in line.
    UpdateModeControls();
    StateChanged();
}
