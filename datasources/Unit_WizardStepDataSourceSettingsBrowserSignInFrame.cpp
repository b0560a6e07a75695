#include "Unit_WizardStepDataSourceSettingsBrowserSignInFrame.h"

#include "Unit_VendorTokenRequest.h"

#include "https/Unit_UrlEncoding.h"
#include "oauth/Unit_OAuthState.h"
#include "oauth/Unit_VendorTokenAnswer.h"
#include "records/Unit_IdentifierValueRecord.h"

#include <QHideEvent>
#include <QPushButton>

TWizardStepDataSourceSettingsBrowserSignInFrame::TWizardStepDataSourceSettingsBrowserSignInFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader,
    const QString& aVendor, int aConnectLeft, int aConnectTop)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader)
    , mVendor(aVendor) {
    Button_Connect = new QPushButton(QStringLiteral("Connect"), this);
    Button_Connect->setObjectName(QStringLiteral("Button_Connect"));
    Button_Connect->setGeometry(aConnectLeft, aConnectTop, 128, 25);
    connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    SetCheckingTop(159);
}

TWizardStepDataSourceSettingsBrowserSignInFrame::~TWizardStepDataSourceSettingsBrowserSignInFrame() = default;

void TWizardStepDataSourceSettingsBrowserSignInFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    Button_Connect->setText(Translate(QStringLiteral("Connect")));
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::SetDatasourceSettings(
    const TVoxidra2014CommunicationIdentifierValueRecordArray&) {
    StateChanged();
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::hideEvent(QHideEvent* aEvent) {
    if (!aEvent->spontaneous() && mTokenRequest) {
        mTokenRequest.reset();
        mCode.clear();
        Button_Connect->setEnabled(true);
        ShowSignInResultText(QString());
    }
    TWizardStepDataSourceSettingsFrame::hideEvent(aEvent);
}

QString TWizardStepDataSourceSettingsBrowserSignInFrame::ClientId() const {
    return BuildSecret(mVendor + QStringLiteral(".ClientId"));
}

QString TWizardStepDataSourceSettingsBrowserSignInFrame::ClientSecret() const {
    return BuildSecret(mVendor + QStringLiteral(".ClientSecret"));
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::Button_ConnectClick() {
    if (Exchanging())
        return;
    if (ClientId().isEmpty() || ClientSecret().isEmpty())
        // A build without the registered application's values cannot sign in anywhere.
        ShowSignInResultText(
            TranslateWithHeader(QStringLiteral("Sign-in to $Application is not configured in this version")));
    else
        RunSignIn();
    StateChanged();
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::RunSignIn() {
    mCode.clear();
    mVendorError.clear();
    OpenAuthorizationForm();
    if (mCode.isEmpty()) {
        ShowSignInResult();
        return;
    }
    // The window has closed; the exchange runs elsewhere while the page says what it is doing, and
    // Connect waits for it.
    Button_Connect->setEnabled(false);
    ShowStateAt(TranslateWithHeader(QStringLiteral("Checking $Application")), true,
                QPoint(kStateLeft, kStateTop));
    mTokenRequest = std::make_unique<TVendorTokenRequest>(
        this, TokenRequest(mCode), [this](const TVendorHttpResponse& aResponse) { TokenAnswer(aResponse); });
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::OpenAuthorizationForm() {
    ClearTokensForSignIn();
    const QString address = AuthorizationUrl();
    std::unique_ptr<IAuthBrowserDialog> form = CreateAuthBrowserDialog();
    if (!form) {
        ShowSignInResultText(Translate(QStringLiteral("Unable to open the web browser")));
        return;
    }
    form->SetCaption(TranslateWithHeader(QStringLiteral("$Application authorization")));
    form->SetMessage(AuthorizationFormMessage());
    form->SetRedirectTest([this](const QString& aURL) { return IsRedirect(aURL); });
    form->SetOnAfterRedirect([this](QObject*, const QString& aURL, bool& aDoCloseWebView) {
        AuthorizationFormAfterRedirect(aURL, aDoCloseWebView);
    });
    form->ShowModalWithURL(address);
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::AuthorizationFormAfterRedirect(const QString& aURL,
                                                                                     bool& aDoCloseWebView) {
    // Only the redirect that ends the sign-in carries a code worth reading; every other address is a
    // page of the vendor.
    if (!mCode.isEmpty() || !IsRedirect(aURL) || !StateReturned(aURL))
        return;
    if (TakeRedirect(aURL)) {
        aDoCloseWebView = true;
        return;
    }
    // A vendor that refused the sign-in at its page (the user denied it, an administrator must consent)
    // sends the window to the redirect address with why instead of a code: the sign-in has ended, and
    // the window, which loads no redirect, would otherwise stay empty until the user closes it.
    const QString refusal = VendorRefusalInRedirect(aURL, mWaitingForState);
    if (!refusal.isEmpty()) {
        mVendorError = refusal;
        aDoCloseWebView = true;
    }
}

QString TWizardStepDataSourceSettingsBrowserSignInFrame::NewSignInState() {
    mWaitingForState = NewOAuthState();
    return mWaitingForState;
}

bool TWizardStepDataSourceSettingsBrowserSignInFrame::StateReturned(const QString& aURL) const {
    return !mWaitingForState.isEmpty() &&
           QueryParameterValue(aURL, QStringLiteral("state")) == mWaitingForState;
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::TokenAnswer(const TVendorHttpResponse& aResponse) {
    // The request is freed once its answer has been taken: its thread has ended by now.
    const std::unique_ptr<TVendorTokenRequest> finished = std::move(mTokenRequest);
    // The program's own words are translated; a vendor's, which no row holds, stay as they came.
    mVendorError = Translate(VendorTokenFailureInWords(aResponse, NeededTokens()));
    if (aResponse.IsSuccessStatus())
        TakeTokens(aResponse);
    else
        ShowState(QStringLiteral("Unable to use authorization code to retrieve access token"), false);
    FinishSignIn();
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::TakeTokens(const TVendorHttpResponse& aResponse) {
    TVendorTokens tokens;
    if (!ReadVendorTokens(aResponse, tokens))
        ShowState(QStringLiteral("Unable to use authorization code to retrieve access token"), false);
    // A failed answer leaves no token of this sign-in or an earlier one behind.
    mAccessToken = tokens.mAccessToken;
    mRefreshToken = tokens.mRefreshToken;
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::FinishSignIn() {
    mCode.clear();
    Button_Connect->setEnabled(true);
    ShowSignInResult();
    StateChanged();
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::ShowSignInResult() {
    if (mAccessToken.isEmpty())
        ShowUnableToConnect();
    else
        ShowSignInSuccess(true);
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::ShowSignInResultText(const QString& aText) {
    ShowStateAt(aText, false, QPoint(kStateLeft, kStateTop));
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::ShowUnableToConnect() {
    ShowSignInResultText(UnableToConnectText(mVendorError));
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::ShowSignInSuccess(bool aClearAccessToken) {
    ShowSignInResultText(
        TranslateWithHeader(QStringLiteral("$Application connection token received succesfully")));
    if (ReadyToProceed()) {
        // The wizard starts the test read with the settings as they are now, access token included.
        CommandNext(false);
        if (aClearAccessToken)
            mAccessToken.clear();
    }
}

void TWizardStepDataSourceSettingsBrowserSignInFrame::ApplyReturnedRefreshToken(
    const TVoxidra2014CommunicationIdentifierValueRecordArray& aSettings) {
    KeepReturnedToken(aSettings, QStringLiteral("RefreshToken"), mRefreshToken);
}
