// The program itself, started more than once on one desktop.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// Fixture that starts real copies of the program named by VOX_CONFIG_BINARY, all sharing one
// environment: a temporary home with run, config and data folders, and the offscreen platform.
// Each started QProcess is owned by mProcesses, so the pointers returned by Launch stay valid for
// the whole test, and TearDown can stop every copy that is left.
class SingleStart : public ::testing::Test {
protected:
    // The whole test is skipped, not failed, when the variable is unset or names no existing file.
    void SetUp() override {
        mBinary = qEnvironmentVariable("VOX_CONFIG_BINARY");
        if (mBinary.isEmpty() || !QFileInfo::exists(mBinary))
            GTEST_SKIP() << "VOX_CONFIG_BINARY does not name the program";
        ASSERT_TRUE(mHome.isValid());
        for (const char* folder : {"run", "config", "data"})
            ASSERT_TRUE(QDir(mHome.path()).mkdir(QLatin1String(folder)));
        // The XDG base directory rules expect the runtime folder to be accessible to its owner
        // only (mode 0700), so the run folder is narrowed before it is handed out.
        QFile::setPermissions(mHome.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Every launch in a test gets this same environment, so all copies share one runtime
        // folder and one DISPLAY value.
        mEnvironment = QProcessEnvironment::systemEnvironment();
        mEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        mEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), mHome.filePath(QStringLiteral("run")));
        mEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), mHome.filePath(QStringLiteral("config")));
        mEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), mHome.filePath(QStringLiteral("data")));
        mEnvironment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    }
    // Kills any copy still running and waits up to 3 s for each; the unique_ptrs then destroy the
    // QProcess objects.
    void TearDown() override {
        for (auto& process : mProcesses) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
    // stderr is forwarded to the test's own stderr. EXPECT rather than ASSERT keeps the process in
    // mProcesses even when it fails to start, so TearDown still sees it.
    QProcess* Launch() {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(mEnvironment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(mBinary, {});
        EXPECT_TRUE(process->waitForStarted(5000));
        mProcesses.push_back(std::move(process));
        return mProcesses.back().get();
    }
    QString SocketPath() const {
        return mHome.filePath(QStringLiteral("run/Configuration2014_$$#QRV#$$-_97.sock"));
    }
    // Polls every 20 ms for up to 10 s; QTest::qWait keeps events running meanwhile. The final
    // check decides the result, so a socket that appears right at the deadline still counts.
    bool WaitForSocket() const {
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(SocketPath()) && timer.elapsed() < 10000)
            QTest::qWait(20);
        return QFileInfo::exists(SocketPath());
    }

    QString mBinary;
    QTemporaryDir mHome;
    QProcessEnvironment mEnvironment;
    std::vector<std::unique_ptr<QProcess>> mProcesses;
};

} // namespace

// The second copy is started only once the first one's socket exists, so it always meets a running
// first instance.
TEST_F(SingleStart, ASecondStartEndsAtOnceWithExitCodeZero) {
    QProcess* first = Launch();
    ASSERT_TRUE(WaitForSocket());
    QProcess* second = Launch();
    ASSERT_TRUE(second->waitForFinished(5000)) << "the second start must not stay";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
}

// The four copies are launched back to back, without waiting for any socket, so they race each
// other.
TEST_F(SingleStart, StartsAtTheSameMomentLeaveOneRunning) {
    std::vector<QProcess*> starts;
    for (int i = 0; i < 4; ++i)
        starts.push_back(Launch());
    ASSERT_TRUE(WaitForSocket());
    // The others end by themselves; give a loaded machine time for it.
    const auto running = [&] {
        return std::count_if(starts.begin(), starts.end(),
                             [](QProcess* aProcess) { return aProcess->state() == QProcess::Running; });
    };
    QElapsedTimer timer;
    timer.start();
    while (running() > 1 && timer.elapsed() < 15000)
        QTest::qWait(50);
    // After the count reaches one, the extra pause lets a copy that was just exiting finish, so
    // the check sees a stable count and not a passing moment.
    QTest::qWait(300);
    EXPECT_EQ(running(), 1);
    // Every copy that ended must have ended normally with exit code 0, not by a crash or an error
    // code.
    for (QProcess* process : starts) {
        if (process->state() != QProcess::Running) {
            EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process->exitCode(), 0);
        }
    }
}

// SIGKILL gives the program no chance to clean up, which is why the socket file is expected to
// still exist afterwards.
TEST_F(SingleStart, AKilledFirstInstanceLeavesNothingThatBlocksTheNext) {
    QProcess* first = Launch();
    ASSERT_TRUE(WaitForSocket());
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(5000));
    ASSERT_TRUE(QFileInfo::exists(SocketPath())) << "the socket file outlives the killed process";
    // The stale socket's modification time is the marker: the loop below waits until it changes,
    // meaning the next copy has put its own socket there, or until 15 s pass.
    const QDateTime killedAt = QFileInfo(SocketPath()).lastModified();
    QProcess* next = Launch();
    // The next start takes over: it replaces the stale socket with its own.
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo(SocketPath()).lastModified() == killedAt && timer.elapsed() < 15000)
        QTest::qWait(50);
    QTest::qWait(300);
    EXPECT_EQ(next->state(), QProcess::Running) << "the next start runs as the first instance";
    // A further copy started against the new instance must exit with code 0 and leave that
    // instance running.
    QProcess* second = Launch();
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(next->state(), QProcess::Running);
}
