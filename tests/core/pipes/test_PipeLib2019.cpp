#include "pipes/unit_PipeLib2019.h"

#include "FakeLocalService.h"
#include "FileChangeClock.h"
#include "ServingLine.h"
#include "https/Unit_CodeSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

bool SpinUntil(const std::function<bool()>& aDone, int aTimeoutMs = 8000) {
    QElapsedTimer timer;
    timer.start();
    while (!aDone() && timer.elapsed() < aTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return aDone();
}

// Test paths are short temp paths, well within sun_path.
sockaddr_un AddressOf(const QString& aPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(aPath);
    std::memcpy(address.sun_path, path.constData(),
                std::min(sizeof address.sun_path - 1, size_t(path.size())));
    return address;
}

// Accepts whatever process the test names, so that writer tests can talk to the in-process fake.
class TAcceptAllPolicy : public IPipePartnerPolicy {
public:
    QString CheckPartner(qint64, uid_t, const QString&) const override { return QString(); }
};

struct TReceivedMessage {
    QString Text;
    quintptr ProcessId = 0;
    qsizetype LogLinesBefore = 0; // log lines that came before the message
};

// The tool's side: a client/server on a socket in a private temp folder, recording its events.
class PipeTransport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        mToolSocket = mFolder.path() + QStringLiteral("/run/") + QLatin1String(kTizzoPipeName);
        mServiceSocket = mFolder.path() + QStringLiteral("/run/") + QLatin1String(kZOLTPipeName);
    }
    void MakeClientServer(bool aAcceptPartner = true, qint64 aMessageSizeLimit = kPipeMessageSizeLimit) {
        TPipeServerLimits limits = mLimits;
        limits.MessageSizeLimit = aMessageSizeLimit;
        mClientServer = std::make_unique<TPipeClientServer>(mToolSocket, mWriterPolicy,
                                                            QStringConverter::Utf16LE, limits);
        ASSERT_TRUE(mClientServer->HasServer());
        mClientServer->SetOnLog([this](QObject*, const QString& aLine) { mLog << aLine; });
        mClientServer->SetOnException([this](QObject*, const QString& aText) { mExceptions << aText; });
        mClientServer->SetOnReceivedData([this](QObject* aSender, const QString& aText) {
            EXPECT_EQ(aSender, mClientServer.get());
            mReceived.push_back({aText, mLastVerifiedPid, mLog.size()});
        });
        if (aAcceptPartner)
            mClientServer->SetOnVerifyPipeServerPartner([this](QObject*, quintptr aPid) {
                mLastVerifiedPid = aPid;
                return true;
            });
    }
    TFakeLocalService::TWriteResult RawWrite(const QString& aText) {
        return TFakeLocalService::Write(mToolSocket, TFakeLocalService::Utf16Le(aText));
    }

    QTemporaryDir mFolder;
    QString mToolSocket;
    QString mServiceSocket;
    // The rule the tool's writer applies: the program's own unless a test sets another before
    // MakeClientServer.
    std::shared_ptr<const IPipePartnerPolicy> mWriterPolicy = std::make_shared<TSignedPartnerPolicy>();
    // The server's limits: the socket's contract unless a test sets others before MakeClientServer.
    TPipeServerLimits mLimits;
    std::unique_ptr<TPipeClientServer> mClientServer;
    QStringList mLog;
    QStringList mExceptions;
    std::vector<TReceivedMessage> mReceived;
    // Set by the partner check, which runs on the server thread.
    std::atomic<quintptr> mLastVerifiedPid = 0;
};

TEST_F(PipeTransport, RawWriterGetsTheAcknowledgementAndTheTextArrives) {
    // The folder may already exist, made by the other side with the default mode.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mToolSocket).absolutePath()));
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(mToolSocket).absolutePath()).constData(), 0755), 0);
    MakeClientServer();
    const QString text = QStringLiteral(R"({"Event":"authme","Name":"Caf\u00E9 \U0001F600"})");
    const auto result = RawWrite(text);
    EXPECT_TRUE(result.Connected);
    EXPECT_EQ(result.Answer, QByteArray("\x01\x00\x00\x00", 4));
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 1; }));
    EXPECT_EQ(mReceived[0].Text, text);
    EXPECT_EQ(mReceived[0].ProcessId, static_cast<quintptr>(::getpid()));
    // The socket is private: the folder 0700 and the socket itself 0600.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(mToolSocket).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(mToolSocket).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PipeTransport, LargeMessagesArriveWholeEvenWithACharacterAcrossTheReadSize) {
    MakeClientServer();
    const QString large = TFakeLocalService::LargeMessage(1024 * 1024, false);
    const QString split = TFakeLocalService::LargeMessage(600 * 1024, true);
    ASSERT_GT(large.size() * 2, 512 * 1024);
    EXPECT_TRUE(RawWrite(large).Connected);
    EXPECT_TRUE(RawWrite(split).Connected);
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 2; }));
    EXPECT_EQ(mReceived[0].Text, large);
    EXPECT_EQ(mReceived[1].Text, split);
    EXPECT_EQ(mReceived[1].Text.mid(262143, 2), QString::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST_F(PipeTransport, ConnectionWithoutACharacterIsReportedAndTheServerKeepsServing) {
    MakeClientServer();
    const struct {
        QByteArray bytes;
        QString failure;
    } cases[] = {
        {QByteArray(), QStringLiteral("Read failed. Error 0x00000020: Broken pipe")},
        // Half a UTF-16 unit decodes to nothing; it was acknowledged and dropped without a word (found
        // by fuzzing).
        {QByteArray("["), QStringLiteral("Read failed. Error 0x0000004A: Bad message")},
    };
    for (const auto& c : cases) {
        mLog.clear();
        mExceptions.clear();
        const auto written =
            TFakeLocalService::Write(mToolSocket, c.bytes,
                                     c.bytes.isEmpty() ? TFakeLocalService::TWriteMode::ConnectAndClose
                                                       : TFakeLocalService::TWriteMode::Normal);
        EXPECT_TRUE(written.Connected);
        EXPECT_TRUE(written.Answer.isEmpty()) << "a refused message gets no acknowledgement";
        ASSERT_TRUE(SpinUntil([&] { return mExceptions.size() == 1; }));
        const QString tooSmall = QStringLiteral("NumberOfBytesRead is too small; NumberOfBytesRead = ") +
                                 QString::number(c.bytes.size());
        EXPECT_EQ(mExceptions[0], tooSmall);
        EXPECT_EQ(mLog,
                  (QStringList{c.failure, QStringLiteral("EXCEPTION in PIPESERVER. Message: ") + tooSmall}));
    }
    EXPECT_TRUE(mReceived.empty());
    // A writer that never reads the acknowledgement does not hurt the server either.
    EXPECT_TRUE(TFakeLocalService::Write(mToolSocket, TFakeLocalService::Utf16Le(QStringLiteral("{\"a\":1}")),
                                         TFakeLocalService::TWriteMode::Normal, false)
                    .Connected);
    EXPECT_TRUE(RawWrite(QStringLiteral("{\"next\":true}")).Connected);
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 2; }));
    EXPECT_EQ(mReceived[1].Text, QStringLiteral("{\"next\":true}"));
}

TEST_F(PipeTransport, SlowWriterArrivesAndAStalledOneTimesOut) {
    MakeClientServer();
    const QString text =
        QStringLiteral("{\"slow\":\"") + QString(200, QLatin1Char('s')) + QStringLiteral("\"}");
    EXPECT_TRUE(TFakeLocalService::Write(mToolSocket, TFakeLocalService::Utf16Le(text),
                                         TFakeLocalService::TWriteMode::Slow)
                    .Connected);
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 1; }));
    EXPECT_EQ(mReceived[0].Text, text);

    // A writer that sends a little and then never finishes may hold the server only for the read
    // time-out; what it sent is dropped.
    const sockaddr_un address = AddressOf(mToolSocket);
    const int stalled = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(stalled, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(stalled, "{\0", 2, 0), 2);
    EXPECT_TRUE(RawWrite(QStringLiteral("{\"after\":1}")).Connected);
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 2; }, 12000));
    EXPECT_EQ(mReceived[1].Text, QStringLiteral("{\"after\":1}"));
    EXPECT_TRUE(SpinUntil(
        [&] { return mLog.contains(QStringLiteral("Read failed. Error 0x0000006E: Connection timed out")); },
        12000));
    ::close(stalled);
}

// Connections from this process that each send one byte now and then, never pausing as long as the
// give-up of idle connections waits for, until Stop().
class TTricklers {
public:
    TTricklers(const QString& aSocket, int aCount, std::chrono::milliseconds aInterval) {
        const sockaddr_un address = AddressOf(aSocket);
        for (int i = 0; i < aCount; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                if (fd >= 0)
                    ::close(fd);
                mAllConnected = false;
                break;
            }
            mFds.push_back(fd);
        }
        mThread = std::thread([this, aInterval] {
            std::unique_lock lock(mMutex);
            while (!mStop) {
                for (const int fd : mFds)
                    (void)::send(fd, "{", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                mWake.wait_for(lock, aInterval, [this] { return mStop; });
            }
        });
    }
    ~TTricklers() { Stop(); }
    bool AllConnected() const { return mAllConnected; }
    // The connections the server has closed so far, and whether it sent any of them a byte.
    int ClosedByTheServer(bool& aAnyAnswered) const {
        int closed = 0;
        aAnyAnswered = false;
        for (const int fd : mFds) {
            char byte = 0;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            closed += n == 0 ? 1 : 0;
            aAnyAnswered = aAnyAnswered || n > 0;
        }
        return closed;
    }
    void Stop() {
        if (mThread.joinable()) {
            {
                std::lock_guard lock(mMutex);
                mStop = true;
            }
            mWake.notify_all();
            mThread.join();
        }
        for (const int fd : mFds)
            ::close(fd);
        mFds.clear();
    }

private:
    std::vector<int> mFds;
    bool mAllConnected = true;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStop = false;
    std::thread mThread;
};

const QString kTimedOut = QStringLiteral("Read failed. Error 0x0000006E: Connection timed out");

// A message that keeps coming in pieces is read whole while it is whole within the message time after
// its first byte, and given up (unanswered, nothing of it handed on) when it is not, however short its
// pauses: the time counts from the first byte, not the last.
TEST_F(PipeTransport, MessageInPiecesArrivesWithinItsTimeAndIsGivenUpPastIt) {
    const struct {
        const char* name;
        int limitMs;
        int pieces;
        int pauseMs;
        bool arrives;
    } cases[] = {
        // About 0.8 s against the 5 s contract.
        {"whole in time", kPipeReadTimeoutMs, 14, 60, true},
        // Pauses far shorter than the give-up of idle connections, 3 s in all against 1 s.
        {"still coming past the time", 1000, 30, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mLimits.MessageTimeLimitMs = c.limitMs;
        mClientServer.reset();
        mReceived.clear();
        mLog.clear();
        mExceptions.clear();
        MakeClientServer();
        const QString text =
            QStringLiteral("{\"steady\":\"") + QString(120, QLatin1Char('s')) + QStringLiteral("\"}");
        const QByteArray bytes = TFakeLocalService::Utf16Le(text);
        const sockaddr_un address = AddressOf(mToolSocket);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const qsizetype piece = (bytes.size() + c.pieces - 1) / c.pieces;
        for (qsizetype sent = 0; sent < bytes.size(); sent += piece) {
            if (sent > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
            const size_t n = static_cast<size_t>(std::min(piece, bytes.size() - sent));
            // Once given up, the rest of the message goes nowhere.
            (void)::send(fd, bytes.constData() + sent, n, MSG_NOSIGNAL);
        }
        ::shutdown(fd, SHUT_WR);
        QByteArray answer;
        char buffer[16];
        pollfd pfd{fd, POLLIN, 0};
        while (::poll(&pfd, 1, 15000) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        ::close(fd);
        if (c.arrives) {
            EXPECT_EQ(answer, QByteArray("\x01\x00\x00\x00", 4));
            ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 1; }));
            EXPECT_EQ(mReceived[0].Text, text);
            EXPECT_TRUE(mExceptions.isEmpty());
        } else {
            EXPECT_TRUE(answer.isEmpty()) << "a message given up was answered";
            ASSERT_TRUE(SpinUntil([&] { return mLog.contains(kTimedOut); }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(mReceived.empty());
        }
    }
}

// 64 writers that each send a byte now and then hold every place, and none of them is ever idle long
// enough to give its place up; each still must have its message whole within the message time of its
// first byte, so an honest writer waiting behind them gets its place when that time is up.
TEST_F(PipeTransport, SixtyFourTricklersLetAnHonestWriterThroughWhenTheirTimeIsUp) {
    mLimits.MessageTimeLimitMs = 1000;
    MakeClientServer();
    TTricklers tricklers(mToolSocket, kPipeConnectionsInFlight, std::chrono::milliseconds(50));
    ASSERT_TRUE(tricklers.AllConnected());
    std::atomic<bool> honestDone = false;
    TFakeLocalService::TWriteResult honest;
    const QString text = QStringLiteral("{\"honest\":1}");
    std::thread writer([&] {
        honest = RawWrite(text);
        honestDone = true;
    });
    // The tricklers go on all the while; only the message time can let the honest writer in.
    const bool arrived = SpinUntil(
        [&] {
            return std::any_of(mReceived.begin(), mReceived.end(),
                               [&](const TReceivedMessage& aMessage) { return aMessage.Text == text; });
        },
        20000);
    // However they trickle, their time is up (a trickler that a busy machine held back may have given
    // its place up as idle first).
    const bool timedOut = arrived && SpinUntil([&] { return mLog.contains(kTimedOut); }, 10000);
    bool anyTricklerAnswered = false;
    const int givenUp = tricklers.ClosedByTheServer(anyTricklerAnswered);
    const std::vector<TReceivedMessage> received = mReceived;
    tricklers.Stop();
    writer.join();
    ASSERT_TRUE(arrived) << "the honest writer waited behind the tricklers";
    ASSERT_TRUE(honestDone);
    EXPECT_EQ(honest.Answer, QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_TRUE(timedOut) << qPrintable(mLog.join(QLatin1Char('\n')));
    // It came after a trickler gave its place up, and nothing of theirs was answered or handed on.
    qsizetype firstGiveUp = -1;
    for (qsizetype i = 0; i < mLog.size() && firstGiveUp < 0; ++i)
        if (mLog[i] == kTimedOut || mLog[i].startsWith(QLatin1String("Incoming connection closed: idle")))
            firstGiveUp = i;
    ASSERT_GE(firstGiveUp, 0);
    EXPECT_GT(givenUp, 0);
    EXPECT_FALSE(anyTricklerAnswered);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_GT(received[0].LogLinesBefore, firstGiveUp);
}

TEST_F(PipeTransport, HeldHalfMessagesDoNotDelayAWholeOne) {
    MakeClientServer();
    const sockaddr_un address = AddressOf(mToolSocket);
    std::vector<int> held;
    for (int i = 0; i < 5; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, "{\0", 2, 0), 2);
        held.push_back(fd);
    }
    QElapsedTimer timer;
    timer.start();
    const auto result = RawWrite(QStringLiteral("{\"real\":1}"));
    EXPECT_EQ(result.Answer, QByteArray("\x01\x00\x00\x00", 4));
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 1; }));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(mReceived[0].Text, QStringLiteral("{\"real\":1}"));
    EXPECT_TRUE(mExceptions.isEmpty()) << "no held connection has timed out yet";
    // Each held one still gets its own time-out.
    EXPECT_TRUE(SpinUntil([&] { return mExceptions.size() == 5; }, 12000));
    for (const int fd : held)
        ::close(fd);
}

// Processes that each hold aEach connections with the start of a message, until Release().
class THalfMessageHolders {
public:
    THalfMessageHolders(const QString& aSocket, int aProcesses, int aEach) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(mRelease, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        const sockaddr_un address = AddressOf(aSocket);
        for (int p = 0; p < aProcesses; ++p) {
            const pid_t child = ::fork();
            if (child < 0)
                throw std::runtime_error("no fork");
            if (child == 0) {
                ::close(ready[0]);
                ::close(mRelease[1]);
                for (int i = 0; i < aEach; ++i) {
                    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                        ::_exit(1);
                    (void)::send(fd, "{\0", 2, MSG_NOSIGNAL);
                }
                (void)!::write(ready[1], "r", 1);
                char byte = 0;
                (void)!::read(mRelease[0], &byte, 1); // until the test is done
                ::_exit(0);
            }
            mChildren.push_back(child);
        }
        ::close(ready[1]);
        ::close(mRelease[0]);
        for (int p = 0; p < aProcesses; ++p) {
            char byte = 0;
            mAllConnected = mAllConnected && ::read(ready[0], &byte, 1) == 1;
        }
        ::close(ready[0]);
    }
    ~THalfMessageHolders() { Release(); }
    bool AllConnected() const { return mAllConnected; }
    // True when every holder ended well.
    bool Release() {
        if (mRelease[1] >= 0)
            ::close(mRelease[1]);
        mRelease[1] = -1;
        bool fine = true;
        for (const pid_t child : mChildren) {
            int status = 0;
            fine = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                   fine;
        }
        mChildren.clear();
        return fine;
    }

private:
    int mRelease[2] = {-1, -1};
    std::vector<pid_t> mChildren;
    bool mAllConnected = true;
};

// Whether held by one process or spread over its forked children, connections that never finish
// their message do not keep a whole one waiting for their read time-out: once every place is taken,
// the idle ones give theirs up to the writers that wait.
TEST_F(PipeTransport, HundredHalfMessagesDelayNoOtherWriterWhoeverHoldsThem) {
    const struct {
        const char* name;
        int processes;
        int each;
    } cases[] = {{"one process", 1, 100}, {"ten forked children", 10, 10}};
    const QString timedOut = QStringLiteral("Read failed. Error 0x0000006E: Connection timed out");
    for (const auto& c : cases) {
        mClientServer.reset();
        mReceived.clear();
        mLog.clear();
        mExceptions.clear();
        MakeClientServer();
        THalfMessageHolders holders(mToolSocket, c.processes, c.each);
        ASSERT_TRUE(holders.AllConnected()) << c.name;
        const auto result = RawWrite(QStringLiteral("{\"real\":1}"));
        EXPECT_EQ(result.Answer, QByteArray("\x01\x00\x00\x00", 4)) << c.name;
        ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 1; })) << c.name;
        EXPECT_EQ(mReceived[0].Text, QStringLiteral("{\"real\":1}")) << c.name;
        const QStringList before = mLog.mid(0, mReceived[0].LogLinesBefore);
        EXPECT_FALSE(before.contains(timedOut)) << c.name << ": the message waited for the read time-outs";
        EXPECT_TRUE(
            before.contains(QStringLiteral("Incoming connection closed: idle while other writers wait")))
            << c.name;
        EXPECT_TRUE(holders.Release()) << c.name;
    }
}

// A writer that keeps the socket's contract (the whole text, its sending side shut down, closed
// without reading the answer) may send message after message: none is closed unread, and they arrive
// in the order they were written.
TEST_F(PipeTransport, WriterThatNeverReadsGetsAHundredMessagesThroughInOrder) {
    MakeClientServer();
    QStringList sent;
    for (int i = 0; i < 100; ++i) {
        sent << QStringLiteral("{\"n\":%1}").arg(i);
        ASSERT_TRUE(TFakeLocalService::Write(mToolSocket, TFakeLocalService::Utf16Le(sent.back()),
                                             TFakeLocalService::TWriteMode::Normal, false)
                        .Connected);
    }
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 100; }, 30000)) << mReceived.size() << " arrived";
    QStringList arrived;
    for (const auto& message : mReceived)
        arrived << message.Text;
    EXPECT_EQ(arrived, sent);
    EXPECT_TRUE(mExceptions.isEmpty()) << qPrintable(mExceptions.join(QLatin1Char('\n')));
}

TEST_F(PipeTransport, BurstOfAThousandWritersIsServedWhole) {
    MakeClientServer();
    constexpr int cThreads = 8;
    constexpr int cEach = 125;
    std::atomic<int> acknowledged{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < cThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < cEach; ++i)
                if (RawWrite(QStringLiteral("{\"n\":%1}").arg(t * cEach + i)).Answer ==
                    QByteArray("\x01\x00\x00\x00", 4))
                    ++acknowledged;
        });
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == cThreads * cEach; }, 60000));
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(acknowledged, cThreads * cEach);
    QSet<QString> texts;
    for (const auto& message : mReceived)
        texts.insert(message.Text);
    EXPECT_EQ(texts.size(), cThreads * cEach);
    EXPECT_TRUE(mExceptions.isEmpty());
}

TEST_F(PipeTransport, MessageOfTheSizeLimitArrivesAndOneByteMoreIsRefused) {
    // About the size alone: on a busy machine 64 MiB may take longer than the socket's 5 s.
    mLimits.MessageTimeLimitMs = 120000;
    MakeClientServer();
    const qsizetype units = kPipeMessageSizeLimit / 2;
    const QString largest =
        QStringLiteral("{\"a\":\"") + QString(units - 8, QLatin1Char('x')) + QStringLiteral("\"}");
    ASSERT_EQ(TFakeLocalService::Utf16Le(largest).size(), kPipeMessageSizeLimit);
    EXPECT_EQ(RawWrite(largest).Answer, QByteArray("\x01\x00\x00\x00", 4));
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 1; }, 30000));
    EXPECT_EQ(mReceived[0].Text, largest);

    TFakeLocalService::Write(mToolSocket, TFakeLocalService::Utf16Le(largest) + QByteArray(1, '\0'));
    ASSERT_TRUE(SpinUntil([&] { return mExceptions.size() == 1; }, 30000));
    EXPECT_TRUE(mLog.contains(QStringLiteral("Read failed. Error 0x0000005A: Message too long")));
    EXPECT_EQ(mReceived.size(), 1u);
}

// A message over the limit is dropped unread, and the tool learns that it will not come, so that a
// request waiting for that answer can end; the partner check judges the sender first, as for a message
// that is read. The limit is lowered here to keep the messages small.
TEST_F(PipeTransport, AMessageOverTheLimitIsRefusedAndThePartnersRefusalIsTold) {
    constexpr qint64 kLimit = 64 * 1024;
    MakeClientServer(true, kLimit);
    int tooLarge = 0;
    mClientServer->SetOnMessageTooLarge([&](QObject* aSender) {
        EXPECT_EQ(aSender, mClientServer.get());
        ++tooLarge;
    });
    const QString blocked =
        QStringLiteral("Incoming message blocked. FireVerifyPipeServerPartnerEvent returned false");
    struct Case {
        const char* name;
        qint64 bytes;
        bool partner;
        size_t received; // messages handed on, so far
        int tooLarge;    // refusals told, so far
    };
    const Case cases[] = {
        {"of the limit's size", kLimit, true, 1, 0},
        {"one character over", kLimit + 2, true, 1, 1},
        {"over, from a sender the check refuses", kLimit + 2, false, 1, 1},
        {"over again, from the partner", 4 * kLimit, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.clear();
        mClientServer->SetOnVerifyPipeServerPartner([&](QObject*, quintptr) { return c.partner; });
        const QString text =
            QStringLiteral("{\"a\":\"") + QString(c.bytes / 2 - 8, QLatin1Char('x')) + QStringLiteral("\"}");
        ASSERT_EQ(TFakeLocalService::Utf16Le(text).size(), c.bytes);
        TFakeLocalService::Write(mToolSocket, TFakeLocalService::Utf16Le(text));
        if (c.bytes <= kLimit)
            ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == c.received; }));
        else if (c.partner)
            ASSERT_TRUE(SpinUntil([&] { return tooLarge == c.tooLarge; }));
        else
            ASSERT_TRUE(SpinUntil([&] { return mLog.contains(blocked); }));
        EXPECT_EQ(mReceived.size(), c.received);
        EXPECT_EQ(tooLarge, c.tooLarge);
        // A refused sender is closed before a byte of it is read.
        EXPECT_EQ(mLog.contains(QStringLiteral("Read failed. Error 0x0000005A: Message too long")),
                  c.bytes > kLimit && c.partner);
    }
}

TEST_F(PipeTransport, HandlerThatThrowsIsReportedAndTheNextMessageIsHandled) {
    MakeClientServer();
    int calls = 0;
    mClientServer->SetOnReceivedData([&](QObject*, const QString& aText) {
        if (++calls == 1)
            throw std::runtime_error("handler failed");
        mReceived.push_back({aText, 0});
    });
    EXPECT_TRUE(RawWrite(QStringLiteral("{\"first\":1}")).Connected);
    EXPECT_TRUE(RawWrite(QStringLiteral("{\"second\":2}")).Connected);
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 1; }));
    EXPECT_EQ(mReceived[0].Text, QStringLiteral("{\"second\":2}"));
    EXPECT_EQ(mExceptions, QStringList{QStringLiteral("handler failed")});
    EXPECT_TRUE(mLog.contains(QStringLiteral("EXCEPTION in PIPESERVER. Message: handler failed")));

    // Not even a log handler that throws while the failure is reported takes the program down.
    mClientServer->SetOnLog([](QObject*, const QString&) { throw std::runtime_error("log failed"); });
    calls = 0;
    EXPECT_TRUE(RawWrite(QStringLiteral("{\"third\":3}")).Connected);
    EXPECT_TRUE(RawWrite(QStringLiteral("{\"fourth\":4}")).Connected);
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 2; }));
    EXPECT_EQ(mReceived[1].Text, QStringLiteral("{\"fourth\":4}"));
}

TEST_F(PipeTransport, PartnerCheckDecidesAndFailsClosed) {
    MakeClientServer(false);
    EXPECT_TRUE(RawWrite(QStringLiteral("{\"x\":1}")).Connected);
    const QString blocked =
        QStringLiteral("Incoming message blocked. FireVerifyPipeServerPartnerEvent returned false");
    ASSERT_TRUE(SpinUntil([&] { return mLog.contains(blocked); }));
    EXPECT_TRUE(mReceived.empty());

    std::atomic<quintptr> asked = 0;
    mClientServer->SetOnVerifyPipeServerPartner([&](QObject*, quintptr aPid) {
        asked = aPid;
        return false;
    });
    mLog.clear();
    EXPECT_TRUE(RawWrite(QStringLiteral("{\"x\":2}")).Connected);
    ASSERT_TRUE(SpinUntil([&] { return mLog.contains(blocked); }));
    EXPECT_EQ(asked.load(), static_cast<quintptr>(::getpid()));
    EXPECT_TRUE(mReceived.empty());
}

// A writer in a forked process of its own. This process keeps a copy of its connection, so that what
// the server answered can be read after the writer has ended.
struct TForkedWriter {
    pid_t Pid = -1;
    int Copy = -1;
    QString Text;
    bool Answered = false;
};

TForkedWriter ForkWriter(const QString& aSocket, const QString& aText, bool aReadTheAnswer) {
    TForkedWriter writer;
    writer.Text = aText;
    // Made before the fork, so that nothing of Qt runs in the child.
    const QByteArray bytes = TFakeLocalService::Utf16Le(aText);
    const sockaddr_un address = AddressOf(aSocket);
    writer.Copy = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    writer.Pid = ::fork();
    if (writer.Pid == 0) {
        // Connected here, so the socket names the child as its writer.
        if (::connect(writer.Copy, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::send(writer.Copy, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) !=
                bytes.size())
            ::_exit(2);
        ::shutdown(writer.Copy, SHUT_WR);
        if (!aReadTheAnswer)
            ::_exit(0);
        char answer[8];
        ssize_t got = 0;
        for (ssize_t n = 1; n > 0 && got < 4; got += n)
            n = ::recv(writer.Copy, answer + got, sizeof answer - static_cast<size_t>(got), 0);
        ::_exit(got == 4 ? 0 : 3);
    }
    return writer;
}

// A writer that runs the signed program aProgram (a copy of the fake local service) and sends aText with
// it; the program exits 0 when the answer came.
TForkedWriter SpawnSignedWriter(const QString& aProgram, const QString& aSocket, const QString& aText) {
    TForkedWriter writer;
    writer.Text = aText;
    const QByteArray program = QFile::encodeName(aProgram);
    const QByteArray socket = QFile::encodeName(aSocket);
    const QByteArray text = aText.toUtf8();
    const char* arguments[] = {program.constData(), "--tool-socket", socket.constData(), "--send",
                               text.constData(),    nullptr};
    if (::posix_spawn(&writer.Pid, program.constData(), nullptr, nullptr, const_cast<char**>(arguments),
                      environ) != 0)
        writer.Pid = -1;
    return writer;
}

// A copy of the signed fake service program with its signature, in aFolder: a file no check of this
// process has met before, whose verdict may be kept from its first check on.
QString FreshSignedProgram(const QString& aFolder) {
    const QString original = QCoreApplication::applicationDirPath() + QStringLiteral("/fake-local-service");
    const QString copy = aFolder + QStringLiteral("/signed-writer");
    if (!QFile::copy(original, copy) ||
        !QFile::copy(original + QStringLiteral(".p7s"), copy + QStringLiteral(".p7s")) ||
        !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner) ||
        !WaitUntilClockPassesLastChangeOf(copy))
        return QString();
    return copy;
}

// A writer may end as soon as it has written, with or without reading the answer. Its sender is judged
// while it is connected: a message that is answered is delivered, and one that is refused (its writer
// ended before it could be judged) gets no answer. A writer that waits for the answer is always
// delivered. Writers of a signed program are judged by the program's partner rule, whose verdict on
// their one program file is kept: a burst of them is checked once.
TEST_F(PipeTransport, EachForkedWritersMessageIsDeliveredOrRefusedUnanswered) {
    const struct {
        const char* name;
        bool readsTheAnswer;
        // Every place is held while the writers connect and end, so they end before they are taken.
        bool placesHeld;
        int writers;
        // The writers run one signed program and the partner check is the program's signed rule.
        bool signedProgram;
    } cases[] = {
        {"reads the answer and exits", true, false, 10, false},
        {"exits without reading", false, false, 10, false},
        {"exits before the server takes its connection", false, true, 3, false},
        {"a hundred writers of one signed program", true, false, 100, true},
    };
    const QString ended = QStringLiteral("Incoming message dropped: its sender has ended");
    // Counted on the server thread.
    std::atomic<int> checks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mClientServer.reset();
        mReceived.clear();
        mLog.clear();
        MakeClientServer();
        QString program;
        checks = 0;
        if (c.signedProgram) {
            if (!QFileInfo::exists(QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/fake-local-service.p7s")))
                GTEST_SKIP() << "the fake service program is not signed in this build";
            program = FreshSignedProgram(mFolder.path());
            ASSERT_FALSE(program.isEmpty());
            mClientServer->SetOnVerifyPipeServerPartner([&checks](QObject*, quintptr aPid) {
                ++checks;
                return TSignedPartnerPolicy().CheckProcess(static_cast<qint64>(aPid)).isEmpty();
            });
        }
        const quint64 digestsBefore = SignatureDigestCount();
        std::optional<TTricklers> held;
        if (c.placesHeld) {
            held.emplace(mToolSocket, kPipeConnectionsInFlight, std::chrono::milliseconds(50));
            ASSERT_TRUE(held->AllConnected());
        }
        std::vector<TForkedWriter> writers;
        for (int i = 0; i < c.writers; ++i) {
            const QString text = QStringLiteral("{\"writer\":%1}").arg(i);
            writers.push_back(c.signedProgram ? SpawnSignedWriter(program, mToolSocket, text)
                                              : ForkWriter(mToolSocket, text, c.readsTheAnswer));
            ASSERT_GT(writers.back().Pid, 0);
        }
        // Every writer has ended (and is reaped, so its process id names nobody) before this process
        // looks at a single event.
        for (TForkedWriter& writer : writers) {
            int status = 0;
            ASSERT_EQ(::waitpid(writer.Pid, &status, 0), writer.Pid);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 2) << "the writer could not write";
            writer.Answered = c.readsTheAnswer && WEXITSTATUS(status) == 0;
        }
        if (held)
            held->Stop();
        // The server closes every connection once it has answered or refused it.
        for (TForkedWriter& writer : writers) {
            if (writer.Copy < 0)
                continue;
            QByteArray answer;
            char buffer[16];
            pollfd pfd{writer.Copy, POLLIN, 0};
            while (::poll(&pfd, 1, 15000) > 0) {
                const ssize_t n = ::recv(writer.Copy, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                answer.append(buffer, n);
            }
            ::close(writer.Copy);
            if (!c.readsTheAnswer)
                writer.Answered = answer == QByteArray("\x01\x00\x00\x00", 4);
        }
        const auto delivered = [&](const TForkedWriter& aWriter) {
            return std::any_of(mReceived.begin(), mReceived.end(), [&](const TReceivedMessage& aMessage) {
                return aMessage.Text == aWriter.Text;
            });
        };
        ASSERT_TRUE(SpinUntil([&] {
            const auto arrived = std::count_if(writers.begin(), writers.end(), delivered);
            return arrived + mLog.count(ended) >= c.writers;
        })) << qPrintable(mLog.join(QLatin1Char('\n')));
        int answered = 0;
        for (const TForkedWriter& writer : writers) {
            EXPECT_EQ(writer.Answered, delivered(writer)) << qPrintable(writer.Text);
            answered += writer.Answered ? 1 : 0;
        }
        EXPECT_EQ(mLog.count(ended), c.writers - answered);
        if (c.readsTheAnswer) {
            EXPECT_EQ(answered, c.writers) << "a writer that waited for the answer was refused";
        }
        if (c.signedProgram) {
            // Every connection was judged; the program file was read for the first check alone.
            EXPECT_EQ(checks.load(), c.writers);
            EXPECT_EQ(SignatureDigestCount() - digestsBefore, 1u);
            std::printf("[ forked writers ] %d writers of one signed program: %d partner checks, %llu of "
                        "them read the program file\n",
                        c.writers, checks.load(),
                        static_cast<unsigned long long>(SignatureDigestCount() - digestsBefore));
        }
    }
}

TEST_F(PipeTransport, SenderOfAnotherUserIsDroppedUnread) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    // Only a socket left open to everybody can be reached by another user at all; the server must still
    // drop that user's messages.
    const QString openFolder = mFolder.path() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(openFolder));
    ASSERT_EQ(::chmod(QFile::encodeName(mFolder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(openFolder).constData(), 0777), 0);
    const QString socketPath = openFolder + QStringLiteral("/tool");
    TPipeServer server(socketPath, QStringConverter::Utf16LE, true);
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath).constData(), 0666), 0);
    QStringList log;
    std::vector<QString> received;
    server.SetOnLog([&](QObject*, const QString& aLine) { log << aLine; });
    server.SetOnReceivedData([&](QObject*, const QString& aText, quintptr) { received.push_back(aText); });

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(10);
        const auto result =
            TFakeLocalService::Write(socketPath, TFakeLocalService::Utf16Le(QStringLiteral("{\"evil\":1}")));
        ::_exit(!result.Connected ? 11 : result.Answer.isEmpty() ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no user switch, 11: could not connect, 12: got an answer";
    ASSERT_TRUE(SpinUntil([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log[0], QStringLiteral("Incoming connection of another user closed unread"));
    // And the server keeps serving its own user.
    EXPECT_TRUE(
        TFakeLocalService::Write(socketPath, TFakeLocalService::Utf16Le(QStringLiteral("{\"own\":1}")))
            .Connected);
    ASSERT_TRUE(SpinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], QStringLiteral("{\"own\":1}"));
}

TEST_F(PipeTransport, SocketDescriptorsAreNotInherited) {
    MakeClientServer();
    // The socket inodes this process holds.
    QStringList ours;
    for (const QFileInfo& entry :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        const QString target =
            entry.symLinkTarget().isEmpty() ? QFile::symLinkTarget(entry.filePath()) : entry.symLinkTarget();
        char buffer[256];
        const ssize_t n = ::readlink(QFile::encodeName(entry.filePath()).constData(), buffer, sizeof buffer);
        const QString link = n > 0 ? QString::fromLatin1(buffer, n) : target;
        if (link.startsWith(QStringLiteral("socket:")) || link.startsWith(QStringLiteral("anon_inode:")))
            ours << link;
    }
    ASSERT_FALSE(ours.isEmpty());
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    char program[] = "/bin/ls";
    char option[] = "-l";
    char folder[] = "/proc/self/fd";
    char* argv[] = {program, option, folder, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    QByteArray listing;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        listing.append(buffer, n);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    ASSERT_FALSE(listing.isEmpty());
    for (const QString& link : ours)
        EXPECT_FALSE(listing.contains(link.toLatin1())) << qPrintable(link) << " inherited:\n"
                                                        << listing.constData();
}

TEST_F(PipeTransport, WriterErrors) {
    MakeClientServer();
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(mServiceSocket, QString()),
              QStringLiteral("empty message"));
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(mServiceSocket, QStringLiteral("{}")),
              QStringLiteral("Pipe error: Unable to open pipe. Error 0x00000002: No such file or directory"));
    try {
        TPipeClient::WriteDataCheckCertCompany(mServiceSocket, QString(), TAcceptAllPolicy());
        ADD_FAILURE();
    } catch (const EPipeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Empty data"));
    }
    // A socket file nobody listens on.
    const QString dead = mFolder.path() + QStringLiteral("/run/dead");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = AddressOf(dead);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(dead, QStringLiteral("{}")),
              QStringLiteral("Pipe error: Unable to open pipe. Error 0x0000006F: Connection refused"));
    EXPECT_TRUE(mLog.isEmpty());
    // Without a rule it would write to whoever holds the socket's name.
    EXPECT_THROW(TPipeClientServer(mFolder.path() + QStringLiteral("/run/unruled"), nullptr),
                 std::invalid_argument);
}

// A listening socket that never accepts: its backlog fills, and what is written to it is never read.
int ListenWithoutAccepting(const QString& aPath, int aBacklog) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(aPath);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, aBacklog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(PipeTransport, BusyServerIsTriedTwiceThenReported) {
    mWriterPolicy = std::make_shared<TAcceptAllPolicy>();
    MakeClientServer();
    const int listener = ListenWithoutAccepting(mServiceSocket, 0);
    ASSERT_GE(listener, 0);
    std::vector<int> waiting;
    const sockaddr_un address = AddressOf(mServiceSocket);
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        waiting.push_back(fd);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
            errno == EAGAIN)
            break;
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(mServiceSocket, QStringLiteral("{}")),
              QStringLiteral(
                  "Pipe error: Unable to open pipe. Error 0x0000000B: Resource temporarily unavailable"));
    EXPECT_GE(timer.elapsed(), 900); // it waited before its second try
    for (int fd : waiting)
        ::close(fd);
    ::close(listener);
}

TEST_F(PipeTransport, WriteThatCannotFinishCountsAsNothingSent) {
    mWriterPolicy = std::make_shared<TAcceptAllPolicy>();
    MakeClientServer();
    const int listener = ListenWithoutAccepting(mServiceSocket, 4);
    ASSERT_GE(listener, 0);
    // Far more than the socket buffers hold; nobody reads, so the write times out part way.
    const QString message = TFakeLocalService::LargeMessage(16 * 1024 * 1024, false);
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(mServiceSocket, message),
              QStringLiteral("Bytes sent failed"));
    EXPECT_EQ(mClientServer->BytesSent(), 0u);
    EXPECT_EQ(mLog, QStringList{QStringLiteral("Total bytes sent: 0")});
    ::close(listener);
}

TEST_F(PipeTransport, UnsignedServerIsRefusedBeforeAnythingIsWritten) {
    MakeClientServer();
    // The in-process fake runs in this test program, which carries no signature.
    TFakeLocalService service(mServiceSocket);
    ASSERT_TRUE(service.Start());
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(mServiceSocket,
                                                         QStringLiteral("{\"Command\":\"SignOut\"}")),
              QStringLiteral("Pipe error: FileName was not codesigned"));
    EXPECT_FALSE(service.WaitForMessages(1, 200));
}

TEST_F(PipeTransport, WriterSendsUtf16LeWithoutBomAndCountsBytes) {
    mWriterPolicy = std::make_shared<TAcceptAllPolicy>();
    MakeClientServer();
    TFakeLocalService service(mServiceSocket);
    ASSERT_TRUE(service.Start());
    const QString first = QStringLiteral("{\"Command\":\"SignOut\"}");
    const QString second = QStringLiteral("{\"x\":\"\u00E9\"}");
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(mServiceSocket, first), QString());
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(mServiceSocket, second), QString());
    ASSERT_TRUE(service.WaitForMessages(2, 5000));
    const auto received = service.Received();
    EXPECT_EQ(received[0].Bytes, TFakeLocalService::Utf16Le(first));
    EXPECT_EQ(received[1].Bytes, TFakeLocalService::Utf16Le(second));
    EXPECT_EQ(received[0].Uid, ::geteuid());
    const qint64 total = (first.size() + second.size()) * 2;
    EXPECT_EQ(mClientServer->BytesSent(), static_cast<uint32_t>(total));
    EXPECT_EQ(mLog, (QStringList{QStringLiteral("Total bytes sent: %1").arg(first.size() * 2),
                                 QStringLiteral("Total bytes sent: %1").arg(total)}));
    // The writer found the server's path and keyed it by process id and start time.
    EXPECT_EQ(TPipeClient::CachedProcessServicePath(::getpid()),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    mClientServer->ClearProcessServicePaths();
    EXPECT_EQ(TPipeClient::CachedProcessServicePath(::getpid()), QString());
}

// The fake service as the signed program: the program's partner rule accepts it, and a rule that
// accepts only the other development identity does not.
TEST_F(PipeTransport, SignedServiceProgramIsAcceptedBySignerName) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/fake-local-service");
    if (!QFileInfo::exists(program + QStringLiteral(".p7s")))
        GTEST_SKIP() << "the fake service program is not signed in this build";
    QProcess service;
    service.setProgram(program);
    // It answers a scheduler check by writing to the tool's socket, as the service would.
    service.setArguments({QStringLiteral("--socket"), mServiceSocket, QStringLiteral("--tool-socket"),
                          mToolSocket, QStringLiteral("--answer"),
                          QStringLiteral("CheckScheduler={\"Event\":\"ShowLogs\"}")});
    service.start();
    ASSERT_TRUE(service.waitForStarted());
    ASSERT_TRUE(WaitForServingLine(service, mServiceSocket));
    // The receiving side asks the signed rule about the process that wrote.
    MakeClientServer(false);
    mClientServer->SetOnVerifyPipeServerPartner([this](QObject*, quintptr aPid) {
        mLastVerifiedPid = aPid;
        return TSignedPartnerPolicy().CheckProcess(static_cast<qint64>(aPid)).isEmpty();
    });
    const QString message = QStringLiteral("{\"Command\":\"CheckScheduler\"}");
    EXPECT_EQ(mClientServer->PostMessageCheckCertCompany(mServiceSocket, message), QString());
    ASSERT_TRUE(SpinUntil([&] { return service.canReadLine() || service.waitForReadyRead(50); }));
    EXPECT_EQ(service.readLine().trimmed(), message.toUtf8());
    EXPECT_EQ(TPipeClient::CachedProcessServicePath(service.processId()),
              QFileInfo(program).canonicalFilePath());
    ASSERT_TRUE(SpinUntil([&] { return mReceived.size() == 1; }));
    EXPECT_EQ(mReceived[0].Text, QStringLiteral("{\"Event\":\"ShowLogs\"}"));
    EXPECT_EQ(mReceived[0].ProcessId, static_cast<quintptr>(service.processId()));

    // The receiving side asks the same rule about a process it knows only by id.
    TSignedPartnerPolicy policy;
    EXPECT_EQ(policy.CheckProcess(service.processId()), QString());
    EXPECT_EQ(policy.CheckProcess(::getpid()), QStringLiteral("FileName was not codesigned"));
    EXPECT_EQ(policy.CheckProcess(0),
              QStringLiteral("Unable to get NamedPipeServerProcessId for validation"));
    // Another account than the one running the test, whichever that is (nobody's is 65534).
    EXPECT_EQ(policy.CheckPartner(service.processId(), ::geteuid() + 1, program),
              QStringLiteral("Pipe partner runs as another user"));

    const QStringList accepted = AcceptedSignerNames();
    TPipeClientServer narrower(mFolder.path() + QStringLiteral("/run/narrower"),
                               std::make_shared<TSignedPartnerPolicy>(QStringList{accepted.value(0)}));
    EXPECT_EQ(narrower.PostMessageCheckCertCompany(mServiceSocket, message),
              QStringLiteral("Pipe error: FileName was not codesigned with the right certificate"));
    service.terminate();
    service.waitForFinished();
}

} // namespace
