/*
 * Draws the wizard's small pictures with QPainter rather than loading files, and shows one of them
 * on a 20 x 20 button. Picture turns a resource name into a freshly painted pixmap, and paintEvent
 * asks for one through ResourceName on every repaint. paintEvent then draws a frame whose look
 * follows the focus and hover bits in mTag, which the focus and enter/leave handlers set through
 * SetBit. mEnterGoesOn decides whether Enter clicks the button or is ignored so that it can reach
 * the window. TakeFocusBack sets it; focus arriving by Tab, Backtab or mouse clears it, and so
 * does focus leaving for any reason but window activation.
 */
#include "Unit_WizardIconButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Bit values within mTag: both set give 3, and SetBit clears one without touching the other.
constexpr int kFocusBit = 1;
constexpr int kHoverBit = 2;

// eAdd breaks out to the return below, so eAdd and any value outside the three enumerators both
// yield ADD_16X16.
QString ResourceName(TWizardIconButton::TKind aKind) {
    switch (aKind) {
    case TWizardIconButton::eDelete:
        return QStringLiteral("DELETE_16X16");
    case TWizardIconButton::eConfigure:
        return QStringLiteral("CONFIGURE_16X16");
    case TWizardIconButton::eAdd:
        break;
    }
    return QStringLiteral("ADD_16X16");
}

// Margin and pen scale with aSize. At 16 the pen is about 2.67 wide and the diagonals run from
// (3.52, 3.52) to (12.48, 12.48), with round caps.
void DrawCross(QPainter& aPainter, int aSize, const QColor& aColour) {
    aPainter.setPen(QPen(aColour, aSize / 6.0, Qt::SolidLine, Qt::RoundCap));
    const qreal m = aSize * 0.22;
    aPainter.drawLine(QPointF(m, m), QPointF(aSize - m, aSize - m));
    aPainter.drawLine(QPointF(aSize - m, m), QPointF(m, aSize - m));
}

// At 16 the margin is 3.2, so both bars run from 3.2 to 12.8 and cross at (8, 8).
void DrawPlus(QPainter& aPainter, int aSize, const QColor& aColour) {
    aPainter.setPen(QPen(aColour, aSize / 6.0, Qt::SolidLine, Qt::RoundCap));
    const qreal m = aSize * 0.2;
    aPainter.drawLine(QPointF(aSize / 2.0, m), QPointF(aSize / 2.0, aSize - m));
    aPainter.drawLine(QPointF(m, aSize / 2.0), QPointF(aSize - m, aSize / 2.0));
}

void DrawGear(QPainter& aPainter, int aSize) {
    const QPointF centre(aSize / 2.0, aSize / 2.0);
    aPainter.setPen(QPen(QColor(0x50, 0x50, 0x50), aSize / 8.0, Qt::SolidLine, Qt::RoundCap));
    for (int spoke = 0; spoke < 4; ++spoke) {
        aPainter.save();
        aPainter.translate(centre);
        aPainter.rotate(spoke * 45.0);
        aPainter.drawLine(QPointF(-aSize * 0.42, 0), QPointF(aSize * 0.42, 0));
        aPainter.restore();
    }
    aPainter.setBrush(QColor(0x80, 0x80, 0x80));
    aPainter.drawEllipse(centre, aSize * 0.27, aSize * 0.27);
    aPainter.setBrush(Qt::white);
    aPainter.setPen(Qt::NoPen);
    aPainter.drawEllipse(centre, aSize * 0.1, aSize * 0.1);
}

void DrawScript(QPainter& aPainter, int aSize, bool aProblem) {
    // A page with lines, and a mark in the corner: green tick or amber exclamation.
    aPainter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    aPainter.setBrush(Qt::white);
    aPainter.drawRect(QRectF(aSize * 0.15, aSize * 0.08, aSize * 0.55, aSize * 0.75));
    // At 32 the four lines sit at y 8, 11.84, 15.68 and 19.52.
    for (int line = 0; line < 4; ++line)
        aPainter.drawLine(QPointF(aSize * 0.25, aSize * (0.25 + line * 0.12)),
                          QPointF(aSize * 0.6, aSize * (0.25 + line * 0.12)));
    // At 32 the mark spans 16 to about 30.7 on both axes, so it overlaps the page's lower right
    // corner.
    const QRectF mark(aSize * 0.5, aSize * 0.5, aSize * 0.46, aSize * 0.46);
    aPainter.setPen(Qt::NoPen);
    aPainter.setBrush(aProblem ? QColor(0xE8, 0xA0, 0x00) : QColor(0x2E, 0x9E, 0x3E));
    aPainter.drawEllipse(mark);
    aPainter.setPen(QPen(Qt::white, aSize / 14.0, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = mark.center();
    const qreal r = mark.width() / 2;
    if (aProblem) {
        aPainter.drawLine(QPointF(c.x(), c.y() - r * 0.55), QPointF(c.x(), c.y() + r * 0.1));
        aPainter.drawPoint(QPointF(c.x(), c.y() + r * 0.5));
    } else {
        aPainter.drawLine(QPointF(c.x() - r * 0.5, c.y()), QPointF(c.x() - r * 0.1, c.y() + r * 0.4));
        aPainter.drawLine(QPointF(c.x() - r * 0.1, c.y() + r * 0.4),
                          QPointF(c.x() + r * 0.5, c.y() - r * 0.4));
    }
}

} // namespace

TWizardIconButton::TWizardIconButton(TKind aKind, QWidget* aParent)
    : QAbstractButton(aParent)
    , mKind(aKind) {
    // The fixed 20 x 20 leaves a 2-pixel border around the 16 x 16 picture that paintEvent draws
    // at (2, 2). StrongFocus lets both Tab and a click give focus, which are the reasons
    // focusInEvent checks.
    setFixedSize(20, 20);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// Only a name ending in 32X32 gives a 32-pixel picture. Names are matched exactly, so any other
// name, including an unknown 32X32 one, comes out as a grey square of its size. A new pixmap is
// painted on every call.
QPixmap TWizardIconButton::Picture(const QString& aName) {
    const bool large = aName.endsWith(QStringLiteral("32X32"));
    const int size = large ? 32 : 16;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (aName == QLatin1String("DELETE_16X16"))
        DrawCross(painter, size, QColor(0xC8, 0x28, 0x28));
    else if (aName == QLatin1String("ADD_16X16"))
        DrawPlus(painter, size, QColor(0x2E, 0x8B, 0x3E));
    else if (aName == QLatin1String("CONFIGURE_16X16"))
        DrawGear(painter, size);
    else if (aName == QLatin1String("SCRIPT_OK_32X32") || aName == QLatin1String("SCRIPT_PROBLEM_32X32"))
        DrawScript(painter, size, aName == QLatin1String("SCRIPT_PROBLEM_32X32"));
    else
        painter.fillRect(picture.rect(), Qt::gray);
    return picture;
}

void TWizardIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The add button's square takes the parent's window colour so that it blends into the step;
    // without a parent, and for the other kinds, the square is white.
    const QColor square = mKind == eAdd && parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                                          : QColor(Qt::white);
    painter.fillRect(rect(), square);
    painter.drawPixmap(2, 2, Picture(ResourceName(mKind)));
    const bool focused = mTag & kFocusBit;
    const bool hovered = mTag & kHoverBit;
    // The add button has a frame only while it is focused or hovered; the others always have one,
    // pale when idle and black otherwise.
    if (mKind == eAdd && !focused && !hovered)
        return;
    QColor colour = mKind == eAdd ? QColor(Qt::gray) : QColor(Qt::black);
    if (mKind != eAdd && !focused && !hovered)
        colour = QColor(0xC0, 0xC0, 0xC0);
    // Hover alone dots the frame; focus (with or without hover) draws it solid.
    painter.setPen(QPen(colour, 1, focused || !hovered ? Qt::SolidLine : Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one keeps the 1-pixel pen inside the widget, so the frame runs from 0 to 19.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TWizardIconButton::TakeFocusBack() {
    // Also while the wizard is not yet active again: the focus comes with its activation.
    mEnterGoesOn = true;
    setFocus(Qt::OtherFocusReason);
}

void TWizardIconButton::keyPressEvent(QKeyEvent* aEvent) {
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
        // The Enter after the button's window is meant for Next: clicking again brought the window back.
        if (mEnterGoesOn) {
            // Ignored, the key goes on to the parent widgets instead of clicking this button.
            aEvent->ignore();
            return;
        }
        click();
        return;
    }
    // Space and other keys get the base button's handling.
    QAbstractButton::keyPressEvent(aEvent);
}

void TWizardIconButton::SetBit(int aBit, bool aOn) {
    // For example, mTag 3 with the hover bit cleared becomes 1; update schedules a repaint so that
    // the frame follows.
    mTag = aOn ? (mTag | aBit) : (mTag & ~aBit);
    update();
}

void TWizardIconButton::focusInEvent(QFocusEvent* aEvent) {
    // Come to by Tab or the mouse, Enter clicks it again.
    const Qt::FocusReason reason = aEvent->reason();
    // Programmatic and window-activation focus keep mEnterGoesOn, so the flag set by TakeFocusBack
    // holds while the window comes back.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
        mEnterGoesOn = false;
    SetBit(kFocusBit, true);
    QAbstractButton::focusInEvent(aEvent);
}

void TWizardIconButton::focusOutEvent(QFocusEvent* aEvent) {
    // Another window in between keeps it; the focus gone elsewhere in the step does not.
    if (aEvent->reason() != Qt::ActiveWindowFocusReason)
        mEnterGoesOn = false;
    SetBit(kFocusBit, false);
    QAbstractButton::focusOutEvent(aEvent);
}

void TWizardIconButton::enterEvent(QEnterEvent* aEvent) {
    SetBit(kHoverBit, true);
    QAbstractButton::enterEvent(aEvent);
}

void TWizardIconButton::leaveEvent(QEvent* aEvent) {
    SetBit(kHoverBit, false);
    QAbstractButton::leaveEvent(aEvent);
}
