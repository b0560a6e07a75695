#include "Unit_VoxidraConfiguration2014LoginForm.h"

#include "Unit_AppResources.h"
#include "Unit_PanelEx.h"
#include "branding/Unit_BrandingConfig.h"

#include <QBitmap>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QToolTip>

const QColor TVoxidraConfiguration2014LoginForm::kSignInColor = QColor(0xC0, 0xC0, 0xC0);
const QColor TVoxidraConfiguration2014LoginForm::kStateWhite = QColor(0xFF, 0xFF, 0xFF);
const QColor TVoxidraConfiguration2014LoginForm::kStateGold = QColor(0xFF, 0xD7, 0x00);

namespace {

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
    int styleHint(StyleHint aHint, const QStyleOption* aOption, const QWidget* aWidget,
                  QStyleHintReturn* aReturn) const override {
        if (aHint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(aHint, aOption, aWidget, aReturn);
    }
};

QFont PixelFont(int aPixelSize, bool aBold = false) {
    QFont font;
    font.setPixelSize(aPixelSize);
    font.setBold(aBold);
    return font;
}

void SetTextColor(QWidget* aWidget, const QColor& aColor) {
    QPalette palette = aWidget->palette();
    palette.setColor(QPalette::WindowText, aColor);
    palette.setColor(QPalette::Text, aColor);
    palette.setColor(QPalette::ButtonText, aColor);
    aWidget->setPalette(palette);
}

// Tooltips guess at rich text; a server's text must show as it is.
QString PlainToolTip(const QString& aText) {
    return Qt::mightBeRichText(aText) ? Qt::convertFromPlainText(aText, Qt::WhiteSpaceNormal) : aText;
}

} // namespace

TVoxidraConfiguration2014LoginForm::TVoxidraConfiguration2014LoginForm(QWidget* aParent)
    : QWidget(aParent, Qt::Window | Qt::FramelessWindowHint) {
    InitAppResources();
    setObjectName(QStringLiteral("VoxidraConfiguration2014LoginForm"));
    // Fixed layout in pixels, as the pictures are drawn; no scaling with the screen's dpi.
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSignInColor);
    setPalette(palette);

    // The close image lets the mouse through to the window, so the window shows its hand cursor.
    setMouseTracking(true);
    CreateComponents();
    ApplyFonts();
    SelectBackground();
    CenterOnScreen();
}

TVoxidraConfiguration2014LoginForm::~TVoxidraConfiguration2014LoginForm() {
    mSignInEvent = nullptr;
    mCheckForUpdatesEvent = nullptr;
    mClearSignInDataEvent = nullptr;
    mTranslateEvent = nullptr;
}

void TVoxidraConfiguration2014LoginForm::CreateComponents() {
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

    Image_Close = new QLabel(this);
    Image_Close->setObjectName(QStringLiteral("Image_Close"));
    Image_Close->setGeometry(353, 0, 19, 19);
    Image_Close->setPixmap(AppPixmap(QStringLiteral("Image_Close")));
    Image_Close->setCursor(Qt::PointingHandCursor);
    Image_Close->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label_Header = new QLabel(this);
    Label_Header->setObjectName(QStringLiteral("Label_Header"));
    Label_Header->setTextFormat(Qt::PlainText);
    Label_Header->setFont(PixelFont(32, true));
    SetTextColor(Label_Header, Qt::white);
    Label_Header->move(17, 9);
    Label_Header->setAttribute(Qt::WA_TransparentForMouseEvents);

    Panel_SubHeader = new QLabel(this);
    Panel_SubHeader->setObjectName(QStringLiteral("Panel_SubHeader"));
    Panel_SubHeader->setTextFormat(Qt::PlainText);
    Panel_SubHeader->setGeometry(17, 53, 296, 17);
    Panel_SubHeader->setFont(PixelFont(13));
    Panel_SubHeader->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel_SubHeader->setMargin(0);
    Panel_SubHeader->setIndent(0);
    SetTextColor(Panel_SubHeader, kStateWhite);
    Panel_SubHeader->installEventFilter(this);

    Button_Settings = new QPushButton(this);
    Button_Settings->setObjectName(QStringLiteral("Button_Settings"));
    Button_Settings->setGeometry(319, 50, 32, 25);
    Button_Settings->setIcon(QIcon(AppPixmap(QStringLiteral("ImageList_Settings"))));
    Button_Settings->setIconSize(QSize(20, 20));
    Button_Settings->setAutoDefault(false);

    PopupMenu_Settings = new QMenu(this);
    PopupMenu_Settings->setObjectName(QStringLiteral("PopupMenu_Settings"));
    MenuItem_ClearSignInData = PopupMenu_Settings->addAction(QString());
    MenuItem_ClearSignInData->setObjectName(QStringLiteral("MenuItem_ClearSignInData"));
    MenuItem_Split1 = PopupMenu_Settings->addSeparator();
    MenuItem_Split1->setObjectName(QStringLiteral("MenuItem_Split1"));
    MenuItem_CheckForUpdates = PopupMenu_Settings->addAction(QString());
    MenuItem_CheckForUpdates->setObjectName(QStringLiteral("MenuItem_CheckForUpdates"));
    connect(Button_Settings, &QPushButton::clicked, this, [this] {
        PopupMenu_Settings->popup(Button_Settings->mapToGlobal(QPoint(0, Button_Settings->height())));
    });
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

    const auto makeEdit = [this](const char* aName, QRect aBounds) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(aName));
        edit->setGeometry(aBounds);
        edit->setFrame(false);
        edit->setFont(PixelFont(16));
        SetTextColor(edit, Qt::black);
        edit->installEventFilter(this);
        return edit;
    };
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
    Panel_Email = makePlaceholder("Panel_Email", QRect(69, 96, 278, 38));
    Edit_Password = makeEdit("Edit_Password", QRect(68, 161, 276, 29));
    Edit_Password->setEchoMode(QLineEdit::Password);
    mPasswordStyle = new TAsteriskPasswordStyle(QStyleFactory::create(style()->name()));
    mPasswordStyle->setParent(this);
    Edit_Password->setStyle(mPasswordStyle);
    Panel_Password = makePlaceholder("Panel_Password", QRect(69, 153, 278, 38));
    connect(Edit_Email, &QLineEdit::textChanged, this, [this] { EditEmailChange(); });
    connect(Edit_Password, &QLineEdit::textChanged, this, [this] { EditPasswordChange(); });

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
    Button_SignIn->setAutoDefault(false);
    connect(Button_SignIn, &QPushButton::clicked, this, [this] { DoSignIn(); });

    // Only the input controls and buttons take the focus; the tab order runs down the window.
    Button_Settings->setFocusPolicy(Qt::TabFocus);
    setTabOrder(Edit_Email, Edit_Password);
    setTabOrder(Edit_Password, CheckBox_RememberMe);
    setTabOrder(CheckBox_RememberMe, Button_SignIn);
    setTabOrder(Button_SignIn, Button_Settings);

    UpdatePlaceholders();
}

void TVoxidraConfiguration2014LoginForm::ApplyFonts() {
    const TBrandValues& brand = Brand();
    QFont windowFont = font();
    windowFont.setFamily(brand.FontRegular);
    setFont(windowFont);
    // Sizes and colours stay as set; only the family follows the brand.
    for (QWidget* child : findChildren<QWidget*>()) {
        QFont childFont = child->font();
        childFont.setFamily(brand.FontRegular);
        child->setFont(childFont);
    }
    QFont headerFont = Label_Header->font();
    headerFont.setFamily(brand.FontBold);
    Label_Header->setFont(headerFont);
}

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

void TVoxidraConfiguration2014LoginForm::SelectBackground() {
    const QString visible = BackgroundNameForProduct(Brand().Product);
    for (QLabel* label : mBackgrounds) {
        const bool shown = label->objectName() == visible;
        label->setVisible(shown);
        if (!shown)
            continue;
        label->lower();
        if (label->pixmap().isNull())
            label->setPixmap(AppPixmap(label->objectName()));
        // Fuchsia pixels of the picture are see-through: an X shape mask, no compositor needed. With
        // Qt 6.4 the key colour has to be masked "in" for setMask to cut it away (the tests check it).
        const QImage picture = label->pixmap().toImage();
        if (!picture.isNull()) {
            const QImage mask = picture.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskInColor);
            setMask(QBitmap::fromImage(mask));
        }
    }
}

void TVoxidraConfiguration2014LoginForm::CenterOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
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
    mEyeLocked = true;
    Edit_Password->setText(aPassword);
    // An empty box unlocks at once in the change handling; a filled one stays locked.
    mEyeLocked = !Edit_Password->text().isEmpty();
    mPasswordEyePanel->hide();
}

bool TVoxidraConfiguration2014LoginForm::RememberMe() const {
    return CheckBox_RememberMe->isChecked();
}

void TVoxidraConfiguration2014LoginForm::SetRememberMe(bool aRememberMe) {
    CheckBox_RememberMe->setChecked(aRememberMe);
}

void TVoxidraConfiguration2014LoginForm::DoSignIn() {
    if (mSignInEvent)
        mSignInEvent(this);
}

void TVoxidraConfiguration2014LoginForm::DoCheckForUpdates() {
    if (mCheckForUpdatesEvent)
        mCheckForUpdatesEvent(this);
}

void TVoxidraConfiguration2014LoginForm::DoClearSignInData() {
    if (mClearSignInDataEvent)
        mClearSignInDataEvent(this);
}

QString TVoxidraConfiguration2014LoginForm::DoTranslate(const QString& aText) {
    if (mTranslateEvent)
        return mTranslateEvent(this, aText);
    return aText;
}

void TVoxidraConfiguration2014LoginForm::DoMessageBox(QMessageBox::Icon aIcon, const QString& aText) {
    if (mMessageBoxHandler) {
        mMessageBoxHandler(this, aIcon, aText);
        return;
    }
    QMessageBox box(aIcon, windowTitle(), aText, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TVoxidraConfiguration2014LoginForm::ShowEx() {
    show();
    raise();
    activateWindow();
    if (!Username().isEmpty())
        Edit_Password->setFocus(Qt::OtherFocusReason);
    else
        Edit_Email->setFocus(Qt::OtherFocusReason);
}

QString TVoxidraConfiguration2014LoginForm::ShortenText(const QString& aText, const QFontMetrics& aMetrics,
                                                        int aWidth, bool* aShortened) {
    if (aShortened)
        *aShortened = false;
    if (aMetrics.horizontalAdvance(aText) <= aWidth)
        return aText;
    // Three ASCII dots, as the state line has always shown them.
    static const QString dots = QStringLiteral("...");
    QString text = aText;
    while (!text.isEmpty()) {
        if (aMetrics.horizontalAdvance(text + dots) <= aWidth)
            break;
        text.chop(1);
    }
    if (aShortened)
        *aShortened = true;
    return text + dots;
}

void TVoxidraConfiguration2014LoginForm::ShowState(const QString& aText, const QColor& aColor) {
    QFont font = Panel_SubHeader->font();
    font.setUnderline(false);
    bool shortened = false;
    const QString caption = ShortenText(aText, QFontMetrics(font), Panel_SubHeader->width(), &shortened);
    mStateText = aText;
    mStateShortened = shortened;
    Panel_SubHeader->setText(caption);
    SetTextColor(Panel_SubHeader, aColor);
    font.setUnderline(shortened);
    Panel_SubHeader->setFont(font);
    if (shortened) {
        Panel_SubHeader->setToolTip(PlainToolTip(aText));
        Panel_SubHeader->setCursor(Qt::PointingHandCursor);
    } else {
        Panel_SubHeader->setToolTip(QString());
        Panel_SubHeader->unsetCursor();
    }
    Panel_SubHeader->repaint();
}

void TVoxidraConfiguration2014LoginForm::ShowWholeState() {
    if (mStateShortened)
        DoMessageBox(QMessageBox::NoIcon, mStateText);
}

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

QString TVoxidraConfiguration2014LoginForm::FilterInput(const QString& aText) {
    QString result;
    result.reserve(aText.size());
    for (const QChar c : aText)
        if (c.unicode() >= 32 && c.unicode() <= 127)
            result += c;
    return result;
}

bool TVoxidraConfiguration2014LoginForm::FilterEdit(QLineEdit* aEdit, const QString& aWarningHeader) {
    const QString text = aEdit->text();
    const QString filtered = FilterInput(text);
    if (filtered == text)
        return false;
    // The cursor keeps its place among the characters that stay.
    const int cursor = aEdit->cursorPosition();
    const int keptBeforeCursor = FilterInput(text.left(cursor)).size();
    {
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

void TVoxidraConfiguration2014LoginForm::EditEmailChange() {
    FilterEdit(Edit_Email, QStringLiteral("A user may only consist of"));
    UpdatePlaceholders();
}

void TVoxidraConfiguration2014LoginForm::EditPasswordChange() {
    FilterEdit(Edit_Password, QStringLiteral("A password may only consist of"));
    UpdatePlaceholders();
}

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

void TVoxidraConfiguration2014LoginForm::CloseApplication() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TVoxidraConfiguration2014LoginForm::IsDragArea(QPoint aPos, int aWidth) {
    return !(aPos.x() >= aWidth - 16 && aPos.y() <= 16) && !kEmailPanel.contains(aPos) &&
           !kPasswordPanel.contains(aPos);
}

QLineEdit* TVoxidraConfiguration2014LoginForm::InputBoxAt(QPoint aPos) const {
    if (kEmailPanel.contains(aPos))
        return Edit_Email;
    if (kPasswordPanel.contains(aPos))
        return Edit_Password;
    return nullptr;
}

bool TVoxidraConfiguration2014LoginForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::KeyPress && (aWatched == Edit_Email || aWatched == Edit_Password)) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (aWatched == Edit_Password)
                DoSignIn();
            return true;
        }
    } else if (aEvent->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (mouse->button() == Qt::LeftButton) {
            if (aWatched == Panel_SubHeader && mStateShortened) {
                ShowWholeState();
                return true;
            }
        }
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

void TVoxidraConfiguration2014LoginForm::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(aEvent);
        return;
    }
    const QPoint pos = aEvent->position().toPoint();
    mManualDrag = false;
    mClosePressed = false;
    // The placeholder and the picture around a box let the press through to the window; they belong
    // to the box, and a drag from there put the window manager in move mode and lost the typing.
    if (QLineEdit* box = InputBoxAt(pos)) {
        box->setFocus(Qt::MouseFocusReason);
    } else if (IsDragArea(pos, width())) {
        // The window follows the mouse itself, with a window manager or without. Handing the drag to
        // the window manager (startSystemMove) fails under openbox: the press's pointer grab is still
        // the program's, so the window stays put while the window manager keeps the keyboard.
        mManualDrag = true;
        mDragOffset = aEvent->globalPosition().toPoint() - frameGeometry().topLeft();
    } else if (Image_Close->geometry().contains(pos)) {
        mClosePressed = true;
    }
    aEvent->accept();
}

void TVoxidraConfiguration2014LoginForm::mouseMoveEvent(QMouseEvent* aEvent) {
    if (mManualDrag && (aEvent->buttons() & Qt::LeftButton)) {
        move(aEvent->globalPosition().toPoint() - mDragOffset);
        aEvent->accept();
        return;
    }
    const QPoint pos = aEvent->position().toPoint();
    if (aEvent->buttons() == Qt::NoButton) {
        if (Image_Close->geometry().contains(pos) && !IsDragArea(pos, width()))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(aEvent);
}

void TVoxidraConfiguration2014LoginForm::mouseReleaseEvent(QMouseEvent* aEvent) {
    const QPoint pos = aEvent->position().toPoint();
    if (aEvent->button() == Qt::LeftButton && mClosePressed && Image_Close->geometry().contains(pos) &&
        !IsDragArea(pos, width())) {
        mClosePressed = false;
        CloseApplication();
        aEvent->accept();
        return;
    }
    mClosePressed = false;
    mManualDrag = false;
    QWidget::mouseReleaseEvent(aEvent);
}
