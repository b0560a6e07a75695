// The windows as a user meets them on a desktop: a real X server with a window manager (openbox),
// which maps windows on its own time, places them, decorates them with their titles and takes presses
// for moves. Real pointer and key events go through XTest.

#include "ConfigurationFormFixture.h"
#include "ProgramParts.h"
#include "Unit_PelmoraLoginForm.h"
#include "Unit_Voxidra2014LogForm.h"
#include "Unit_Voxidra2014SynchronizationInfoForm.h"
#include "Unit_VoxidraConfiguration2014.h"
#include "Unit_VoxidraConfiguration2014ConfigurationForm.h"
#include "Unit_VoxidraConfiguration2014LocationInfoForm.h"
#include "Unit_VoxidraConfiguration2014LoginForm.h"
#include "Unit_VoxidraConfiguration2014MainForm.h"
#include "Unit_VoxidraConfiguration2014ReplicatorNameForm.h"
#include "Unit_VoxidraConfiguration2014SplashForm.h"

#include "Unit_FakeCloudServer.h"

#include "branding/Unit_BrandingConfig.h"
#include "https/Unit_HttpsWithCertCheck.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "FreshUserFolders.h"
#include "QtPrinters.h"
#include "X11Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Screenshots land in the test's working folder, inside the build folder.
void Save(const QImage& aImage, const QString& aName) {
    aImage.save(QDir::currentPath() + QLatin1Char('/') + aName);
}

class WindowManagerX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnX11())
            GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb under an X server";
        if (!mWindowManager.Running())
            GTEST_SKIP() << "needs openbox (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(mHome.isValid());
        UseFreshUserFolders(mHome);
    }

    TWindowManager mWindowManager;
    TX11Display mDisplay;
    QTemporaryDir mHome;
};

// A press on an empty box's placeholder used to start the borderless window's drag: the window manager
// went into move mode, and what the user typed next was lost.
TEST_F(WindowManagerX11, APressOnAnInputPanelFocusesItsBoxAndNeverMovesTheWindow) {
    TVoxidraConfiguration2014LoginForm form;
    form.LanguageChanged();
    form.ShowEx();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* email = form.findChild<QLineEdit*>(QStringLiteral("Edit_Email"));
    auto* password = form.findChild<QLineEdit*>(QStringLiteral("Edit_Password"));
    ASSERT_TRUE(email && password);
    struct Case {
        const char* mName;
        QPoint mPress;
        QLineEdit* mBox;
    };
    const Case cases[] = {
        {"password placeholder", QPoint(200, 172), password},
        {"user-name placeholder", QPoint(200, 115), email},
        {"password icon", QPoint(38, 172), password},
        {"user-name icon", QPoint(38, 115), email},
        {"lower edge of the user-name picture", QPoint(200, 136), email},
    };
    TPointerSpy pointer(form);
    for (const Case& c : cases) {
        email->clear();
        password->clear();
        QCoreApplication::processEvents();
        const QPoint start = form.geometry().topLeft();
        // A press that started a window manager's move never brings the window its drag and release:
        // the checks below tell what the user then meets.
        (void)mDisplay.PressDragRelease(form.mapToGlobal(c.mPress), QPoint(60, 40), pointer);
        // The user types once the click has put the cursor in the box.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.mBox->hasFocus(); }, 5000)) << c.mName << ": no focus";
        mDisplay.Type("ab");
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.mBox->text() == QLatin1String("ab"); }, 5000))
            << c.mName << ": the box holds \"" << c.mBox->text().toStdString() << '"';
        EXPECT_EQ(form.geometry().topLeft(), start) << c.mName << ": the window moved";
        if (::testing::Test::HasFailure()) {
            Save(mDisplay.Grab(form.screen()->geometry()), QStringLiteral("wm-press-%1.png").arg(c.mName));
            mDisplay.Button(false);
            break;
        }
    }

    // The header still drags the window, under the window manager too: the checks above could see a
    // move.
    const QPoint start = form.geometry().topLeft();
    const QPoint header = form.mapToGlobal(QPoint(150, 30));
    ASSERT_TRUE(mDisplay.PressDragRelease(header, QPoint(60, 40), pointer))
        << "the window got the press, each step of the drag and the release";
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.geometry().topLeft() == start + QPoint(60, 40); }, 5000))
        << "a press on the header drags the window; it went to " << form.geometry().x() << ','
        << form.geometry().y();
}

// Qt appended the application's display name to every title, and the dialogs' captions were cut in
// the title bar.
TEST_F(WindowManagerX11, WindowTitlesAreTheCaptionsAlone) {
    PrepareProgram({});
    TVoxidraConfiguration2014Translator translator;
    TVoxidraConfiguration2014LoginForm login;
    login.SetOnTranslate([&](QObject*, const QString& aText) { return translator.Translate(aText); });
    login.LanguageChanged();
    TFakeCentral central;
    TFakeServiceControl service;
    TVoxidraConfiguration2014ConfigurationForm configuration(central, central, service);
    configuration.Initialize();
    TVoxidraConfiguration2014LocationInfoForm location;
    TVoxidraConfiguration2014ReplicatorNameForm name;
    TVoxidra2014SynchronizationInfoForm synchronization;
    synchronization.Initialize(true);
    TVoxidra2014LogForm logs;
    const std::pair<QWidget*, QString> windows[] = {
        {&login, Brand().Application},
        {&configuration, Brand().Application},
        {&location, QStringLiteral("Enter the import number settings")},
        {&name, QStringLiteral("Recognition name")},
        {&synchronization, QStringLiteral("Synchronization")},
        {&logs, QStringLiteral("Logs")},
    };
    for (const auto& [window, caption] : windows) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << caption.toStdString();
        EXPECT_EQ(mDisplay.TextProperty(window->winId(), "_NET_WM_NAME"), caption);
        if (window == &location) {
            // The decoration is the window manager's; its frame comes after the map, when the window
            // manager says so. The frame is read from the X server: Qt learns it from a notice of its
            // own, which may come later still.
            ASSERT_TRUE(mDisplay.WaitForFrameExtents(location.winId(), 60000))
                << "the dialog is never framed";
            const QRect frame = mDisplay.FrameGeometry(location.winId());
            const QRect client = mDisplay.ScreenRect(location.winId());
            EXPECT_GT(frame.height(), client.height()) << "the dialog has no title bar";
            Save(mDisplay.Grab(frame.adjusted(-2, -2, 2, 2)), QStringLiteral("wm-dialog-title.png"));
            // The title bar shows the caption as it is, with room for it beside the window's buttons.
            const QString shown = mDisplay.TextProperty(window->winId(), "_NET_WM_VISIBLE_NAME");
            EXPECT_TRUE(shown.isEmpty() || shown == caption) << shown.toStdString();
            EXPECT_GT(frame.width(), QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 3 * 20)
                << "the caption is cut";
        }
        window->hide();
    }
}

// The traffic-log window used to open where the window manager put it, at the screen's top-left.
TEST_F(WindowManagerX11, TheTrafficLogWindowOpensCentred) {
    // The configuration window is open when the local service asks for the logs; a window manager
    // that places new windows where they cover nothing puts an unplaced window elsewhere.
    TFakeCentral central;
    TFakeServiceControl service;
    TVoxidraConfiguration2014ConfigurationForm configuration(central, central, service);
    configuration.Initialize();
    configuration.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&configuration));
    TVoxidra2014LogForm logs;
    logs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&logs));
    const QPoint centre = logs.screen()->availableGeometry().center();
    // The frame that the window manager adds makes the client area sit a little off the centre.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (logs.frameGeometry().center() - centre).manhattanLength() <= 30; }, 3000))
        << "frame at " << logs.frameGeometry().x() << ',' << logs.frameGeometry().y();
    Save(mDisplay.Grab(logs.screen()->geometry()), QStringLiteral("wm-log-window.png"));
}

// Alt+F4 or the title bar's close used to hide the sign-in window and leave the program running with
// no window at all; a second start then showed the configuration window of nobody.
TEST_F(WindowManagerX11, TheWindowManagersCloseOfTheSignInWindowEndsTheProgram) {
    QFile settings(mHome.filePath(QStringLiteral("program.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("ToolSocket=" + mHome.filePath(QStringLiteral("tizzo.sock")).toUtf8() + "\n");
    settings.write("ServiceSocket=" + mHome.filePath(QStringLiteral("zolt.sock")).toUtf8() + "\n");
    settings.close();
    ASSERT_TRUE(QDir(mHome.path()).mkpath(QStringLiteral("run")));
    QFile::setPermissions(mHome.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/voxidra-config"),
                  {QStringLiteral("settings=") + settings.fileName()});
    ASSERT_TRUE(program.waitForStarted(5000));
    // Nobody is remembered: the sign-in window is the program's one window on the desktop.
    std::vector<Window> windows;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            windows = mDisplay.ClientWindowsOf(program.processId());
            return !windows.empty();
        },
        15000))
        << "the sign-in window never came";
    if (!windows.empty()) {
        EXPECT_EQ(windows.size(), 1u);
        mDisplay.CloseThroughWindowManager(windows.front());
        EXPECT_TRUE(program.waitForFinished(10000)) << "the program runs on without a window";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(5000);
    }
}

// The partner sign-in window is a window of its own on the desktop: its close ends the program too.
TEST_F(WindowManagerX11, TheWindowManagersCloseOfThePartnerSignInWindowEndsTheProgram) {
    class TPartnerForm : public TPelmoraLoginForm {
    public:
        TPartnerForm()
            : TPelmoraLoginForm([](const QString&) { return false; }) {}
        int mEnds = 0;

    protected:
        void CloseApplication() override { ++mEnds; }
    } form;
    form.LanguageChanged();
    form.ShowEx();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !mDisplay.ClientWindowsOf(QCoreApplication::applicationPid()).empty(); }, 5000));
    mDisplay.CloseThroughWindowManager(form.winId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.mEnds == 1; }, 5000)) << "the close went unheard";
    // The program hides its own windows on its way; that ends nothing.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.mEnds, 1);
}

const QByteArray kSignInResult =
    R"({"SecurityToken":"tok-123","SecurityTokenExpirationTime":"2099-01-01 00:00:00","Email":"jan@example.com",)"
    R"("UserName":"Jan","UserGuid":"U1","TenantName":"Demo","TenantGuid":"T1","Host":"127.0.0.1:PORT/api",)"
    R"("CorventHost":"https://127.0.0.1:PORT/log/"})";

// The sign-in blocks the main thread on each request; the splash used to stand there as a black box,
// as its first paint came after the block.
TEST_F(WindowManagerX11, TheSplashIsDrawnBeforeEachBlockingStepOfASlowSignIn) {
    InitHttps();
    TFakeCloudServer cloud;
    ASSERT_TRUE(cloud.Start());
    SetHttpsExtraCaFile(cloud.CaFile());
    cloud.SetHandler([&](const TFakeCloudRequest& aRequest, TFakeCloudAnswer& aAnswer) {
        if (aRequest.mPath == "/signin/token")
            aAnswer.mBody = QByteArray(kSignInResult).replace("PORT", QByteArray::number(cloud.Port()));
        else if (aRequest.mPath == "/api/integration")
            aAnswer.mBody = R"({"InfoRecords":[]})";
        else
            return false;
        aAnswer.mDelayMs = 1500;
        return true;
    });
    // Called on the camera thread, which has no events to serve.
    auto waitForRequest = [&](const QByteArray& aPath) {
        for (int polls = 0; polls < 1000; ++polls) {
            for (const auto& request : cloud.Requests())
                if (request.mPath == aPath)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };

    TProgramSettings settings;
    settings.mSignInApiBase = cloud.BaseUrl() + QStringLiteral("signin/");
    settings.mToolSocketPath = mHome.filePath(QStringLiteral("tool.sock"));
    settings.mServiceSocketPath = mHome.filePath(QStringLiteral("service.sock"));
    TVoxidraConfiguration2014Environment environment;
    environment.mStartTimer = false;
    environment.mShowError = [](const QString&) {};
    AddUnassignedParts(environment, settings);
    TVoxidraConfiguration2014 central(settings, environment);
    const QRect splash = central.SplashForm()->geometry();

    // The pictures come from a thread of the test's own while the main thread waits for the cloud.
    QImage verifying, retrieving;
    std::thread camera([&] {
        TX11Display display;
        if (waitForRequest("/signin/token"))
            verifying = display.Grab(splash);
        if (waitForRequest("/api/integration"))
            retrieving = display.Grab(splash);
    });
    central.Start({QStringLiteral("username=jan@example.com"), QStringLiteral("password=pw")});
    camera.join();
    ASSERT_TRUE(central.IsSignedIn());
    ASSERT_FALSE(verifying.isNull());
    ASSERT_FALSE(retrieving.isNull());
    Save(verifying, QStringLiteral("wm-splash-verifying.png"));
    Save(retrieving, QStringLiteral("wm-splash-retrieving.png"));

    auto whitePixels = [](const QImage& aImage, const QRect& aArea) {
        int count = 0;
        for (int y = aArea.top(); y <= aArea.bottom(); ++y)
            for (int x = aArea.left(); x <= aArea.right(); ++x)
                count += aImage.pixelColor(x, y).lightness() > 200;
        return count;
    };
    const QColor menu(0x40, 0x95, 0x5B);
    const QRect header(12, 12, 200, 22);
    const QRect subHeader(12, 39, 300, 16);
    for (const QImage* image : {&verifying, &retrieving}) {
        EXPECT_EQ(image->pixelColor(4, 4), menu) << "the bar is drawn";
        EXPECT_EQ(image->pixelColor(480, 60), menu);
        EXPECT_GT(whitePixels(*image, header), 30) << "the header is written";
        EXPECT_GT(whitePixels(*image, subHeader), 30) << "the sub-header is written";
    }
    EXPECT_NE(verifying.copy(subHeader), retrieving.copy(subHeader)) << "each state is drawn anew";
}

} // namespace
