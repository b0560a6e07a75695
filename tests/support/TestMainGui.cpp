#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The offscreen screen is the size of the Xvfb screen the suite runs in, so that a window meets
    // the same room with and without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VOX_TEST_SCREEN);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
