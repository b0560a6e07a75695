#include "Unit_PelmoraLoginForm.h"

#include "Unit_AppResources.h"

#include "oauth/Unit_OAuthBrowser.h"
#include "oauth/Unit_OAuthState.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

const QString kWaitingText = QStringLiteral("Waiting for OneLogin verification");
// This window signs in with no data source type, so the relay's "$Application" names the provider.
const QString kProviderName = QStringLiteral("OneLogin");

} // namespace

TPelmoraLoginForm::TPelmoraLoginForm(QWidget* aParent)
    : TSignInWindowFrame(QSize(kWidth, kHeight), aParent) {
    setObjectName(QStringLiteral("PelmoraLoginForm"));
    CreateComponents();
    ApplyBrandFonts();
    CenterOnScreen();
    mWaitLimit.setSingleShot(true);
    mWaitLimit.setInterval(kWaitLimitMs);
    connect(&mWaitLimit, &QTimer::timeout, this, [this] { SignInFailed(QString()); });
}

TPelmoraLoginForm::~TPelmoraLoginForm() {
    mSignInEvent = nullptr;
    mCheckForUpdatesEvent = nullptr;
    // The thread goes before the window it posts to.
    StopWaiting();
}

void TPelmoraLoginForm::CreateComponents() {
    Image_Background = new QLabel(this);
    Image_Background->setObjectName(QStringLiteral("Image_Background"));
    Image_Background->setGeometry(0, 0, kWidth, kHeight);
    Image_Background->setPixmap(AppPixmap(QStringLiteral("Image_Background_Pelmora")));
    Image_Background->setAttribute(Qt::WA_TransparentForMouseEvents);
    CutOutOf(Image_Background->pixmap());

    CreateFrame(QPoint(16, 8), QRect(19, 53, 296, 17), QRect(321, 51, 32, 25));
    // Neither the settings button nor its one item does anything yet.
    MenuItem_CheckForUpdates = PopupMenu_Settings->addAction(QString());
    MenuItem_CheckForUpdates->setObjectName(QStringLiteral("MenuItem_CheckForUpdates"));

    const auto makeButton = [this](const char* aName) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(aName));
        button->setGeometry(16, 96, 337, 55);
        button->setFont(PixelFont(19));
        button->setAutoDefault(false);
        return button;
    };
    Button_Connect = makeButton("Button_Connect");
    connect(Button_Connect, &QPushButton::clicked, this, [this] { StartSignIn(); });
    Button_StopWaiting = makeButton("Button_StopWaiting");
    SetTextColor(Button_StopWaiting, QColor(0x80, 0x80, 0x80));
    Button_StopWaiting->hide();
    connect(Button_StopWaiting, &QPushButton::clicked, this, [this] { StopWaitingClick(); });
}

QString TPelmoraLoginForm::OpenIdTokenUrl(const QString& aHost, const QString& aState) {
    return QStringLiteral("https://") + aHost + QStringLiteral("/signin/api/openidtoken?state=") + aState;
}

void TPelmoraLoginForm::ShowEx() {
    show();
    raise();
    activateWindow();
}

void TPelmoraLoginForm::LanguageChanged() {
    setWindowTitle(DoTranslate(QStringLiteral("$BrandApplication")));
    Label_Header->setText(DoTranslate(QStringLiteral("Sign in")));
    Label_Header->adjustSize();
    if (!Waiting())
        ShowState(DoTranslate(QStringLiteral("Enter your $BrandProductHeader credentials")), kStateWhite);
    MenuItem_CheckForUpdates->setText(DoTranslate(QStringLiteral("Check for updates")));
    Button_Connect->setText(DoTranslate(QStringLiteral("Connect")));
    Button_StopWaiting->setText(DoTranslate(QStringLiteral("Stop waiting")));
}

void TPelmoraLoginForm::DoSignIn() {
    if (mSignInEvent)
        mSignInEvent(this);
}

void TPelmoraLoginForm::StartSignIn() {
    StopWaiting();
    // The relay gives the token to whoever asks with the state: it must not be guessable.
    const QString state = NewOAuthState();
    const QString url = OpenIdTokenUrl(mOpenIdHost, state);
    if (!(mOpener ? mOpener(url) : OpenInDefaultBrowser(url))) {
        // No browser came up: there is nothing to wait for.
        SignInFailed(QString());
        return;
    }
    mWaitingForState = state;
    mPollingThread = StartOAuthPolling(this, state);
    Button_StopWaiting->show();
    Button_StopWaiting->raise();
    // Untranslated, as the provider's name is.
    ShowState(kWaitingText, kStateWhite);
    mWaitLimit.start();
}

void TPelmoraLoginForm::StopWaiting() {
    // Cleared first: an answer of this sign-in that is already on its way no longer counts.
    mWaitingForState.clear();
    mPollingThread.reset();
    mWaitLimit.stop();
    Button_StopWaiting->hide();
}

void TPelmoraLoginForm::StopWaitingClick() {
    // Stop only: the user asked to stop, not for another browser window.
    StopWaiting();
    ShowState(DoTranslate(QStringLiteral("Enter your $BrandProductHeader credentials")), kStateWhite);
}

bool TPelmoraLoginForm::event(QEvent* aEvent) {
    const int type = aEvent->type();
    if (type != WM_OAUTH_CODE_RECEIVED && type != WM_OAUTH_FAILED)
        return TSignInWindowFrame::event(aEvent);
    const QString& state = type == WM_OAUTH_CODE_RECEIVED ? static_cast<TOAuthCodeReceivedEvent*>(aEvent)->mState
                                                          : static_cast<TOAuthFailedEvent*>(aEvent)->mState;
    // A late answer of a sign-in that was stopped or started again.
    if (mWaitingForState.isEmpty() || state != mWaitingForState)
        return true;
    if (type == WM_OAUTH_CODE_RECEIVED)
        CodeReceived(static_cast<TOAuthCodeReceivedEvent*>(aEvent)->mRecord);
    else
        SignInFailed(static_cast<TOAuthFailedEvent*>(aEvent)->mRecord.Error);
    return true;
}

void TPelmoraLoginForm::CodeReceived(const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    StopWaiting();
    mOpenIdToken = aRecord.Code;
    if (!mOpenIdToken.isEmpty())
        DoSignIn();
}

void TPelmoraLoginForm::SignInFailed(const QString& aError) {
    StopWaiting();
    QString text = DoTranslate(QStringLiteral("Kan het token niet opvragen"));
    if (!aError.isEmpty()) {
        QString reason = DoTranslate(aError);
        const qsizetype at = reason.indexOf(QLatin1String("$Application"));
        if (at >= 0)
            reason.replace(at, 12, kProviderName);
        text += QStringLiteral(". ") + reason;
    }
    ShowState(text, kStateGold);
}
