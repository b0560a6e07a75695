#include "Unit_PelmoraLoginForm.h"

#include "Unit_AppResources.h"

#include "oauth/Unit_VendorTokenAnswer.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

const QString kWaitingText = QStringLiteral("Waiting for OneLogin verification");
// This window signs in with no data source type, so the relay's "$Application" names the provider.
const QString kProviderName = QStringLiteral("OneLogin");

} // namespace

TPelmoraLoginForm::TPelmoraLoginForm(TOpener aOpener, QWidget* aParent)
    : TSignInWindowFrame(QSize(kWidth, kHeight), aParent)
    , mOpener(std::move(aOpener)) {
    setObjectName(QStringLiteral("PelmoraLoginForm"));
    CreateComponents();
    ApplyBrandFonts();
    CenterOnScreen();
    mRelaySignIn.SetWaitLimit(kWaitLimitMs);
    mRelaySignIn.SetOnCodeReceived(
        [this](const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) { CodeReceived(aRecord); });
    mRelaySignIn.SetOnFailed(
        [this](const QString& aError, const QString& aRefusal) { SignInFailed(aError, aRefusal); });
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
    // Neither the settings button nor its one item does anything, as in the Windows version.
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
    (Waiting() ? Button_StopWaiting : Button_Connect)->setFocus(Qt::OtherFocusReason);
}

void TPelmoraLoginForm::EnterPressed() {
    if (!Waiting())
        StartSignIn();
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
    const auto address = [this](const QString& aState) { return OpenIdTokenUrl(mOpenIdHost, aState); };
    if (!mRelaySignIn.Start(address, mOpener)) {
        // No browser came up: there is nothing to wait for.
        SignInFailed(QString(), QString());
        return;
    }
    const bool focused = focusWidget() == Button_Connect;
    Button_StopWaiting->show();
    Button_StopWaiting->raise();
    // The button under the one shown must not keep the keyboard: Enter would start another sign-in.
    if (focused)
        Button_StopWaiting->setFocus(Qt::OtherFocusReason);
    // Untranslated, as the provider's name is.
    ShowState(kWaitingText, kStateWhite);
}

void TPelmoraLoginForm::StopWaiting() {
    // An answer of this sign-in that is already on its way no longer counts.
    mRelaySignIn.Stop();
    const bool focused = focusWidget() == Button_StopWaiting;
    Button_StopWaiting->hide();
    if (focused)
        Button_Connect->setFocus(Qt::OtherFocusReason);
}

void TPelmoraLoginForm::StopWaitingClick() {
    // Stop only: the user asked to stop, not for another browser window.
    StopWaiting();
    ShowState(DoTranslate(QStringLiteral("Enter your $BrandProductHeader credentials")), kStateWhite);
}

void TPelmoraLoginForm::CodeReceived(const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    StopWaiting();
    // The token goes on to the sign-in and into its requests, so it is taken only in the form a token
    // may have; anything else signs no one in and is not kept.
    if (!aRecord.Code.isEmpty() && !IsUsableOAuthToken(aRecord.Code)) {
        mOpenIdToken.clear();
        ShowState(DoTranslate(QStringLiteral("Kan het token niet opvragen")), kStateGold);
        return;
    }
    mOpenIdToken = aRecord.Code;
    if (!mOpenIdToken.isEmpty())
        DoSignIn();
}

void TPelmoraLoginForm::SignInFailed(const QString& aError, const QString& aRefusal) {
    StopWaiting();
    QString text = DoTranslate(QStringLiteral("Kan het token niet opvragen"));
    if (!aError.isEmpty()) {
        QString reason = DoTranslate(aError);
        const qsizetype at = reason.indexOf(QLatin1String("$Application"));
        if (at >= 0)
            reason.replace(at, 12, kProviderName);
        text += QStringLiteral(". ") + reason;
    }
    if (!aRefusal.isEmpty())
        text += QStringLiteral(". ") + aRefusal;
    ShowState(text, kStateGold);
}
