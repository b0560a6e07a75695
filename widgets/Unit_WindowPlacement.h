#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

// Where a window of aDesign size opens on a screen whose free area is aAvailable, its frame adding
// aFrame (none while it is not known): at its design size where that fits, else as large as the area holds
// but not below aMinimum, which gives way only to an area smaller still. Centred; a frame larger than the
// area keeps its title bar in view. A window whose content scrolls (aScrollBarExtent above 0) and that is cut
// one way gets the scroll bar's room the other way where the area has it, so that its content keeps its whole
// width (or height) beside the bar. A window manager that rounds the size down to the window's resize
// increment may take up to aSlack pixels off each way: the window asks for that much more where the area has
// it, so that what it is given still holds its content.
struct TWindowPlacement {
    QRect Geometry;
    QSize Minimum;
};
TWindowPlacement PlaceWindow(QSize aDesign, QSize aMinimum, const QRect& aAvailable, const QMargins& aFrame,
                             int aScrollBarExtent = 0, int aSlack = 0);

// What a window manager may take off a window's size (in the window's own pixels) when it honours the
// resize increment Qt announces at aDevicePixelRatio: scaled, Qt gives every window an increment of
// one pixel of its own, which is qRound(ratio) pixels of the screen (2 at 150 %), and a size that is
// no whole number of increments is rounded down.
int ResizeIncrementSlack(qreal aDevicePixelRatio);

// Keeps a top-level window within its screen's free area: placed by Place, and once more when the
// window manager's frame is known after the window was mapped, should the frame then leave the area.
// With aEveryShow the window is placed afresh each time it is shown (a dialog opened again and
// again); otherwise only its first showing is followed, and where the user puts it later is theirs.
class TScreenPlacement : public QObject {
public:
    TScreenPlacement(QWidget* aWindow, QSize aDesign, QSize aMinimum, int aScrollBarExtent, bool aEveryShow);

    void Place(bool aOnlyWhenOutside);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void PlaceInFrameOnce();

    QWidget* mWindow;
    QSize mDesign;
    QSize mMinimum;
    int mScrollBarExtent;
    bool mEveryShow;
    bool mPlacedInFrame = false;
};

// Scrolls aArea so that aFocused, when it lies in the area's content, is in view with aMargin around
// it; a control larger than the room shows its beginning, where its text starts, not its middle.
void ScrollFocusedControlIntoView(QScrollArea* aArea, QWidget* aFocused, int aMargin);

// Keeps the control that takes the focus in view in a form's scroll area, however the focus came
// there (Tab, a click, the program). A member of the form, not a connection of its own: a form's
// base class closes the window and deletes the children after the form's destructor has run, and the
// focus changes while it does, so the following must end with the form's members, before any of that.
class TFocusInView {
public:
    TFocusInView() = default;
    TFocusInView(const TFocusInView&) = delete;
    TFocusInView& operator=(const TFocusInView&) = delete;
    ~TFocusInView();

    void Follow(QScrollArea* aArea, int aMargin);

private:
    QMetaObject::Connection mConnection;
};
