#include "Unit_WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Qt reports the frame of a window the window manager is still framing as the difference to an empty
// frame rectangle: margins below zero, which no frame has.
bool FrameKnown(const QMargins& aFrame) {
    return !aFrame.isNull() && aFrame.left() >= 0 && aFrame.top() >= 0 && aFrame.right() >= 0 &&
           aFrame.bottom() >= 0;
}

} // namespace

TWindowPlacement PlaceWindow(QSize aDesign, QSize aMinimum, const QRect& aAvailable, const QMargins& aFrame,
                             int aScrollBarExtent, int aSlack) {
    const QMargins margins = FrameKnown(aFrame) ? aFrame : QMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize room = (aAvailable.size() - frame).expandedTo(QSize(1, 1));
    TWindowPlacement placement;
    placement.Minimum = aMinimum.boundedTo(room);
    QSize size = aDesign.boundedTo(room).expandedTo(placement.Minimum);
    if (aScrollBarExtent > 0) {
        // One bar takes its room from the other direction: without it there, the content would
        // scroll both ways where it needed to scroll only one.
        if (size.height() < aDesign.height())
            size.setWidth(std::max(size.width(), std::min(aDesign.width() + aScrollBarExtent, room.width())));
        if (size.width() < aDesign.width())
            size.setHeight(
                std::max(size.height(), std::min(aDesign.height() + aScrollBarExtent, room.height())));
    }
    size = (size + QSize(aSlack, aSlack)).boundedTo(room);
    const QSize outer = size + frame;
    const QPoint corner(aAvailable.x() + std::max(0, (aAvailable.width() - outer.width()) / 2),
                        aAvailable.y() + std::max(0, (aAvailable.height() - outer.height()) / 2));
    placement.Geometry = QRect(corner + QPoint(margins.left(), margins.top()), size);
    return placement;
}

int ResizeIncrementSlack(qreal aDevicePixelRatio) {
    // Unscaled, Qt announces no increment at all.
    if (aDevicePixelRatio <= 1)
        return 0;
    const int increment = qRound(aDevicePixelRatio);
    return static_cast<int>(std::ceil((increment - 1) / aDevicePixelRatio));
}

TScreenPlacement::TScreenPlacement(QWidget* aWindow, QSize aDesign, QSize aMinimum, int aScrollBarExtent,
                                   bool aEveryShow)
    : QObject(aWindow)
    , mWindow(aWindow)
    , mDesign(aDesign)
    , mMinimum(aMinimum)
    , mScrollBarExtent(aScrollBarExtent)
    , mEveryShow(aEveryShow) {
    mWindow->installEventFilter(this);
}

void TScreenPlacement::Place(bool aOnlyWhenOutside) {
    QScreen* screen = mWindow->screen() ? mWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (aOnlyWhenOutside && area.contains(mWindow->frameGeometry()))
        return;
    // Before the window is on the screen its frame is not known, and counts as none.
    const QMargins frame = mWindow->windowHandle() ? mWindow->windowHandle()->frameMargins() : QMargins();
    const TWindowPlacement placement = PlaceWindow(mDesign, mMinimum, area, frame, mScrollBarExtent,
                                                   ResizeIncrementSlack(mWindow->devicePixelRatioF()));
    mWindow->setMinimumSize(placement.Minimum);
    mWindow->setGeometry(placement.Geometry);
}

void TScreenPlacement::PlaceInFrameOnce() {
    // The window manager frames the window after it is mapped; Qt learns the frame from the same
    // notices that move the window or expose it. A title bar or border that left the screen's free
    // area then moves the window, at a smaller size where the area has less room.
    QWindow* handle = mWindow->windowHandle();
    if (mPlacedInFrame || !mWindow->isVisible() || !handle || !FrameKnown(handle->frameMargins()))
        return;
    mPlacedInFrame = true;
    handle->removeEventFilter(this);
    Place(true);
}

bool TScreenPlacement::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == mWindow) {
        if (aEvent->type() == QEvent::Show && !aEvent->spontaneous()) {
            // Sent before the window is mapped: a placement here is where it appears.
            if (mEveryShow) {
                mPlacedInFrame = false;
                Place(false);
            }
            if (!mPlacedInFrame && mWindow->windowHandle())
                mWindow->windowHandle()->installEventFilter(this);
        } else if (aEvent->type() == QEvent::Move) {
            PlaceInFrameOnce();
        }
    } else if (aWatched == mWindow->windowHandle() && aEvent->type() == QEvent::Expose) {
        PlaceInFrameOnce();
    }
    return QObject::eventFilter(aWatched, aEvent);
}

void ScrollFocusedControlIntoView(QScrollArea* aArea, QWidget* aFocused, int aMargin) {
    QWidget* content = aArea->widget();
    if (!aFocused || !content || !content->isAncestorOf(aFocused))
        return;
    aArea->ensureWidgetVisible(aFocused, aMargin, aMargin);
    const QRect control(aFocused->mapTo(content, QPoint(0, 0)), aFocused->size());
    const QSize room = aArea->viewport()->size();
    if (control.width() > room.width())
        aArea->horizontalScrollBar()->setValue(control.left() - aMargin);
    if (control.height() > room.height())
        aArea->verticalScrollBar()->setValue(control.top() - aMargin);
}

TFocusInView::~TFocusInView() {
    QObject::disconnect(mConnection);
}

void TFocusInView::Follow(QScrollArea* aArea, int aMargin) {
    QObject::disconnect(mConnection);
    mConnection =
        QObject::connect(qApp, &QApplication::focusChanged, aArea, [aArea, aMargin](QWidget*, QWidget* aNow) {
            ScrollFocusedControlIntoView(aArea, aNow, aMargin);
        });
}
