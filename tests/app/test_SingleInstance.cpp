#include "Unit_SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("Configuration2014_$$#QRV#$$");

// Runs the event loop until aDone or the time is up.
template <typename F>
bool SpinUntil(F aDone, int aMs = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!aDone() && timer.elapsed() < aMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return aDone();
}

struct Activations {
    QStringList ids;
    void watch(TSingleInstance& aInstance) {
        QObject::connect(&aInstance, &TSingleInstance::activationRequested,
                         [this](const QString& aId) { ids << aId; });
    }
};

// Plain system calls only, so that a forked child may use it too.
sockaddr_un UnixAddress(const QByteArray& aPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, aPath.constData(),
                std::min<size_t>(aPath.size(), sizeof(address.sun_path) - 1));
    return address;
}

struct TSendResult {
    bool Connected = false;
    bool Written = false;
};

// Connects to aPath and writes aText, as any local client could; without SIGPIPE, since a server that
// closes a refused connection before the text is written must not kill the sender.
TSendResult Send(const QByteArray& aPath, const QByteArray& aText) {
    TSendResult result;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = UnixAddress(aPath);
    result.Connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    result.Written =
        result.Connected && ::send(fd, aText.constData(), aText.size(), MSG_NOSIGNAL) == aText.size();
    ::close(fd);
    return result;
}

bool RawSend(const QByteArray& aPath, const QByteArray& aText) {
    return Send(aPath, aText).Written;
}

bool RawSend(const QString& aPath, const QByteArray& aText) {
    return RawSend(QFile::encodeName(aPath), aText);
}

} // namespace

TEST(SingleInstance, KeyIsTheInstanceNameAndTheDesktop) {
    EXPECT_EQ(TSingleInstance::KeyFor(kName, QStringLiteral(":0")),
              QStringLiteral("Configuration2014_$$#QRV#$$-_0"));
    EXPECT_EQ(TSingleInstance::KeyFor(kName, QStringLiteral("host/x:10.0")),
              QStringLiteral("Configuration2014_$$#QRV#$$-host_x_10.0"));
    EXPECT_EQ(TSingleInstance::KeyFor(kName, QString()), kName);
    EXPECT_EQ(TSingleInstance::KeyFor(QStringLiteral("a/../b"), QString()), QStringLiteral("a_.._b"));
}

TEST(SingleInstance, SecondStartActivatesTheFirstAndGetsNoLock) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("DESKTOP_STARTUP_ID", "test-startup_TIME123");
    TSingleInstance first(kName, dir.path(), QStringLiteral(":7"));
    ASSERT_EQ(first.Start(), TSingleInstance::TStartResult::eFirstInstance)
        << first.ErrorText().toStdString();
    EXPECT_TRUE(first.IsFirstInstance());
    first.Listen();
    Activations seen;
    seen.watch(first);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(first.SocketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is for our user only";

    TSingleInstance second(kName, dir.path(), QStringLiteral(":7"));
    EXPECT_EQ(second.Start(), TSingleInstance::TStartResult::eOtherActivated);
    EXPECT_FALSE(second.IsFirstInstance());
    ASSERT_TRUE(SpinUntil([&] { return !seen.ids.isEmpty(); }));
    EXPECT_EQ(seen.ids, QStringList({QStringLiteral("test-startup_TIME123")}));
    qunsetenv("DESKTOP_STARTUP_ID");

    // Another desktop of the same user is another instance.
    TSingleInstance elsewhere(kName, dir.path(), QStringLiteral(":8"));
    EXPECT_EQ(elsewhere.Start(), TSingleInstance::TStartResult::eFirstInstance);
}

TEST(SingleInstance, OnlyAnActivateLineActivates) {
    QTemporaryDir dir;
    TSingleInstance first(kName, dir.path(), QString());
    ASSERT_EQ(first.Start(), TSingleInstance::TStartResult::eFirstInstance);
    first.Listen();
    Activations seen;
    seen.watch(first);
    struct Case {
        QByteArray text;
        bool activates;
    };
    const Case cases[] = {
        {"activate\n", true},
        {"activate", true}, // closed without a line feed
        {"activate\r\n", true},
        {"hello\n", false},
        {"activatex\n", false},
        {QByteArray(5000, 'a'), false}, // longer than any line is dropped unread
        {"", false},
    };
    for (const Case& c : cases) {
        seen.ids.clear();
        ASSERT_TRUE(RawSend(first.SocketPath(), c.text) || c.text.isEmpty());
        SpinUntil([&] { return !seen.ids.isEmpty(); }, c.activates ? 3000 : 200);
        EXPECT_EQ(seen.ids.size(), c.activates ? 1 : 0) << c.text.left(20).constData();
    }
}

TEST(SingleInstance, AKilledHolderLeavesNoStaleLock) {
    QTemporaryDir dir;
    TSingleInstance probe(kName, dir.path(), QString());
    const QByteArray lockPath = QFile::encodeName(probe.LockPath());
    const QByteArray socketPath = QFile::encodeName(probe.SocketPath());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another instance: holds the lock and leaves a socket file, then is killed.
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
        ::flock(fd, LOCK_EX);
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = UnixAddress(socketPath);
        ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    // The holder does not listen: a start waits briefly and reports it.
    TSingleInstance blocked(kName, dir.path(), QString());
    EXPECT_EQ(blocked.Start(150), TSingleInstance::TStartResult::eOtherNotAnswering);
    EXPECT_FALSE(blocked.IsFirstInstance());

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    TSingleInstance after(kName, dir.path(), QString());
    ASSERT_EQ(after.Start(), TSingleInstance::TStartResult::eFirstInstance);
    after.Listen();
    Activations seen;
    seen.watch(after);
    // The stale socket file was replaced by a live one.
    TSingleInstance second(kName, dir.path(), QString());
    EXPECT_EQ(second.Start(), TSingleInstance::TStartResult::eOtherActivated);
    EXPECT_TRUE(SpinUntil([&] { return seen.ids.size() == 1; }));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(SingleInstance, TwoStartsAtOnceLeaveOneRunning) {
    QTemporaryDir dir;
    constexpr int kStarts = 6;
    pid_t children[kStarts];
    int go[2];
    int quit[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(quit), 0);
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only the test writes: when it is gone, the reads end.
            ::close(go[1]);
            ::close(quit[1]);
            char byte;
            (void)!::read(go[0], &byte, 1);
            TSingleInstance instance(kName, dir.path(), QString());
            const auto result = instance.Start(30000);
            if (result == TSingleInstance::TStartResult::eFirstInstance) {
                // Stay up, answering nothing but the accept, until every other start has ended.
                (void)!::read(quit[0], &byte, 1);
                ::_exit(10);
            }
            ::_exit(result == TSingleInstance::TStartResult::eOtherActivated ? 20 : 30);
        }
    }
    (void)!::write(go[1], "xxxxxxxx", kStarts);
    int firsts = 0, activated = 0, other = 0;
    auto count = [&](int aStatus) {
        const int code = WIFEXITED(aStatus) ? WEXITSTATUS(aStatus) : -1;
        firsts += code == 10;
        activated += code == 20;
        other += code != 10 && code != 20;
    };
    // All but the first end by themselves; a second first would wait for the quit too, so the wait
    // for them has a limit.
    int ended = 0;
    QElapsedTimer waited;
    waited.start();
    while (ended < kStarts - 1 && waited.elapsed() < 60000) {
        int status = 0;
        if (::waitpid(-1, &status, WNOHANG) > 0) {
            ++ended;
            count(status);
        } else {
            ::usleep(5000);
        }
    }
    (void)!::write(quit[1], "xxxxxxxx", kStarts);
    for (; ended < kStarts; ++ended) {
        int status = 0;
        ::waitpid(-1, &status, 0);
        count(status);
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(activated, kStarts - 1);
    EXPECT_EQ(other, 0);
    for (int fd : {go[0], go[1], quit[0], quit[1]})
        ::close(fd);
}

TEST(SingleInstance, AClientOfAnotherUserIsIgnored) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    QTemporaryDir dir;
    TSingleInstance first(kName, dir.path(), QString());
    ASSERT_EQ(first.Start(), TSingleInstance::TStartResult::eFirstInstance);
    first.Listen();
    Activations seen;
    seen.watch(first);
    // Open the folder and the socket to everybody, so that only the peer check stands in the way.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(first.SocketPath()).constData(), 0777);

    const QByteArray socketPath = QFile::encodeName(first.SocketPath());
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        // The server may close the connection before the text is written: only connecting counts.
        ::_exit(Send(socketPath, QByteArrayLiteral("activate\n")).Connected ? 0 : 3);
    }
    int status = 0;
    // Keep the loop running while the child talks, so its connection is accepted and judged.
    bool ended = false;
    SpinUntil([&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; }, 30000);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the foreign client could not even connect";
    SpinUntil([&] { return !seen.ids.isEmpty(); }, 300);
    EXPECT_TRUE(seen.ids.isEmpty());

    // Our own user still gets through afterwards.
    ASSERT_TRUE(RawSend(first.SocketPath(), "activate\n"));
    EXPECT_TRUE(SpinUntil([&] { return seen.ids.size() == 1; }));
    ::close(done[0]);
    ::close(done[1]);
}

TEST(SingleInstance, AForeignOrOpenRuntimeFolderIsNotUsed) {
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    const QString chosen = TSingleInstance::RuntimeDirectory();
    EXPECT_NE(chosen, dir.path()) << "a folder others can write to is not private";
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(TSingleInstance::RuntimeDirectory(), dir.path());
    qputenv("XDG_RUNTIME_DIR", saved);
}
