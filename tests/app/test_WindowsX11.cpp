// Runs under a real X server (Xvfb), where stacking, the shape mask and moving are the server's.
#include "ConfigurationFormFixture.h"
#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "Unit_VoxidraConfiguration2014SplashForm.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "X11Desktop.h"

namespace {

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QImage GrabScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Screenshots land in the test's working folder, inside the build folder.
void Save(const QImage& aImage, const QString& aName) {
    aImage.save(QDir::currentPath() + QLatin1Char('/') + aName);
}

// A plain frameless window in one colour, to stack against.
void ShowPlainWindow(QWidget& aWindow, const QColor& aColor, const QRect& aGeometry) {
    aWindow.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    aWindow.setAutoFillBackground(true);
    QPalette palette = aWindow.palette();
    palette.setColor(QPalette::Window, aColor);
    aWindow.setPalette(palette);
    aWindow.setGeometry(aGeometry);
    aWindow.show();
    aWindow.raise();
}

void Settle() {
    QTest::qWait(300);
    QCoreApplication::processEvents();
}

} // namespace

TEST(WindowsX11, SignInWindowIsCutOutAlongItsKeyColour) {
    if (!OnX11())
        GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb under an X server";
    // A plain window behind, in a colour of its own, shows through the cut-out corners.
    QWidget behind;
    ShowPlainWindow(behind, QColor(0x11, 0x22, 0x33), QRect(80, 80, 500, 450));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));

    TVoxidraConfiguration2014LoginForm form;
    form.LanguageChanged();
    form.SetUsername(QStringLiteral("demo@example.com"));
    form.move(100, 100);
    form.ShowEx();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A password typed here brings up the eye, which the screenshot then shows.
    QTest::keyClicks(form.findChild<QWidget*>(QStringLiteral("Edit_Password")), QStringLiteral("demo"));
    Settle();
    const QImage screen = GrabScreen();
    Save(screen, QStringLiteral("signin-window.png"));
    const QPoint origin = form.geometry().topLeft();
    EXPECT_EQ(screen.pixelColor(origin + QPoint(0, 0)), QColor(0x11, 0x22, 0x33))
        << "the corner is see-through";
    EXPECT_EQ(screen.pixelColor(origin + QPoint(371, 312)), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(screen.pixelColor(origin + QPoint(186, 233)), QColor(0xEE, 0xEE, 0xEE)) << "the body is drawn";
}

TEST(WindowsX11, SplashStaysOverAWindowRaisedAboveIt) {
    if (!OnX11())
        GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb under an X server";
    TVoxidraConfiguration2014SplashForm splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    splash.ShowState(QStringLiteral("Signing in"), QStringLiteral("Verifying credentials"));

    QWidget cover;
    ShowPlainWindow(cover, QColor(0xAA, 0x00, 0xAA), splash.geometry().adjusted(-20, -20, 20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    Settle();

    splash.ShowState(QStringLiteral("Signing in"), QStringLiteral("Retrieving recognition data"));
    Settle();
    const QImage screen = GrabScreen();
    Save(screen, QStringLiteral("splash-over-window.png"));
    const QPoint inside = splash.geometry().topLeft() + QPoint(4, 4);
    EXPECT_EQ(screen.pixelColor(inside), QColor(0x40, 0x95, 0x5B));
    EXPECT_EQ(screen.pixelColor(cover.geometry().topLeft() + QPoint(5, 5)), QColor(0xAA, 0x00, 0xAA));
}

TEST(WindowsX11, SignInWindowMovesWithTheMouseWithoutAWindowManager) {
    if (!OnX11())
        GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb under an X server";
    // With a window manager the server moves the window itself; the window follows only without one.
    if (TX11Display().WindowManagerRunning())
        GTEST_SKIP() << "a window manager runs on this X server";
    TVoxidraConfiguration2014LoginForm form;
    form.move(200, 150);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint start = form.pos();
    const QPoint press(100, 30);
    const QPoint globalPress = form.mapToGlobal(press);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(press), QPointF(globalPress), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &down);
    const QPoint globalMove = globalPress + QPoint(60, 40);
    QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(60, 40)), QPointF(globalMove), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(press + QPoint(60, 40)), QPointF(globalMove),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.pos() == start + QPoint(60, 40); }, 5000))
        << "the window is at " << form.pos().x() << ',' << form.pos().y();
}

TEST(WindowsX11, ConfigurationWindowIsDrawnWhenTheSignInShowsIt) {
    if (!OnX11())
        GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb under an X server";
    using TForm = TVoxidraConfiguration2014ConfigurationForm;
    TFakeCentral central;
    TFakeServiceControl service;
    TForm form(central, central, service);
    form.Initialize();
    form.StateSignedIn();
    // Nothing is served in between: this is what the user sees while the sign-in goes on blocking.
    const QImage screen = GrabScreen();
    const QPoint origin = form.geometry().topLeft();
    EXPECT_EQ(screen.pixelColor(origin + QPoint(TForm::kMenuWidth / 2, 300)), TForm::kMenuColor)
        << "the menu column is drawn";
    EXPECT_EQ(screen.pixelColor(origin + QPoint(TForm::kWidth - 20, TForm::kHeight / 2)), QColor(Qt::white))
        << "the page is drawn";
}

int main(int argc, char** argv) {
    // A real X server when there is one (the suite runs inside Xvfb); without one the checks skip.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
