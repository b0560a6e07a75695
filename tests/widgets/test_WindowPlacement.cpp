#include "Unit_WindowPlacement.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "QtPrinters.h"

namespace {

// A window placed at its design size on a screen with less room (a laptop's, or any at 150 %) had its
// left edge, title bar and close button off the screen.
TEST(WindowPlacement, AWindowOpensInsideTheScreensFreeArea) {
    const QSize design(894, 600);
    const QSize minimum(640, 420);
    struct Case {
        const char* Label;
        QRect Available;
        QMargins Frame;
        QRect Geometry;
        QSize Minimum;
    };
    const Case cases[] = {
        {"room to spare: the design size, centred", QRect(0, 0, 1280, 1024), QMargins(),
         QRect(193, 212, 894, 600), minimum},
        {"the frame counts", QRect(0, 0, 1280, 1024), QMargins(1, 13, 1, 3),
         QRect(192 + 1, 204 + 13, 894, 600), minimum},
        {"a panel above: the area's own origin", QRect(0, 30, 1280, 994), QMargins(),
         QRect(193, 227, 894, 600), minimum},
        {"1280 x 1024 at 150 %", QRect(0, 0, 853, 683), QMargins(1, 13, 1, 3), QRect(1, 13 + 33, 851, 600),
         minimum},
        {"exactly the design size with its frame", QRect(0, 0, 896, 616), QMargins(1, 13, 1, 3),
         QRect(1, 13, 894, 600), minimum},
        {"a small screen: as much as there is", QRect(0, 0, 800, 500), QMargins(2, 20, 2, 2),
         QRect(2, 20, 796, 478), minimum},
        {"smaller than the minimum: the minimum gives way", QRect(0, 0, 600, 400), QMargins(2, 20, 2, 2),
         QRect(2, 20, 596, 378), QSize(596, 378)},
        {"a second screen to the right", QRect(1280, 0, 853, 683), QMargins(), QRect(1280, 41, 853, 600),
         minimum},
        // What Qt reports for a wizard shown again while the window manager frames it: the window was
        // placed as if the area were larger by its own size, half off the screen.
        {"a frame not known yet counts as none", QRect(0, 0, 853, 683), QMargins(0, 0, -894, -600),
         QRect(0, 41, 853, 600), minimum},
    };
    for (const Case& c : cases) {
        const auto placement = PlaceWindow(design, minimum, c.Available, c.Frame);
        EXPECT_EQ(placement.Geometry, c.Geometry) << c.Label;
        EXPECT_EQ(placement.Minimum, c.Minimum) << c.Label;
        const QMargins frame = c.Frame.right() < 0 ? QMargins() : c.Frame;
        EXPECT_TRUE(c.Available.contains(placement.Geometry.marginsAdded(frame))) << c.Label;
    }
}

// At 200 % on a 1920 x 1080 screen a wizard's step page is cut at the bottom: its vertical scroll bar
// took the page's width, so that the page scrolled sideways too. The window gets the bar's room
// beside the page where the screen has it.
TEST(WindowPlacement, AWindowCutOneWayGetsTheScrollBarsRoomTheOtherWay) {
    const QSize design(758, 540);
    const QSize minimum(480, 320);
    constexpr int kBar = 15;
    struct Case {
        const char* Label;
        QRect Available;
        QMargins Frame;
        QRect Geometry;
    };
    const Case cases[] = {
        {"room to spare: the design size", QRect(0, 0, 1280, 1024), QMargins(1, 13, 1, 3),
         QRect(260 + 1, 234 + 13, 758, 540)},
        {"cut at the bottom: the bar's width beside the page", QRect(0, 0, 960, 540), QMargins(1, 13, 1, 3),
         QRect(92 + 1, 13, 758 + kBar, 524)},
        {"cut at the side: the bar's height below the page", QRect(0, 0, 740, 700), QMargins(),
         QRect(0, 72, 740, 540 + kBar)},
        {"cut both ways: only the room there is", QRect(0, 0, 700, 500), QMargins(), QRect(0, 0, 700, 500)},
        {"cut at the bottom, the bar's width only partly there", QRect(0, 0, 765, 500), QMargins(),
         QRect(0, 0, 765, 500)},
    };
    for (const Case& c : cases) {
        const auto placement = PlaceWindow(design, minimum, c.Available, c.Frame, kBar);
        EXPECT_EQ(placement.Geometry, c.Geometry) << c.Label;
        EXPECT_TRUE(c.Available.contains(placement.Geometry.marginsAdded(c.Frame))) << c.Label;
    }
}

// At 150 % Qt gives a window a resize increment of 2 screen pixels, counted from its minimum; openbox
// honours it and rounded the wizard's 1137 pixels down to 1136, 757 of the window's own: one short of
// the page, which then scrolled both ways. What a window manager grants, in the window's pixels, is
// worked out here as Qt and the window manager do it, for each scale a desktop offers.
TEST(WindowPlacement, TheSizeAWindowManagerGrantsStillHoldsTheContentAtEveryScale) {
    const QSize design(758, 540);
    const QSize minimum(480, 320);
    constexpr int kBar = 15;
    const QMargins frame(1, 13, 1, 3);
    struct Case {
        qreal Scale;
        int Slack;
    };
    const Case cases[] = {{1, 0}, {1.25, 0}, {1.5, 1}, {1.75, 1}, {2, 1}, {2.5, 1}, {3, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ResizeIncrementSlack(c.Scale), c.Slack) << c.Scale;
        const int increment = c.Scale > 1 ? qRound(c.Scale) : 1;
        const auto native = [&](int aLogical) { return qRound(aLogical * c.Scale); };
        const auto granted = [&](int aAsked, int aMinimum) {
            const int base = native(aMinimum);
            const int screen = base + (native(aAsked) - base) / increment * increment;
            return qRound(screen / c.Scale);
        };
        for (const QSize screen : {QSize(1920, 1080), QSize(1280, 1024)}) {
            const QRect available(QPoint(0, 0), screen / c.Scale);
            const auto placement = PlaceWindow(design, minimum, available, frame, kBar, c.Slack);
            const QSize asked = placement.Geometry.size();
            const QSize given(granted(asked.width(), placement.Minimum.width()),
                              granted(asked.height(), placement.Minimum.height()));
            // Where the design fits, the window holds it whole; where it is cut one way, the bar's
            // room beside it is kept.
            const int wanted = asked.height() < design.height() ? design.width() + kBar : design.width();
            const std::string row =
                ::testing::PrintToString(c.Scale) + " on " + ::testing::PrintToString(screen);
            EXPECT_GE(given.width(), std::min(wanted, available.width() - 2)) << row;
            if (asked.height() >= design.height()) {
                EXPECT_GE(given.height(), design.height()) << row;
            }
            EXPECT_TRUE(available.contains(placement.Geometry.marginsAdded(frame))) << c.Scale;
        }
    }
}

// A form's base class closes its window and deletes its children after the form's own destructor has
// run, and the focus changes while it does; a following that lived on then reached a half-destroyed
// form and its deleted scroll area. The following ends with the member that holds it.
TEST(FocusInView, FollowsTheFocusIntoViewUntilItsHolderGoes) {
    QWidget window;
    auto* area = new QScrollArea(&window);
    auto* content = new QWidget;
    auto* top = new QLineEdit(content);
    auto* below = new QLineEdit(content);
    below->move(0, 900);
    content->resize(200, 1000);
    area->setWidget(content);
    area->resize(200, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    top->setFocus();
    {
        TFocusInView following;
        following.Follow(area, 4);
        below->setFocus();
        EXPECT_GT(area->verticalScrollBar()->value(), 0)
            << "the control that took the focus was not scrolled into view";
        top->setFocus();
        EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    }
    below->setFocus();
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "the following outlived the member that held it";
}

} // namespace
