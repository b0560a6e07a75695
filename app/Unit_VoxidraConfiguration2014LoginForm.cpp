/*
 * Builds and drives the sign-in window: seven stacked background labels, of which only the brand's
 * one is shown and decoded; two borderless line edits, each covered by a grey placeholder label
 * while it is empty; a press-and-hold eye that shows the password in the clear; a remember-me box;
 * the sign-in button and a settings popup menu. Every text change runs the box through
 * FilterInput, puts back only codes 32 to 127 with one warning, then updates the placeholders and
 * the eye. Sign-in, clearing stored data and checking for updates are handed to callbacks the
 * central object sets; the window itself only refuses empty boxes.
 */
#include "Unit_VoxidraConfiguration2014LoginForm.h"

#include "Unit_AppResources.h"
#include "Unit_PanelEx.h"
#include "branding/Unit_BrandingConfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>

const QColor TVoxidraConfiguration2014LoginForm::kSignInColor = QColor(0xC0, 0xC0, 0xC0);

namespace {

// These serve both as the object names of the background labels and as the names their pictures
// are read by. Entry 0 is what BackgroundNameForProduct returns for any product not listed.
const char* const kBackgroundNames[7] = {"Image_Background",
                                         "Image_Background_SolvarinContactGreen",
                                         "Image_Background_SolvarinContact",
                                         "Image_Background_Dravo",
                                         "Image_Background_Prenta",
                                         "Image_Background_BrenvoCTI",
                                         "Image_Background_Quellmark"};

// Qt draws bullets for a password unless the style says otherwise; the window masks with "*".
class TAsteriskPasswordStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the password character hint is answered here; every other hint goes to the wrapped base
    // style.
    int styleHint(StyleHint aHint, const QStyleOption* aOption, const QWidget* aWidget,
                  QStyleHintReturn* aReturn) const override {
        if (aHint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(aHint, aOption, aWidget, aReturn);
    }
};

} // namespace

TVoxidraConfiguration2014LoginForm::TVoxidraConfiguration2014LoginForm(QWidget* aParent)
    : TSignInWindowFrame(QSize(kWidth, kHeight), aParent) {
    setObjectName(QStringLiteral("VoxidraConfiguration2014LoginForm"));
    // Without auto-fill the palette's Window colour set below would not be painted behind the
    // children.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSignInColor);
    setPalette(palette);

    // SelectBackground needs the labels that CreateComponents makes, so the order of these calls
    // matters.
    CreateComponents();
    ApplyBrandFonts();
    SelectBackground();
    CenterOnScreen();
}

TVoxidraConfiguration2014LoginForm::~TVoxidraConfiguration2014LoginForm() {
    mSignInEvent = nullptr;
    mCheckForUpdatesEvent = nullptr;
    mClearSignInDataEvent = nullptr;
}

void TVoxidraConfiguration2014LoginForm::CreateComponents() {
    // All seven cover the whole window from its origin and start hidden; SelectBackground later
    // shows exactly one of them.
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(kBackgroundNames[i]));
        label->setGeometry(0, 0, kWidth, kHeight);
        // Its picture is read when it is the one shown (SelectBackground): decoding all seven would
        // cost the sign-in window more time than anything else it builds.
        // The surface drags the window; the pictures must not take the mouse.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
        mBackgrounds[i] = label;
    }

    CreateFrame(QPoint(17, 9), QRect(17, 53, 296, 17), QRect(319, 50, 32, 25));
    // The popup opens just below the settings button's lower-left corner.
    connect(Button_Settings, &QPushButton::clicked, this, [this] {
        PopupMenu_Settings->popup(Button_Settings->mapToGlobal(QPoint(0, Button_Settings->height())));
    });
    // The menu items start without text; LanguageChanged fills it in.
    MenuItem_ClearSignInData = PopupMenu_Settings->addAction(QString());
    MenuItem_ClearSignInData->setObjectName(QStringLiteral("MenuItem_ClearSignInData"));
    MenuItem_Split1 = PopupMenu_Settings->addSeparator();
    MenuItem_Split1->setObjectName(QStringLiteral("MenuItem_Split1"));
    MenuItem_CheckForUpdates = PopupMenu_Settings->addAction(QString());
    MenuItem_CheckForUpdates->setObjectName(QStringLiteral("MenuItem_CheckForUpdates"));
    connect(MenuItem_ClearSignInData, &QAction::triggered, this, [this] { DoClearSignInData(); });
    connect(MenuItem_CheckForUpdates, &QAction::triggered, this, [this] { DoCheckForUpdates(); });

    Image_Email = new QLabel(this);
    Image_Email->setObjectName(QStringLiteral("Image_Email"));
    Image_Email->setGeometry(kEmailPanel);
    Image_Email->setPixmap(AppPixmap(QStringLiteral("Image_Email")));
    Image_Email->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image_Password = new QLabel(this);
    Image_Password->setObjectName(QStringLiteral("Image_Password"));
    Image_Password->setGeometry(kPasswordPanel);
    Image_Password->setPixmap(AppPixmap(QStringLiteral("Image_Password")));
    Image_Password->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A frameless edit, so that only the panel picture behind it forms its border.
    const auto makeEdit = [this](const char* aName, QRect aBounds) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(aName));
        edit->setGeometry(aBounds);
        edit->setFrame(false);
        edit->setFont(PixelFont(16));
        SetTextColor(edit, Qt::black);
        return edit;
    };
    // A white label with grey hint text that lies over its edit while the box is empty. It has an
    // I-beam cursor so it feels like the box it covers, and the window filters its events.
    const auto makePlaceholder = [this](const char* aName, QRect aBounds) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QLatin1String(aName));
        panel->setTextFormat(Qt::PlainText);
        panel->setGeometry(aBounds);
        panel->setFont(PixelFont(16));
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        panel->setPalette(palette);
        panel->setCursor(Qt::IBeamCursor);
        panel->installEventFilter(this);
        return panel;
    };

    Edit_Email = makeEdit("Edit_Email", QRect(68, 104, 276, 29));
    // Created after its edit, so as a later sibling it is stacked above it.
    Panel_Email = makePlaceholder("Panel_Email", QRect(69, 96, 278, 38));
    Edit_Password = makeEdit("Edit_Password", QRect(68, 161, 276, 29));
    Edit_Password->setEchoMode(QLineEdit::Password);
    // The proxy wraps a fresh instance of the current style, so only this edit masks with "*".
    // setWidget style does not take ownership, so the window becomes the proxy's parent to delete
    // it.
    mPasswordStyle = new TAsteriskPasswordStyle(QStyleFactory::create(style()->name()));
    mPasswordStyle->setParent(this);
    Edit_Password->setStyle(mPasswordStyle);
    Panel_Password = makePlaceholder("Panel_Password", QRect(69, 153, 278, 38));
    // textChanged also fires on setText from code, so filtering and placeholders follow
    // programmatic changes too. textEdited fires only on typing, so only the user resets the state
    // line.
    connect(Edit_Email, &QLineEdit::textChanged, this, [this] { EditEmailChange(); });
    connect(Edit_Password, &QLineEdit::textChanged, this, [this] { EditPasswordChange(); });
    connect(Edit_Email, &QLineEdit::textEdited, this, [this] { UserEdited(); });
    connect(Edit_Password, &QLineEdit::textEdited, this, [this] { UserEdited(); });

    // While the left button is held on the eye the password shows in plain text; release masks it
    // again. The eye stays hidden until UpdatePlaceholders shows it.
    mPasswordEyePanel = new TPanelEx(this);
    mPasswordEyePanel->setObjectName(QStringLiteral("mPasswordEyePanel"));
    mPasswordEyePanel->setGeometry(320, 168, 11, 18);
    mPasswordEyePanel->SetOnPaint([](QObject*, QPixmap& aBitmap, bool, bool) {
        aBitmap = AppPixmap(QStringLiteral("PASSWORD_EYE_18X11"));
    });
    mPasswordEyePanel->SetOnMouseDown([this](QObject*, Qt::MouseButton aButton, QPoint) {
        if (aButton == Qt::LeftButton)
            Edit_Password->setEchoMode(QLineEdit::Normal);
    });
    mPasswordEyePanel->SetOnMouseUp([this](QObject*, Qt::MouseButton aButton, QPoint) {
        if (aButton == Qt::LeftButton)
            Edit_Password->setEchoMode(QLineEdit::Password);
    });
    mPasswordEyePanel->setCursor(Qt::PointingHandCursor);
    mPasswordEyePanel->hide();

    CheckBox_RememberMe = new QCheckBox(this);
    CheckBox_RememberMe->setObjectName(QStringLiteral("CheckBox_RememberMe"));
    CheckBox_RememberMe->setGeometry(17, 209, 334, 17);
    CheckBox_RememberMe->setChecked(true);

    Button_SignIn = new QPushButton(this);
    Button_SignIn->setObjectName(QStringLiteral("Button_SignIn"));
    Button_SignIn->setGeometry(14, 240, 337, 55);
    Button_SignIn->setFont(PixelFont(19));
    // Enter reaches SignInClick through EnterPressed, not through a default button.
    Button_SignIn->setAutoDefault(false);
    connect(Button_SignIn, &QPushButton::clicked, this, [this] { SignInClick(); });

    // Only the input controls and buttons take the focus; the tab order runs down the window.
    setTabOrder(Edit_Email, Edit_Password);
    setTabOrder(Edit_Password, CheckBox_RememberMe);
    setTabOrder(CheckBox_RememberMe, Button_SignIn);
    setTabOrder(Button_SignIn, Button_Settings);

    // At the start both boxes are empty, so both placeholders show and the eye stays hidden.
    UpdatePlaceholders();
}

// Two product names share entry 4; any name not matched here gives entry 0.
QString TVoxidraConfiguration2014LoginForm::BackgroundNameForProduct(const QString& aProduct) {
    if (aProduct == QLatin1String("Solvarin Contact Green"))
        return QLatin1String(kBackgroundNames[1]);
    if (aProduct == QLatin1String("Solvarin Palvex"))
        return QLatin1String(kBackgroundNames[2]);
    if (aProduct == QLatin1String("Dravo"))
        return QLatin1String(kBackgroundNames[3]);
    if (aProduct == QLatin1String("Palvex") || aProduct == QLatin1String("Palvex Connector"))
        return QLatin1String(kBackgroundNames[4]);
    if (aProduct == QLatin1String("Brenvo CTI"))
        return QLatin1String(kBackgroundNames[5]);
    if (aProduct == QLatin1String("Quellmark"))
        return QLatin1String(kBackgroundNames[6]);
    return QLatin1String(kBackgroundNames[0]);
}

void TVoxidraConfiguration2014LoginForm::PrefetchPictures() {
    // In the order the window is built in; the background, the largest, is shown last.
    PrefetchAppPixmaps({QStringLiteral("Image_Close"), QStringLiteral("ImageList_Settings"),
                        QStringLiteral("Image_Email"), QStringLiteral("Image_Password"),
                        QStringLiteral("PASSWORD_EYE_18X11"), BackgroundNameForProduct(Brand().Product)});
}

// The name returned is always one of the seven label names, so exactly one label is shown and any
// other is hidden, even one shown before. Its picture is decoded on first use only and then passed
// to CutOutOf.
void TVoxidraConfiguration2014LoginForm::SelectBackground() {
    const QString visible = BackgroundNameForProduct(Brand().Product);
    for (QLabel* label : mBackgrounds) {
        const bool shown = label->objectName() == visible;
        label->setVisible(shown);
        if (!shown)
            continue;
        // Lowered so every other widget draws above the background.
        label->lower();
        if (label->pixmap().isNull())
            label->setPixmap(AppPixmap(label->objectName()));
        CutOutOf(label->pixmap());
    }
}

QString TVoxidraConfiguration2014LoginForm::Username() const {
    return Edit_Email->text();
}

void TVoxidraConfiguration2014LoginForm::SetUsername(const QString& aUsername) {
    Edit_Email->setText(aUsername);
}

QString TVoxidraConfiguration2014LoginForm::Password() const {
    return Edit_Password->text();
}

void TVoxidraConfiguration2014LoginForm::SetPassword(const QString& aPassword) {
    // Locked before setText, so the change handling that setText triggers does not show the eye
    // for a password supplied from outside.
    mEyeLocked = true;
    Edit_Password->setText(aPassword);
    // An empty box unlocks at once in the change handling; a filled one stays locked.
    mEyeLocked = !Edit_Password->text().isEmpty();
    // A locked eye stays hidden, and an empty box has no eye either.
    mPasswordEyePanel->hide();
}

bool TVoxidraConfiguration2014LoginForm::RememberMe() const {
    return CheckBox_RememberMe->isChecked();
}

void TVoxidraConfiguration2014LoginForm::SetRememberMe(bool aRememberMe) {
    CheckBox_RememberMe->setChecked(aRememberMe);
}

// Does nothing when no callback has been set.
void TVoxidraConfiguration2014LoginForm::DoSignIn() {
    if (mSignInEvent)
        mSignInEvent(this);
}

void TVoxidraConfiguration2014LoginForm::SignInClick() {
    const bool noUser = Username().isEmpty();
    const bool noPassword = Password().isEmpty();
    if (!noUser && !noPassword) {
        DoSignIn();
        return;
    }
    // The service would only answer that the credentials are wrong, which is not what is the matter.
    const QString text = noUser && noPassword
                             ? DoTranslate(QStringLiteral("Enter your user name and password"))
                         : noUser ? DoTranslate(QStringLiteral("Enter your user name"))
                                  : DoTranslate(QStringLiteral("Enter your password"));
    // Any state colour other than kStateWhite is replaced by the standard prompt at the user's
    // next edit (UserEdited). The focus goes to the user name box whenever it is empty, even when
    // the password is empty too.
    ShowState(text, kStateGold);
    (noUser ? Edit_Email : Edit_Password)->setFocus(Qt::OtherFocusReason);
}

void TVoxidraConfiguration2014LoginForm::UserEdited() {
    if (StateColor() != kStateWhite)
        ShowState(DoTranslate(QStringLiteral("Enter your $BrandProductHeader credentials")), kStateWhite);
}

void TVoxidraConfiguration2014LoginForm::DoCheckForUpdates() {
    if (mCheckForUpdatesEvent)
        mCheckForUpdatesEvent(this);
}

void TVoxidraConfiguration2014LoginForm::DoClearSignInData() {
    if (mClearSignInDataEvent)
        mClearSignInDataEvent(this);
}

void TVoxidraConfiguration2014LoginForm::ShowEx() {
    show();
    raise();
    activateWindow();
    // A remembered user name means the password is what the user types next.
    if (!Username().isEmpty())
        Edit_Password->setFocus(Qt::OtherFocusReason);
    else
        Edit_Email->setFocus(Qt::OtherFocusReason);
}

// Sets every translated text. The state line goes back to the white prompt, so any message shown
// before is dropped.
void TVoxidraConfiguration2014LoginForm::LanguageChanged() {
    setWindowTitle(DoTranslate(QStringLiteral("$BrandApplication")));
    Label_Header->setText(DoTranslate(QStringLiteral("Sign in")));
    Label_Header->adjustSize();
    ShowState(DoTranslate(QStringLiteral("Enter your $BrandProductHeader credentials")), kStateWhite);
    Panel_Email->setText(DoTranslate(Brand().UsernameIdentifier));
    Panel_Password->setText(DoTranslate(QStringLiteral("Password")));
    CheckBox_RememberMe->setText(DoTranslate(QStringLiteral("Remember my credentials")));
    MenuItem_ClearSignInData->setText(DoTranslate(QStringLiteral("Clear stored credentials")));
    MenuItem_CheckForUpdates->setText(DoTranslate(QStringLiteral("Check for updates")));
    Button_SignIn->setText(DoTranslate(QStringLiteral("Sign in")));
}

// Keeps codes 32 up to and including 127. For example, "a\tb" gives "ab", and any accented letter
// above 127 is dropped.
QString TVoxidraConfiguration2014LoginForm::FilterInput(const QString& aText) {
    QString result;
    result.reserve(aText.size());
    for (const QChar c : aText)
        if (c.unicode() >= 32 && c.unicode() <= 127)
            result += c;
    return result;
}

// Returns false and changes nothing when every character passes.
bool TVoxidraConfiguration2014LoginForm::FilterEdit(QLineEdit* aEdit, const QString& aWarningHeader) {
    const QString text = aEdit->text();
    const QString filtered = FilterInput(text);
    if (filtered == text)
        return false;
    // The cursor keeps its place among the characters that stay.
    const int cursor = aEdit->cursorPosition();
    // For example, in "ab\tcd" with the cursor at 4, after "c", the left part "ab\tc" filters to
    // "abc". The cursor goes to 3 in "abcd", still after "c".
    const int keptBeforeCursor = FilterInput(text.left(cursor)).size();
    {
        // Blocking the signals keeps setText from re-entering EditEmailChange or
        // EditPasswordChange. That is why UpdatePlaceholders is called by hand right after.
        const QSignalBlocker blocker(aEdit);
        aEdit->setText(filtered);
        aEdit->setCursorPosition(keptBeforeCursor);
    }
    UpdatePlaceholders();
    // The list of characters is one translation key as it stands, typographic quotes included.
    const QString special = QStringLiteral(" (~`!@#$%^&*()+=_-{}[]\\|:;\u201D\u2019?/<>,.)");
    const QString message =
        DoTranslate(aWarningHeader) + QStringLiteral("\n* ") +
        DoTranslate(QStringLiteral("Uppercase letters")) + DoTranslate(QStringLiteral(" (A-Z)")) +
        QStringLiteral("\n* ") + DoTranslate(QStringLiteral("Lowercase letters")) +
        DoTranslate(QStringLiteral(" (a-z)")) + QStringLiteral("\n* ") +
        DoTranslate(QStringLiteral("Digits")) + DoTranslate(QStringLiteral(" (0-9)")) +
        QStringLiteral("\n* ") + DoTranslate(QStringLiteral("Special characters")) + DoTranslate(special);
    DoMessageBox(QMessageBox::Warning, message);
    return true;
}

// Runs on every textChanged of the user name box; whether FilterEdit changed anything does not
// matter here.
void TVoxidraConfiguration2014LoginForm::EditEmailChange() {
    FilterEdit(Edit_Email, QStringLiteral("A user may only consist of"));
    UpdatePlaceholders();
}

void TVoxidraConfiguration2014LoginForm::EditPasswordChange() {
    FilterEdit(Edit_Password, QStringLiteral("A password may only consist of"));
    UpdatePlaceholders();
}

// Emptying the password box lifts the lock that SetPassword set. For example, a remembered
// password keeps the eye hidden, the user deletes it all, types "x", and now the eye appears. The
// eye is raised when it first appears so that it lies above the edit. Whenever it is hidden, the
// echo mode goes back to Password, so the text cannot stay in the clear.
void TVoxidraConfiguration2014LoginForm::UpdatePlaceholders() {
    Panel_Email->setVisible(Edit_Email->text().isEmpty());
    const bool passwordEmpty = Edit_Password->text().isEmpty();
    Panel_Password->setVisible(passwordEmpty);
    if (passwordEmpty)
        mEyeLocked = false;
    const bool eye = !passwordEmpty && !mEyeLocked;
    if (eye && mPasswordEyePanel->isHidden())
        mPasswordEyePanel->raise();
    mPasswordEyePanel->setVisible(eye);
    if (!eye)
        Edit_Password->setEchoMode(QLineEdit::Password);
}

// With a width of 372, the point (360, 10) has x >= 356 and y <= 16, so it is no drag area (it is
// the close image). The point (100, 120) lies in kEmailPanel, which spans x 14 to 350 and y 92 to
// 137, so it is no drag area either.
bool TVoxidraConfiguration2014LoginForm::IsDragArea(QPoint aPos, int aWidth) {
    return !(aPos.x() >= aWidth - 16 && aPos.y() <= 16) && !kEmailPanel.contains(aPos) &&
           !kPasswordPanel.contains(aPos);
}

// The two panels do not overlap: y 92 to 137 against 150 to 195. A point can therefore belong to
// at most one box; anywhere else gives nullptr.
QWidget* TVoxidraConfiguration2014LoginForm::InputBoxAt(QPoint aPos) const {
    if (kEmailPanel.contains(aPos))
        return Edit_Email;
    if (kPasswordPanel.contains(aPos))
        return Edit_Password;
    return nullptr;
}
