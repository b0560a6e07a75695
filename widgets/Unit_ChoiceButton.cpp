/*
 * Paints the command link as its base class does and then, only while it has the focus, draws a
 * rounded 2-pixel frame over it in the active palette's highlight colour.
 */
#include "Unit_ChoiceButton.h"

#include <QPainter>

TChoiceButton::TChoiceButton(QWidget* aParent)
    : QCommandLinkButton(aParent) {}

TChoiceButton::TChoiceButton(const QString& aText, QWidget* aParent)
    : QCommandLinkButton(aText, aParent) {}

TChoiceButton::TChoiceButton(const QString& aText, const QString& aDescription, QWidget* aParent)
    : QCommandLinkButton(aText, aDescription, aParent) {}

void TChoiceButton::paintEvent(QPaintEvent* aEvent) {
    QCommandLinkButton::paintEvent(aEvent);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The one-pixel inset keeps the 2-pixel pen, centred on the path, inside the widget rather
    // than half clipped at its edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
}
