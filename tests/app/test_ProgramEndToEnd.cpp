// The real program, started as a process against the fake cloud on loopback.

#include "Unit_FakeCloudDemoTenant.h"
#include "Unit_FakeCloudServer.h"

#include "QtPrinters.h"
#include "X11Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        InstallDemoTenant(mCloud);
        ASSERT_TRUE(mCloud.Start());
        QFile settings(mHome.filePath(QStringLiteral("program.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The cloud's BaseUrl is joined straight to "signin/", so it is expected to end in a
        // slash, giving an address such as ".../signin/"; each setting goes on its own key=value
        // line.
        settings.write("SignInApiBase=" + mCloud.BaseUrl().toUtf8() + "signin/\n");
        settings.write("HttpsCaFile=" + mCloud.CaFile().toUtf8() + "\n");
        settings.write("ToolSocket=" + mHome.filePath(QStringLiteral("tizzo.sock")).toUtf8() + "\n");
        settings.write("ServiceSocket=" + mHome.filePath(QStringLiteral("zolt.sock")).toUtf8() + "\n");
        // The run folder becomes XDG_RUNTIME_DIR for the program, and the XDG base directory rules
        // expect that folder to be readable and writable only by its owner.
        QDir(mHome.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(mHome.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override {
        // Only processes still running are killed, and each gets up to 5 s to finish, so none
        // still runs on files in the temporary home when the fixture's members are destroyed.
        for (auto& process : mProcesses)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
    }

    // Starts voxidra-config from the test binary's own folder, with the XDG folders moved into
    // mHome and the settings switch added last. The returned reference stays valid while the
    // fixture lives, because the vector owns each QProcess through a unique_ptr.
    QProcess& StartProgram(const QStringList& aArguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), mHome.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), mHome.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), mHome.filePath(QStringLiteral("run")));
        process->setProcessEnvironment(environment);
        // The program's error output goes to the test's output, where its diagnostics show next to
        // the failures.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments = aArguments;
        arguments << QStringLiteral("settings=") + mHome.filePath(QStringLiteral("program.conf"));
        process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/voxidra-config"), arguments);
        // EXPECT rather than ASSERT: the function returns a reference, and a process that failed
        // to start is still kept so that TearDown sees it.
        EXPECT_TRUE(process->waitForStarted(5000));
        mProcesses.push_back(std::move(process));
        return *mProcesses.back();
    }

    // Each recorded request adds 1 when its path matches exactly and 0 otherwise.
    size_t RequestsTo(const QByteArray& aPath) const {
        size_t count = 0;
        for (const auto& request : mCloud.Requests())
            count += request.mPath == aPath;
        return count;
    }

    // Polls every 20 ms and blocks the calling thread without running its event loop. The
    // condition is checked once more after the timeout, so a condition that turned true during the
    // last sleep still gives true.
    bool WaitFor(const std::function<bool()>& aCondition, int aTimeoutMs = 10000) const {
        QElapsedTimer waited;
        waited.start();
        while (!aCondition() && waited.elapsed() < aTimeoutMs)
            QThread::msleep(20);
        return aCondition();
    }

    QTemporaryDir mHome;
    TFakeCloudServer mCloud;
    std::vector<std::unique_ptr<QProcess>> mProcesses;
};

TEST_F(ProgramTest, ASignedInProgramKeepsItsInstanceAndHidesThePasswordSwitch) {
    QProcess& first =
        StartProgram({QStringLiteral("username=demo@voxidra.example"), QStringLiteral("password=demo")});
    // The first one signs in; by then it has taken the instance lock.
    ASSERT_TRUE(WaitFor([&] { return RequestsTo("/api/integration") >= 1; }));

    // Started without credentials while the first instance runs: it is expected to exit by itself,
    // with code 0, within 5 s.
    QProcess& second = StartProgram({});
    ASSERT_TRUE(second.waitForFinished(5000)) << "a second start must not stay";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Only the first start asked for a token, so the count stays at exactly one.
    EXPECT_EQ(RequestsTo("/signin/token"), 1u) << "the second start signed nobody in";

    // The password switch does not linger in the process list.
    const QByteArray commandLine = [&] {
        // On Linux, /proc/<pid>/cmdline holds the process's arguments separated by NUL bytes. If
        // the file cannot be opened, the check runs on an empty array.
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(first.processId()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_FALSE(commandLine.contains("password=demo")) << commandLine.toStdString();
}

// Screenshots of the real windows on a real X server, saved to the build folder for people to look at.
class ProgramScreensTest : public ProgramTest {
protected:
    // The viewable windows of the program's process with that title, at any depth of the window tree
    // (a window manager puts its frames between the root and a program's windows).
    std::vector<Window> ViewableWindows(qint64 aProcessId, const QString& aTitle) const {
        // Searches the tree depth first, starting from the root window. A window is kept when it
        // is viewable and both its _NET_WM_PID and _NET_WM_NAME match, and its children are
        // searched either way.
        std::vector<Window> found;
        std::function<void(Window)> visit = [&](Window aWindow) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(mDisplay.get(), aWindow, &attributes) &&
                attributes.map_state == IsViewable &&
                static_cast<qint64>(mDisplay.CardinalProperty(aWindow, "_NET_WM_PID")) == aProcessId &&
                mDisplay.TextProperty(aWindow, "_NET_WM_NAME") == aTitle)
                found.push_back(aWindow);
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            // If the tree query fails, that window's children are skipped.
            if (!XQueryTree(mDisplay.get(), aWindow, &root, &parent, &children, &count))
                return;
            for (unsigned i = 0; i < count; ++i)
                visit(children[i]);
            // The child list was allocated by Xlib and must be released with XFree.
            if (children)
                XFree(children);
        };
        visit(DefaultRootWindow(mDisplay.get()));
        return found;
    }

    // Waits for the one viewable window of the process with that title whose size aSize accepts; its
    // place on the screen, or an empty rectangle.
    QRect WaitForWindow(qint64 aProcessId, const QString& aTitle, const std::function<bool(QSize)>& aSize) {
        QRect shown;
        WaitFor(
            [&] {
                // When several windows fit, the last one met in tree order wins. An empty
                // rectangle means none fits yet, so the wait goes on for up to 30 s.
                for (const Window window : ViewableWindows(aProcessId, aTitle))
                    if (const QRect rect = mDisplay.ScreenRect(window); aSize(rect.size()))
                        shown = rect;
                return !shown.isEmpty();
            },
            30000);
        return shown;
    }

    // A picture that shows a window has more than one colour.
    static bool ShowsSomething(const QImage& aImage) {
        // Every pixel is compared with the top-left one. An image of a single colour, or one with
        // no pixels, gives false.
        for (int y = 0; y < aImage.height(); ++y)
            for (int x = 0; x < aImage.width(); ++x)
                if (aImage.pixel(x, y) != aImage.pixel(0, 0))
                    return true;
        return false;
    }

    TX11Display mDisplay;
};

TEST_F(ProgramScreensTest, SignInWindowAndTheWindowAfterSignIn) {
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(mDisplay);
    // Screenshots go to a screenshots folder next to the folder holding the test binary.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    auto grab = [&](const QString& aName) {
        // On X11, a window id of 0 grabs the whole screen, not a single window.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + aName));
    };
    // Both windows carry the product's name as their title; the sign-in window has its fixed size.
    const QString title = QStringLiteral("Tavrin Quibo Plus Configuration Tool");
    // The sign-in window is recognised by this exact size. The configuration window is recognised
    // by being larger in both width and height.
    const QSize signInSize(372, 313);

    QProcess& signIn = StartProgram({});
    const QRect signInWindow =
        WaitForWindow(signIn.processId(), title, [&](QSize aSize) { return aSize == signInSize; });
    ASSERT_FALSE(signInWindow.isEmpty()) << "the sign-in window is not shown";
    // Mapped comes before painted.
    EXPECT_TRUE(WaitFor([&] { return ShowsSomething(mDisplay.Grab(signInWindow)); }, 30000))
        << "the sign-in window is blank";
    grab(QStringLiteral("signin-window.png"));
    EXPECT_EQ(signIn.state(), QProcess::Running);
    // The sign-in instance is ended before the signed-in start, so that start does not meet a
    // running instance.
    signIn.kill();
    signIn.waitForFinished(5000);

    QProcess& signedIn =
        StartProgram({QStringLiteral("username=demo@voxidra.example"), QStringLiteral("password=demo")});
    // Waits until the sign-in has reached the integration call before looking for the
    // configuration window.
    ASSERT_TRUE(WaitFor([&] { return RequestsTo("/api/integration") >= 1; }));
    const QRect configuration = WaitForWindow(signedIn.processId(), title, [&](QSize aSize) {
        return aSize.width() > signInSize.width() && aSize.height() > signInSize.height();
    });
    ASSERT_FALSE(configuration.isEmpty()) << "the configuration window is not shown";
    EXPECT_TRUE(WaitFor([&] { return ShowsSomething(mDisplay.Grab(configuration)); }, 30000))
        << "the configuration window is blank";
    // Exactly one viewable window with the title is left, so the sign-in window has gone away.
    EXPECT_TRUE(ViewableWindows(signedIn.processId(), title).size() == 1u) << "the sign-in window stays";
    grab(QStringLiteral("after-signin.png"));
    EXPECT_EQ(signedIn.state(), QProcess::Running);
}

} // namespace
