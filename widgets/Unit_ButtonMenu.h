#pragma once

#include <QObject>

class QMenu;
class QWidget;

// Opens the menu of a button where the user looks: at the pointer after a click, under the button
// when the keyboard pressed it (the pointer may be anywhere then).
class TButtonMenu : public QObject {
    Q_OBJECT
public:
    // Watches how aButton is pressed; owned by it.
    explicit TButtonMenu(QWidget* aButton);

    // Opens aMenu for the press that has just happened.
    void Popup(QMenu* aMenu);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QWidget* mButton;
    // The last press of the button came from the mouse, not the keyboard.
    bool mByMouse = false;
};
