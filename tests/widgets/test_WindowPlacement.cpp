#include "Unit_WindowPlacement.h"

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
    };
    for (const Case& c : cases) {
        const auto placement = PlaceWindow(design, minimum, c.Available, c.Frame);
        EXPECT_EQ(placement.Geometry, c.Geometry) << c.Label;
        EXPECT_EQ(placement.Minimum, c.Minimum) << c.Label;
        EXPECT_TRUE(c.Available.contains(placement.Geometry.marginsAdded(c.Frame))) << c.Label;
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

} // namespace
