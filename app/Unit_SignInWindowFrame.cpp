#include "Unit_SignInWindowFrame.h"

#include "Unit_AppResources.h"
#include "branding/Unit_BrandingConfig.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

const QColor TSignInWindowFrame::kStateWhite = QColor(0xFF, 0xFF, 0xFF);
const QColor TSignInWindowFrame::kStateGold = QColor(0xFF, 0xD7, 0x00);

namespace {

// Tooltips guess at rich text; a server's text must show as it is.
QString PlainToolTip(const QString& aText) {
    return Qt::mightBeRichText(aText) ? Qt::convertFromPlainText(aText, Qt::WhiteSpaceNormal) : aText;
}

} // namespace

TSignInWindowFrame::TSignInWindowFrame(QSize aSize, QWidget* aParent)
    : QWidget(aParent, Qt::Window | Qt::FramelessWindowHint) {
    InitAppResources();
    // Fixed layout in pixels, as the pictures are drawn; no scaling with the screen's dpi.
    setFixedSize(aSize);
    // The close image lets the mouse through to the window, so the window shows its hand cursor.
    setMouseTracking(true);
}

TSignInWindowFrame::~TSignInWindowFrame() {
    mTranslateEvent = nullptr;
    mMessageBoxHandler = nullptr;
}

QFont TSignInWindowFrame::PixelFont(int aPixelSize, bool aBold) {
    QFont font;
    font.setPixelSize(aPixelSize);
    font.setBold(aBold);
    return font;
}

void TSignInWindowFrame::SetTextColor(QWidget* aWidget, const QColor& aColor) {
    QPalette palette = aWidget->palette();
    palette.setColor(QPalette::WindowText, aColor);
    palette.setColor(QPalette::Text, aColor);
    palette.setColor(QPalette::ButtonText, aColor);
    aWidget->setPalette(palette);
}

void TSignInWindowFrame::CreateFrame(QPoint aHeader, QRect aState, QRect aSettings) {
    Image_Close = new QLabel(this);
    Image_Close->setObjectName(QStringLiteral("Image_Close"));
    Image_Close->setGeometry(width() - 19, 0, 19, 19);
    Image_Close->setPixmap(AppPixmap(QStringLiteral("Image_Close")));
    Image_Close->setCursor(Qt::PointingHandCursor);
    Image_Close->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label_Header = new QLabel(this);
    Label_Header->setObjectName(QStringLiteral("Label_Header"));
    Label_Header->setTextFormat(Qt::PlainText);
    Label_Header->setFont(PixelFont(32, true));
    SetTextColor(Label_Header, Qt::white);
    Label_Header->move(aHeader);
    Label_Header->setAttribute(Qt::WA_TransparentForMouseEvents);

    Panel_SubHeader = new QLabel(this);
    Panel_SubHeader->setObjectName(QStringLiteral("Panel_SubHeader"));
    Panel_SubHeader->setTextFormat(Qt::PlainText);
    Panel_SubHeader->setGeometry(aState);
    Panel_SubHeader->setFont(PixelFont(13));
    Panel_SubHeader->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel_SubHeader->setMargin(0);
    Panel_SubHeader->setIndent(0);
    SetTextColor(Panel_SubHeader, kStateWhite);
    Panel_SubHeader->installEventFilter(this);

    Button_Settings = new QPushButton(this);
    Button_Settings->setObjectName(QStringLiteral("Button_Settings"));
    Button_Settings->setGeometry(aSettings);
    Button_Settings->setIcon(QIcon(AppPixmap(QStringLiteral("ImageList_Settings"))));
    Button_Settings->setIconSize(QSize(20, 20));
    Button_Settings->setAutoDefault(false);
    Button_Settings->setFocusPolicy(Qt::TabFocus);

    PopupMenu_Settings = new QMenu(this);
    PopupMenu_Settings->setObjectName(QStringLiteral("PopupMenu_Settings"));
}

void TSignInWindowFrame::CutOutOf(const QPixmap& aBackground) {
    // An X shape mask, no compositor needed. With Qt 6.4 the key colour has to be masked "in" for
    // setMask to cut it away (the tests check it).
    const QImage picture = aBackground.toImage();
    if (picture.isNull())
        return;
    const QImage mask = picture.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskInColor);
    setMask(QBitmap::fromImage(mask));
}

void TSignInWindowFrame::ApplyBrandFonts() {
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

void TSignInWindowFrame::CenterOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

QString TSignInWindowFrame::DoTranslate(const QString& aText) {
    if (mTranslateEvent)
        return mTranslateEvent(this, aText);
    return aText;
}

void TSignInWindowFrame::DoMessageBox(QMessageBox::Icon aIcon, const QString& aText) {
    if (mMessageBoxHandler) {
        mMessageBoxHandler(this, aIcon, aText);
        return;
    }
    QMessageBox box(aIcon, windowTitle(), aText, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString TSignInWindowFrame::ShortenText(const QString& aText, const QFontMetrics& aMetrics, int aWidth,
                                        bool* aShortened) {
    if (aShortened)
        *aShortened = false;
    if (aMetrics.horizontalAdvance(aText) <= aWidth)
        return aText;
    // Three ASCII dots, as the state line has always shown them. The font's layout finds the prefix
    // in one pass, whatever the text's length (cutting a character at a time and measuring the rest
    // each time froze the window on a long text): it is asked for the prefix followed by its own
    // ellipsis in the room the dots leave, and the prefix is then put right for the dots, which takes
    // a step or two at most.
    static const QString dots = QStringLiteral("...");
    static const QString ellipsis(QChar(0x2026));
    const int room = aWidth - aMetrics.horizontalAdvance(dots) + aMetrics.horizontalAdvance(ellipsis);
    QString text = aMetrics.elidedText(aText, Qt::ElideRight, std::max(room, 0));
    if (text.endsWith(ellipsis))
        text.chop(1);
    if (!aText.startsWith(text))
        text.clear();
    while (!text.isEmpty() && aMetrics.horizontalAdvance(text + dots) > aWidth)
        text.chop(1);
    while (text.size() < aText.size() &&
           aMetrics.horizontalAdvance(aText.left(text.size() + 1) + dots) <= aWidth)
        text = aText.left(text.size() + 1);
    if (aShortened)
        *aShortened = true;
    return text + dots;
}

void TSignInWindowFrame::ShowState(const QString& aText, const QColor& aColor) {
    QFont font = Panel_SubHeader->font();
    font.setUnderline(false);
    bool shortened = false;
    const QString caption = ShortenText(aText, QFontMetrics(font), Panel_SubHeader->width(), &shortened);
    mStateText = aText;
    mStateColor = aColor;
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

void TSignInWindowFrame::ShowWholeState() {
    if (mStateShortened)
        DoMessageBox(QMessageBox::NoIcon, mStateText);
}

void TSignInWindowFrame::CloseApplication() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TSignInWindowFrame::closeEvent(QCloseEvent* aEvent) {
    // Only the window system's close: the program hides and closes its windows itself on its way.
    if (aEvent->spontaneous())
        CloseApplication();
    QWidget::closeEvent(aEvent);
}

void TSignInWindowFrame::keyPressEvent(QKeyEvent* aEvent) {
    if ((aEvent->key() != Qt::Key_Return && aEvent->key() != Qt::Key_Enter) || aEvent->isAutoRepeat()) {
        QWidget::keyPressEvent(aEvent);
        return;
    }
    aEvent->accept();
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && button->isVisible() && button->isEnabled()) {
        button->click();
        return;
    }
    EnterPressed();
}

bool TSignInWindowFrame::IsDragPoint(QPoint aPos) const {
    return !(aPos.x() >= width() - 16 && aPos.y() <= 16);
}

bool TSignInWindowFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::MouseButtonRelease && aWatched == Panel_SubHeader && mStateShortened &&
        static_cast<QMouseEvent*>(aEvent)->button() == Qt::LeftButton) {
        ShowWholeState();
        return true;
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

void TSignInWindowFrame::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(aEvent);
        return;
    }
    const QPoint pos = aEvent->position().toPoint();
    mManualDrag = false;
    mClosePressed = false;
    // The placeholder and the picture around a box let the press through to the window; they belong
    // to the box, and a drag from there put the window manager in move mode and lost the typing.
    if (QWidget* box = InputBoxAt(pos)) {
        box->setFocus(Qt::MouseFocusReason);
    } else if (IsDragPoint(pos)) {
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

void TSignInWindowFrame::mouseMoveEvent(QMouseEvent* aEvent) {
    if (mManualDrag && (aEvent->buttons() & Qt::LeftButton)) {
        move(aEvent->globalPosition().toPoint() - mDragOffset);
        aEvent->accept();
        return;
    }
    const QPoint pos = aEvent->position().toPoint();
    if (aEvent->buttons() == Qt::NoButton) {
        if (Image_Close->geometry().contains(pos) && !IsDragPoint(pos))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(aEvent);
}

void TSignInWindowFrame::mouseReleaseEvent(QMouseEvent* aEvent) {
    const QPoint pos = aEvent->position().toPoint();
    if (aEvent->button() == Qt::LeftButton && mClosePressed && Image_Close->geometry().contains(pos) &&
        !IsDragPoint(pos)) {
        mClosePressed = false;
        CloseApplication();
        aEvent->accept();
        return;
    }
    mClosePressed = false;
    mManualDrag = false;
    QWidget::mouseReleaseEvent(aEvent);
}
