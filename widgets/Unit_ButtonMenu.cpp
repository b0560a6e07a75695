/*
 * An event filter on the button records whether its last press came from the mouse or the
 * keyboard, and Popup places the menu from that record and then clears it, so Popup belongs right
 * after the press it answers.
 */
#include "Unit_ButtonMenu.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QWidget>

TButtonMenu::TButtonMenu(QWidget* aButton)
    : QObject(aButton)
    , mButton(aButton) {
    aButton->installEventFilter(this);
}

bool TButtonMenu::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == mButton) {
        if (aEvent->type() == QEvent::MouseButtonRelease)
            mByMouse = true;
        else if (aEvent->type() == QEvent::KeyPress || aEvent->type() == QEvent::KeyRelease)
            mByMouse = false;
    }
    return QObject::eventFilter(aWatched, aEvent);
}

void TButtonMenu::Popup(QMenu* aMenu) {
    const QPoint at = mByMouse ? QCursor::pos() : mButton->mapToGlobal(QPoint(0, mButton->height()));
    // A later Popup without a new mouse press opens under the button.
    mByMouse = false;
    aMenu->popup(at);
}
