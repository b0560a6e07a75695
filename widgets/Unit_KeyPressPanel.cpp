/*
 * A plain widget whose painting and typed keys its owner can take over through callbacks, and
 * which emits clicked for a completed left click. paintEvent hands the whole painting to the paint
 * callback when one is set, else fills the background colour; keyPressEvent turns the key into one
 * character with KeyPressChar and offers it through DoKeyPress; press and release share mPressed
 * to tell a click from a stray release.
 */
#include "Unit_KeyPressPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TKeyPressPanel::TKeyPressPanel(QWidget* aParent)
    : QWidget(aParent) {
    // A replaced painting must own every pixel it draws, so Qt paints no background of its own.
    setAutoFillBackground(false);
}

TKeyPressPanel::~TKeyPressPanel() {
    mPaintEvent = nullptr;
    mKeyPressEvent = nullptr;
}

void TKeyPressPanel::SetOnPaint(TKeyPressPanelPaintEvent aEvent) {
    mPaintEvent = std::move(aEvent);
    update();
}

void TKeyPressPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (mPaintEvent) {
        mPaintEvent(this, painter);
        return;
    }
    // The plain panel: its colour, no bevel and no caption (the owners' labels carry the texts).
    painter.fillRect(rect(), palette().color(backgroundRole()));
}

bool TKeyPressPanel::DoKeyPress(QChar& aKey) {
    if (!mKeyPressEvent)
        return false;
    mKeyPressEvent(this, aKey);
    // The owner consumes a key by clearing it: Enter arrives as 13, a handler that sets it to 0
    // makes this true and the event is accepted.
    return aKey.isNull();
}

QChar KeyPressChar(const QKeyEvent* aEvent) {
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)
        return QChar(13);
    if (aEvent->text().size() == 1)
        return aEvent->text().at(0);
    return QChar();
}

void TKeyPressPanel::keyPressEvent(QKeyEvent* aEvent) {
    QChar key = KeyPressChar(aEvent);
    if (!key.isNull() && DoKeyPress(key)) {
        aEvent->accept();
        return;
    }
    QWidget::keyPressEvent(aEvent);
}

void TKeyPressPanel::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() == Qt::LeftButton)
        mPressed = true;
    QWidget::mousePressEvent(aEvent);
}

void TKeyPressPanel::mouseReleaseEvent(QMouseEvent* aEvent) {
    const bool wasPressed = mPressed;
    mPressed = false;
    if (aEvent->button() == Qt::LeftButton && wasPressed && rect().contains(aEvent->position().toPoint())) {
        aEvent->accept();
        emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(aEvent);
}
