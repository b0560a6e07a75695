#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

#include "https/Unit_UrlEncoding.h"
#include "https/Unit_VendorHttpClient.h"
#include "json/Unit_JsonValue.h"
#include "oauth/Unit_OAuthBrowser.h"
#include "oauth/Unit_OAuthRelaySignIn.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// The token exchange runs while the user waits on the page: 5 s to connect and at most 10 s in all.
constexpr int kTokenConnectTimeoutMs = 5000;
constexpr int kTokenTotalTimeoutMs = 10000;

} // namespace

TWizardStepDataSourceSettingsOAuthFrame::TWizardStepDataSourceSettingsOAuthFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const QString& aAuthorizationUrl, const QString& aTokenUrl, const QString& aClientId,
    const QString& aClientSecret, const QString& aScope, const QString& aRedirectUrl)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader)
    , mAuthorizationUrl(aAuthorizationUrl)
    , mTokenUrl(aTokenUrl)
    , mClientId(aClientId)
    , mClientSecret(aClientSecret)
    , mScope(aScope)
    , mRedirectUrl(aRedirectUrl) {
    Button_Connect = new QPushButton(QStringLiteral("Connect"), this);
    Button_Connect->setObjectName(QStringLiteral("Button_Connect"));
    Button_Connect->setGeometry(12, 43, 128, 25);
    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    Button_StopWaiting = new QPushButton(QStringLiteral("Cancel"), this);
    Button_StopWaiting->setObjectName(QStringLiteral("Button_StopWaiting"));
    Button_StopWaiting->setGeometry(12, 43, 128, 25);
    Button_StopWaiting->hide();
    connect(Button_StopWaiting, &QPushButton::clicked, this, [this] { Button_StopWaitingClick(); });
    Label_WaitingForOAUTHVerification = new QLabel(QStringLiteral("Waiting for OAUTH verification"), this);
    Label_WaitingForOAUTHVerification->setObjectName(QStringLiteral("Label_WaitingForOAUTHVerification"));
    Label_WaitingForOAUTHVerification->move(146, 48);
    Label_WaitingForOAUTHVerification->resize(300, 17);
    Label_WaitingForOAUTHVerification->hide();
    SetCheckingTop(159);

    mSignIn = new TOAuthRelaySignIn(this);
    mSignIn->SetOnCodeReceived(
        [this](const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) { WMOAuthCodeReceived(aRecord); });
    mSignIn->SetOnFailed([this](const QString& aError) { WMOAuthFailed(aError); });
}

TWizardStepDataSourceSettingsOAuthFrame::~TWizardStepDataSourceSettingsOAuthFrame() {
    mSignIn->Stop();
}

const QString& TWizardStepDataSourceSettingsOAuthFrame::WaitingForState() const {
    return mSignIn->WaitingForState();
}

void TWizardStepDataSourceSettingsOAuthFrame::AddStaticDatasourceSetting(const QString& aIdentifier,
                                                                        const QString& aValue) {
    for (auto& [name, value] : mStaticDatasourceSettings) {
        if (name == aIdentifier) {
            value = aValue;
            return;
        }
    }
    mStaticDatasourceSettings.emplace_back(aIdentifier, aValue);
}

void TWizardStepDataSourceSettingsOAuthFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Button_Connect->setText(Translate(QStringLiteral("Connect")));
    Button_StopWaiting->setText(Translate(QStringLiteral("Cancel")));
    Label_WaitingForOAUTHVerification->setText(Translate(QStringLiteral("Waiting for OAUTH verification")));
}

void TWizardStepDataSourceSettingsOAuthFrame::Button_ConnectClick() {
    ShowStateAt(QString(), false, kStatePoint);
    StartAuthorization();
    StateChanged();
}

void TWizardStepDataSourceSettingsOAuthFrame::Button_StopWaitingClick() {
    StopPolling();
}

void TWizardStepDataSourceSettingsOAuthFrame::StopPolling() {
    mSignIn->Stop();
    Button_Connect->show();
    Button_StopWaiting->hide();
    Label_WaitingForOAUTHVerification->hide();
}

void TWizardStepDataSourceSettingsOAuthFrame::hideEvent(QHideEvent* aEvent) {
    // Leaving the page (Back, Next, closing the wizard) ends the sign-in; a minimised window does not.
    if (!aEvent->spontaneous())
        StopPolling();
    TWizardStepDataSourceSettingsFrame::hideEvent(aEvent);
}

QString TWizardStepDataSourceSettingsOAuthFrame::AuthorizationAddress(const QString& aState) const {
    QString address = mAuthorizationUrl + QStringLiteral("?client_id=") + mClientId + QStringLiteral("&redirect_uri=") +
                      PercentEncode(mRedirectUrl) + QStringLiteral("&state=") + aState +
                      QStringLiteral("&response_type=code") + mExtraParams;
    // The scope is in its final form already.
    if (!mScope.isEmpty())
        address += QStringLiteral("&scope=") + mScope;
    return address;
}

bool TWizardStepDataSourceSettingsOAuthFrame::OpenAuthorizationAddress(const QString& aUrl) {
    return OpenInDefaultBrowser(aUrl);
}

void TWizardStepDataSourceSettingsOAuthFrame::StartAuthorization() {
    StopPolling();
    mAccessToken.clear();
    mRefreshToken.clear();
    if (mClientId.isEmpty() || mClientSecret.isEmpty()) {
        // A build without the registered application's values cannot sign in anywhere.
        ShowStateAt(TranslateWithHeader(QStringLiteral("Sign-in to $Application is not configured in this version")),
                    false, kStatePoint);
        return;
    }
    const bool opened = mSignIn->Start([this](const QString& aState) { return AuthorizationAddress(aState); },
                                       [this](const QString& aUrl) { return OpenAuthorizationAddress(aUrl); });
    if (!opened) {
        ShowStateAt(Translate(QStringLiteral("Unable to open the web browser")), false, kStatePoint);
        return;
    }
    StartPolling();
}

void TWizardStepDataSourceSettingsOAuthFrame::StartPolling() {
    Button_Connect->hide();
    Button_StopWaiting->show();
    Label_WaitingForOAUTHVerification->show();
}

void TWizardStepDataSourceSettingsOAuthFrame::WMOAuthCodeReceived(
    const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    StopPolling();
    if (!aRecord.Code.isEmpty())
        RequestTokens(aRecord.Code, aRecord.ResponseUrl);
    Label_WaitingForOAUTHVerification->hide();
    if (!mAccessToken.isEmpty()) {
        ShowStateAt(TranslateWithHeader(QStringLiteral("$Application connection token received succesfully")), false,
                    kStatePoint);
        if (ReadyToProceed()) {
            // The test read starts now with the access token; the integration keeps the refresh
            // token only.
            CommandNext(false);
            mAccessToken.clear();
        }
    } else {
        ShowStateAt(Translate(QStringLiteral("Unable to connect. Please check your username/password")), false,
                    kStatePoint);
    }
    StateChanged();
}

void TWizardStepDataSourceSettingsOAuthFrame::WMOAuthFailed(const QString& aError) {
    StopPolling();
    QString text = Translate(QStringLiteral("Unable to retrieve token"));
    if (!aError.isEmpty())
        text += QStringLiteral(". ") + TranslateWithHeader(aError);
    ShowStateAt(text, false, kStatePoint);
    StateChanged();
}

void TWizardStepDataSourceSettingsOAuthFrame::RequestTokens(const QString& aCode, const QString&) {
    ExchangeCode(mTokenUrl, aCode);
}

bool TWizardStepDataSourceSettingsOAuthFrame::ExchangeCode(const QString& aTokenUrl, const QString& aCode) {
    mAccessToken.clear();
    mRefreshToken.clear();
    TVendorHttpRequest request = TVendorHttpRequest::PostForm(
        aTokenUrl, FormEncode({{QStringLiteral("client_id"), mClientId},
                               {QStringLiteral("client_secret"), mClientSecret},
                               {QStringLiteral("redirect_uri"), mRedirectUrl},
                               {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                               {QStringLiteral("code"), aCode}}));
    request.mAccept = "application/json";
    request.mConnectTimeoutMs = kTokenConnectTimeoutMs;
    request.mTotalTimeoutMs = kTokenTotalTimeoutMs;
    TVendorHttpClient client;
    const TVendorHttpResponse response = client.Perform(request);
    const std::optional<TJsonValue> answer =
        response.IsSuccessStatus() ? ParseJson(response.BodyText()) : std::optional<TJsonValue>();
    if (!answer || !answer->isObject()) {
        ShowState(QStringLiteral("Unable to use authorization code to retrieve access token"), false);
        return false;
    }
    mAccessToken = ReadJsonString(*answer, u"access_token");
    mRefreshToken = ReadJsonString(*answer, u"refresh_token");
    return true;
}

bool TWizardStepDataSourceSettingsOAuthFrame::GetReadyToProceed() const {
    return !mAccessToken.isEmpty() || !mRefreshToken.isEmpty();
}

void TWizardStepDataSourceSettingsOAuthFrame::SecondTick() {
    TWizardStepDataSourceSettingsFrame::SecondTick();
    if (!Label_WaitingForOAUTHVerification->isHidden() && mWaitingForResponseLabelDots >= 0) {
        mWaitingForResponseLabelDots = (mWaitingForResponseLabelDots + 1) % 5;
        Label_WaitingForOAUTHVerification->setText(Translate(QStringLiteral("Waiting for OAUTH verification")) +
                                                   QString(mWaitingForResponseLabelDots, QLatin1Char('.')));
    }
}

TVoxidra2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsOAuthFrame::GetDatasourceSettings() const {
    TVoxidra2014CommunicationIdentifierValueRecordArray settings;
    settings.push_back({QStringLiteral("RefreshToken"), mRefreshToken});
    settings.push_back({QStringLiteral("AccessToken"), mAccessToken});
    for (const auto& [name, value] : mStaticDatasourceSettings)
        settings.push_back({name, value});
    if (mDatasourceVersion > 1)
        settings.push_back({QStringLiteral("DatasourceVersion"), QString::number(mDatasourceVersion)});
    return settings;
}

void TWizardStepDataSourceSettingsOAuthFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    StateChanged();
}
