/*
 * A widget that caches three owner-drawn looks (idle, hovered and focused) and shows the one that
 * fits its state. Focus and enter/leave events flip mSelected and mMouseOver and request a
 * repaint; paintEvent takes the matching pixmap, having the paint callback draw it on first need,
 * and ResetBitmaps drops all three. Mouse presses and releases go to the owner's handlers and are
 * accepted, a left press released inside emits clicked, and keys reach the owner as in
 * TKeyPressPanel.
 */
#include "Unit_PanelEx.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TPanelEx::TPanelEx(QWidget* aParent)
    : QWidget(aParent) {}

TPanelEx::~TPanelEx() {
    // The owner's handler may refer to parts of the owner that are already gone.
    mPaintEvent = nullptr;
    mMouseDownEvent = nullptr;
    mMouseUpEvent = nullptr;
    mKeyPressEvent = nullptr;
    mSelectedBitmap.reset();
    mMouseOverBitmap.reset();
    mIdleBitmap.reset();
}

void TPanelEx::SetOnPaint(TPanelExPaintEvent aEvent) {
    mPaintEvent = std::move(aEvent);
    update();
}

void TPanelEx::ResetBitmaps() {
    mIdleBitmap.reset();
    mMouseOverBitmap.reset();
    mSelectedBitmap.reset();
    update();
}

void TPanelEx::DoPaint(QPixmap& aBitmap, bool aSelected, bool aMouseOver) {
    if (mPaintEvent)
        mPaintEvent(this, aBitmap, aSelected, aMouseOver);
}

void TPanelEx::DoMouseDown(Qt::MouseButton aButton, QPoint aPos) {
    if (mMouseDownEvent)
        mMouseDownEvent(this, aButton, aPos);
}

void TPanelEx::DoMouseUp(Qt::MouseButton aButton, QPoint aPos) {
    if (mMouseUpEvent)
        mMouseUpEvent(this, aButton, aPos);
}

bool TPanelEx::DoKeyPress(QChar& aKey) {
    if (!mKeyPressEvent)
        return false;
    mKeyPressEvent(this, aKey);
    return aKey.isNull();
}

void TPanelEx::keyPressEvent(QKeyEvent* aEvent) {
    QChar key = KeyPressChar(aEvent);
    if (!key.isNull() && DoKeyPress(key)) {
        aEvent->accept();
        return;
    }
    QWidget::keyPressEvent(aEvent);
}

void TPanelEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!mPaintEvent) {
        painter.fillRect(rect(), palette().color(backgroundRole()));
        return;
    }
    // Focus wins over hover: a focused panel under the mouse shows the selected look.
    std::unique_ptr<QPixmap>& look = mSelected    ? mSelectedBitmap
                                     : mMouseOver ? mMouseOverBitmap
                                                  : mIdleBitmap;
    if (!look) {
        // Device pixels, so the look stays sharp on a scaled screen.
        const qreal ratio = devicePixelRatioF();
        // A 100×20 panel at ratio 1.5 gets a 150×30 pixmap that draws back at 100×20.
        auto bitmap = std::make_unique<QPixmap>(size() * ratio);
        bitmap->setDevicePixelRatio(ratio);
        // Pre-filled, so whatever the handler leaves unpainted shows the panel's colour.
        bitmap->fill(palette().color(backgroundRole()));
        DoPaint(*bitmap, mSelected, mMouseOver);
        look = std::move(bitmap);
    }
    painter.drawPixmap(0, 0, *look);
}

void TPanelEx::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() == Qt::LeftButton)
        mPressed = true;
    DoMouseDown(aEvent->button(), aEvent->position().toPoint());
    // Accepted whether or not an owner handler is set, so the press never reaches the parent.
    aEvent->accept();
}

void TPanelEx::mouseReleaseEvent(QMouseEvent* aEvent) {
    const bool wasPressed = mPressed;
    mPressed = false;
    DoMouseUp(aEvent->button(), aEvent->position().toPoint());
    aEvent->accept();
    // The owner's mouse-up handler has run before clicked is emitted.
    if (aEvent->button() == Qt::LeftButton && wasPressed && rect().contains(aEvent->position().toPoint()))
        emit clicked();
}

void TPanelEx::focusInEvent(QFocusEvent* aEvent) {
    if (!mSelected) {
        mSelected = true;
        // Only a change repaints; the other look comes from the cache if it was drawn before.
        update();
    }
    QWidget::focusInEvent(aEvent);
}

void TPanelEx::focusOutEvent(QFocusEvent* aEvent) {
    if (mSelected) {
        mSelected = false;
        update();
    }
    QWidget::focusOutEvent(aEvent);
}

void TPanelEx::enterEvent(QEnterEvent* aEvent) {
    if (!mMouseOver) {
        mMouseOver = true;
        update();
    }
    QWidget::enterEvent(aEvent);
}

void TPanelEx::leaveEvent(QEvent* aEvent) {
    if (mMouseOver) {
        mMouseOver = false;
        update();
    }
    QWidget::leaveEvent(aEvent);
}
