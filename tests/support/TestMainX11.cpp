// Main of the x11 tests: the real X server when there is one (the suite runs inside Xvfb); without one
// the offscreen platform, on which the checks that need the server skip.
#include <QApplication>
#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, ...) collide with the names above.
#include <X11/Xlib.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM",
                qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen:configfile=" VOX_TEST_SCREEN : "xcb");
    // Tests may read the screen from a thread of their own, over a display connection of its own.
    XInitThreads();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
