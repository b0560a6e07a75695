#include "pipes/unit_PipeLib2019.h"

#include "logging/Unit_LogCategories.h"
#include "threads/Unit_HandOver.h"
#include "winutil/Unit_WindowsHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kReadChunkSize = 524288;
constexpr char kAcknowledgement[4] = {1, 0, 0, 0};

class TFd {
public:
    explicit TFd(int aFd = -1)
        : mFd(aFd) {}
    ~TFd() { reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return mFd; }
    int release() {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }
    void reset(int aFd = -1) {
        if (mFd >= 0)
            ::close(mFd);
        mFd = aFd;
    }

private:
    int mFd;
};

bool FillSocketAddress(const QString& aPath, sockaddr_un& aAddress) {
    const QByteArray path = QFile::encodeName(aPath);
    std::memset(&aAddress, 0, sizeof aAddress);
    aAddress.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof aAddress.sun_path)
        return false;
    std::memcpy(aAddress.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

QByteArray EncodeText(const QString& aText, QStringConverter::Encoding aEncoding) {
    QStringEncoder encoder(aEncoding, QStringConverter::Flag::Stateless);
    return encoder.encode(aText);
}

QString DecodeBytes(const QByteArray& aBytes, QStringConverter::Encoding aEncoding) {
    // Once, over the whole message: a character split across two reads stays whole.
    QStringDecoder decoder(aEncoding, QStringConverter::Flag::Stateless);
    return decoder.decode(aBytes);
}

// The path cache of the writer. A process is named by its id and start time, so a reused id never
// inherits the path (and the trust) of the process that had it before.
std::mutex gClientMutex;
std::map<std::pair<qint64, quint64>, QString> gProcessServicePaths;

QString LookUpProcessPath(qint64 aProcessId) {
    const quint64 startTime = GetProcessStartTime(aProcessId);
    const auto key = std::make_pair(aProcessId, startTime);
    {
        std::lock_guard lock(gClientMutex);
        if (startTime != 0)
            if (auto it = gProcessServicePaths.find(key); it != gProcessServicePaths.end())
                return it->second;
    }
    QString path = ServicePathOfProcess(aProcessId);
    if (path.isEmpty())
        path = GetProcessImagePath(aProcessId);
    if (!path.isEmpty() && startTime != 0) {
        std::lock_guard lock(gClientMutex);
        gProcessServicePaths[key] = path;
    }
    return path;
}

} // namespace

QString DefaultPipeFolder(const QString& aProduct) {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return base + QLatin1Char('/') + aProduct;
}

QString DefaultPipePath(const QString& aProduct, const QString& aBaseName) {
    return DefaultPipeFolder(aProduct) + QLatin1Char('/') + aBaseName;
}

QString PipeSystemErrorText(int aErrorCode) {
    return QStringLiteral("Error 0x") +
           QStringLiteral("%1").arg(static_cast<uint>(aErrorCode), 8, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(aErrorCode));
}

// --- TPipeServerThread --------------------------------------------------------------------------------

TPipeServerThread::TPipeServerThread(TPipeServer* aServer, int aListenSocket,
                                     QStringConverter::Encoding aEncoding, const QString& aPipePath,
                                     const TPipeServerLimits& aLimits)
    : TDllSafeThread(true)
    , mServer(aServer)
    , mListenSocket(aListenSocket)
    , mEncoding(aEncoding)
    , mPipePath(aPipePath)
    , mLimits(aLimits) {
    mWakeEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mWakeEvent < 0)
        throw EPipeError(PipeSystemErrorText(errno));
}

TPipeServerThread::~TPipeServerThread() {
    Destroy();
    if (mWakeEvent >= 0)
        ::close(mWakeEvent);
}

void TPipeServerThread::TerminateAndWake() {
    Terminate();
    const uint64_t one = 1;
    (void)!::write(mWakeEvent, &one, sizeof one);
}

void TPipeServerThread::Execute() {
    NameThreadForDebugging(QStringLiteral("PipeServer"));
    try {
        Serve();
    } catch (const std::exception& error) {
        PostError(QString::fromLocal8Bit(error.what()), true);
    } catch (...) {
        PostError(QStringLiteral("unknown exception"), true);
    }
}

struct TPipeConnection {
    TFd mFd;
    pid_t mPid = 0;
    QByteArray mData;
    // When the last byte came (the connection's acceptance until the first one): what the give-up of
    // idle connections goes by.
    std::chrono::steady_clock::time_point mLastByte;
    // The message time limit after the first byte (after the acceptance until it comes). Counted from
    // the first byte and not the last, so that a writer sending a byte now and then cannot hold its
    // place for ever: an honest writer has sent its whole message by then.
    std::chrono::steady_clock::time_point mDeadline;

    std::chrono::steady_clock::time_point ReadDeadline() const { return mDeadline; }
};

void TPipeServerThread::Serve() {
    using std::chrono::steady_clock;
    std::vector<std::unique_ptr<TPipeConnection>> connections;
    std::vector<pollfd> fds;
    qint64 buffered = 0;
    while (!Terminated()) {
        const auto now = steady_clock::now();
        const bool full = connections.size() >= static_cast<size_t>(kPipeConnectionsInFlight);
        int timeout = -1;
        const auto wakeAt = [&](steady_clock::time_point aWhen) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(aWhen - now).count();
            const int wait = static_cast<int>(std::max<decltype(left)>(left, 0));
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
        };
        // With every place taken, waiting writers are looked for only once a connection may give its
        // place up; until then the listening socket is left alone (it would wake us at once).
        bool mayGiveUp = false;
        for (const auto& connection : connections) {
            wakeAt(connection->ReadDeadline());
            if (!full)
                continue;
            const auto idleAt = connection->mLastByte + std::chrono::milliseconds(kPipeIdleLimitMs);
            if (idleAt <= now)
                mayGiveUp = true;
            else
                wakeAt(idleAt);
        }
        const bool watchListener = !full || mayGiveUp;
        fds.clear();
        fds.push_back({mWakeEvent, POLLIN, 0});
        fds.push_back({watchListener ? mListenSocket : -1, POLLIN, 0}); // poll skips a negative descriptor
        for (const auto& connection : connections)
            fds.push_back({connection->mFd.get(), POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw EPipeError(PipeSystemErrorText(errno));
        }
        if (Terminated())
            break;
        if (fds[1].revents & (POLLERR | POLLNVAL))
            throw EPipeError(PipeSystemErrorText(EBADF));
        // In the order of the list, so messages that complete in the same round go on in that order.
        for (size_t i = 0; i < connections.size(); ++i) {
            TPipeConnection& connection = *connections[i];
            int error = 0;
            bool done = fds[i + 2].revents != 0 && ReadConnection(connection, buffered, error);
            if (!done && steady_clock::now() >= connection.ReadDeadline()) {
                error = ETIMEDOUT;
                done = true;
            }
            if (done) {
                buffered -= connection.mData.size();
                FinishConnection(connection, error);
                connections[i].reset();
            }
        }
        std::erase(connections, nullptr);
        if (fds[1].revents & POLLIN)
            AcceptConnections(connections, buffered);
    }
}

void TPipeServerThread::AcceptConnections(std::vector<std::unique_ptr<TPipeConnection>>& aConnections,
                                          qint64& aBuffered) {
    // The listening socket said that a writer waits: for it, and only for it, an idle connection may
    // give its place up. Whether more wait is known only from the next wait for the socket.
    const auto full = [&] { return aConnections.size() >= static_cast<size_t>(kPipeConnectionsInFlight); };
    if (full() && !GiveUpIdleConnection(aConnections, aBuffered))
        return;
    while (!full()) {
        TFd connection(::accept4(mListenSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (connection.get() < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            throw EPipeError(PipeSystemErrorText(errno));
        }
        ucred credentials{};
        socklen_t length = sizeof credentials;
        // Checked before a single byte is read: another account's process gets nothing from us, not
        // even the acknowledgement.
        if (::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
            credentials.uid != ::geteuid()) {
            PostLog(QStringLiteral("Incoming connection of another user closed unread"));
            continue;
        }
        // A refused sender is closed unread, so it never gets the answer of a message that is not
        // delivered.
        if (!SenderAccepted(credentials.pid))
            continue;
        auto entry = std::make_unique<TPipeConnection>();
        entry->mFd.reset(connection.release());
        entry->mPid = credentials.pid;
        entry->mLastByte = std::chrono::steady_clock::now();
        entry->mDeadline = entry->mLastByte + std::chrono::milliseconds(mLimits.MessageTimeLimitMs);
        aConnections.push_back(std::move(entry));
    }
}

bool TPipeServerThread::SenderAccepted(pid_t aProcessId) {
    // Judged now, while the writer is connected: a writer may end as soon as it has written, and a
    // message answered must be a message delivered. The judgement holds only when the process lived
    // through all of it, so what was judged is the process that connected and not one that took its
    // id since.
    const quint64 startTime = aProcessId > 0 ? GetProcessStartTime(aProcessId) : 0;
    QString refusal;
    if (startTime != 0) {
        refusal = mServer->CheckSender(static_cast<quintptr>(aProcessId));
        if (GetProcessStartTime(aProcessId) != startTime)
            refusal.clear();
        else if (refusal.isEmpty())
            return true;
    }
    PostLog(refusal.isEmpty() ? QStringLiteral("Incoming message dropped: its sender has ended") : refusal);
    return false;
}

bool TPipeServerThread::GiveUpIdleConnection(std::vector<std::unique_ptr<TPipeConnection>>& aConnections,
                                             qint64& aBuffered) {
    while (true) {
        const auto idleSince = std::chrono::steady_clock::now() - std::chrono::milliseconds(kPipeIdleLimitMs);
        auto idlest = aConnections.end();
        for (auto it = aConnections.begin(); it != aConnections.end(); ++it)
            if ((*it)->mLastByte <= idleSince &&
                (idlest == aConnections.end() || (*it)->mLastByte < (*idlest)->mLastByte))
                idlest = it;
        if (idlest == aConnections.end())
            return false;
        TPipeConnection& connection = **idlest;
        // A last look first: what came since the last wait may complete the message, and a message that
        // may be whole is never dropped unread.
        const qsizetype before = connection.mData.size();
        int error = 0;
        const bool done = ReadConnection(connection, aBuffered, error);
        if (!done && connection.mData.size() != before)
            continue; // not idle after all
        aBuffered -= connection.mData.size();
        if (done)
            FinishConnection(connection, error);
        else
            // What is dropped is half a message, as after a read time-out.
            FinishConnection(connection, ETIMEDOUT,
                             QStringLiteral("Incoming connection closed: idle while other writers wait"));
        aConnections.erase(idlest);
        return true;
    }
}

bool TPipeServerThread::ReadConnection(TPipeConnection& aConnection, qint64& aBuffered, int& aError) {
    static thread_local std::vector<char> buffer(kReadChunkSize);
    // A few reads at a time, so one fast writer does not keep the others waiting.
    for (int reads = 0; reads < 4; ++reads) {
        const ssize_t n = ::recv(aConnection.mFd.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            aError = errno;
            return true;
        }
        if (n == 0)
            return true;
        if (aConnection.mData.size() + n > mLimits.MessageSizeLimit) {
            aError = EMSGSIZE;
            return true;
        }
        if (aBuffered + n > kPipeBufferedBytesLimit) {
            aError = ENOBUFS;
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (aConnection.mData.isEmpty())
            aConnection.mDeadline = now + std::chrono::milliseconds(mLimits.MessageTimeLimitMs);
        aConnection.mData.append(buffer.data(), n);
        aConnection.mLastByte = now;
        aBuffered += n;
    }
    return false;
}

void TPipeServerThread::FinishConnection(TPipeConnection& aConnection, int aError, const QString& aFailure) {
    if (aError == 0 && aConnection.mData.isEmpty())
        aError = EPIPE; // the writer closed without writing
    // A message too short to hold one character (a single byte of UTF-16) decodes to nothing.
    const QString text = aError == 0 ? DecodeBytes(aConnection.mData, mEncoding) : QString();
    if (aError == 0 && text.isEmpty())
        aError = EBADMSG;
    if (aError != 0) {
        // What arrived of a broken message is dropped: half a message is no message.
        PostLog(aFailure.isEmpty() ? QStringLiteral("Read failed. ") + PipeSystemErrorText(aError)
                                   : aFailure);
        PostError(QStringLiteral("NumberOfBytesRead is too small; NumberOfBytesRead = ") +
                      QString::number(aConnection.mData.size()),
                  false);
        // Whoever waits for that message must learn that it will not come.
        if (aError == EMSGSIZE)
            PostTooLarge(static_cast<quintptr>(aConnection.mPid));
        return;
    }
    aConnection.mData = QByteArray();
    PostReceived(text, static_cast<quintptr>(aConnection.mPid));
    // The writer may be gone already; that is no error. The 4 bytes always fit an empty socket buffer.
    (void)::send(aConnection.mFd.get(), kAcknowledgement, sizeof kAcknowledgement,
                 MSG_NOSIGNAL | MSG_DONTWAIT);
}

void TPipeServerThread::PostReceived(const QString& aText, quintptr aProcessId) {
    TPipeServer* server = mServer;
    PostToMainThread(server, [server, aText, aProcessId] {
        server->HandleReceivedData(std::make_unique<TStringRecord>(TStringRecord{aText}), aProcessId);
    });
}

void TPipeServerThread::PostTooLarge(quintptr aProcessId) {
    TPipeServer* server = mServer;
    PostToMainThread(server, [server, aProcessId] { server->HandleTooLarge(aProcessId); });
}

void TPipeServerThread::PostError(const QString& aText, bool aThreadEnded) {
    TPipeServer* server = mServer;
    PostToMainThread(server, [server, aText, aThreadEnded] {
        server->HandleException(std::make_unique<TStringRecord>(TStringRecord{aText}), aThreadEnded);
    });
}

void TPipeServerThread::PostLog(const QString& aText) {
    TPipeServer* server = mServer;
    PostToMainThread(server, [server, aText] {
        server->HandleLog(std::make_unique<TStringRecord>(TStringRecord{aText}));
    });
}

// --- TPipeServer --------------------------------------------------------------------------------------

TPipeServer::TPipeServer(const QString& aPipePath, QStringConverter::Encoding aEncoding,
                         bool aDefaultWindowsSecurity, const TPipeServerLimits& aLimits, QObject* aParent)
    : QObject(aParent)
    , mPipeDefaultSecurity(aDefaultWindowsSecurity)
    , mPipePath(aPipePath)
    , mEncoding(aEncoding)
    , mLimits(aLimits) {
    CreateListenSocket();
    try {
        StartServerThread();
    } catch (...) {
        ::close(mListenSocket);
        ::unlink(QFile::encodeName(mPipePath).constData());
        throw;
    }
}

TPipeServer::~TPipeServer() {
    StopServerThread();
    if (mListenSocket >= 0)
        ::close(mListenSocket);
    // Only our own socket file goes; another server may have taken the name since.
    const QByteArray path = QFile::encodeName(mPipePath);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == mSocketDevice &&
        st.st_ino == mSocketInode)
        ::unlink(path.constData());
}

void TPipeServer::CreateListenSocket() {
    const QString folder = QFileInfo(mPipePath).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray path = QFile::encodeName(mPipePath);
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (::mkdir(folderName.constData(), 0700) != 0 && errno != EEXIST)
            throw EPipeError(PipeSystemErrorText(errno));
    }
    struct stat st {};
    if (::lstat(folderName.constData(), &st) != 0)
        throw EPipeError(PipeSystemErrorText(errno));
    if (!S_ISDIR(st.st_mode))
        throw EPipeError(PipeSystemErrorText(ENOTDIR));
    // The folder is what keeps other accounts from the socket. One of ours that others can enter (made
    // with the default mode) is made private; one of another account is refused.
    if (!mPipeDefaultSecurity) {
        if (st.st_uid != ::geteuid())
            throw EPipeError(PipeSystemErrorText(EACCES));
        if ((st.st_mode & 077) != 0 && ::chmod(folderName.constData(), st.st_mode & 0700) != 0)
            throw EPipeError(PipeSystemErrorText(errno));
    }
    if (::lstat(path.constData(), &st) == 0) {
        // A stale socket of ours from an earlier run goes; anything else stays and stops us.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            throw EPipeError(PipeSystemErrorText(EADDRINUSE));
        ::unlink(path.constData());
    }
    sockaddr_un address{};
    if (!FillSocketAddress(mPipePath, address))
        throw EPipeError(PipeSystemErrorText(ENAMETOOLONG));
    TFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        throw EPipeError(PipeSystemErrorText(errno));
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw EPipeError(PipeSystemErrorText(errno));
    ::chmod(path.constData(), 0600);
    if (::lstat(path.constData(), &st) == 0) {
        mSocketDevice = st.st_dev;
        mSocketInode = st.st_ino;
    }
    if (::listen(socket.get(), kPipeBacklog) != 0) {
        const int error = errno;
        ::unlink(path.constData());
        throw EPipeError(PipeSystemErrorText(error));
    }
    mListenSocket = socket.release();
}

void TPipeServer::StartServerThread() {
    auto* thread = new TPipeServerThread(this, mListenSocket, mEncoding, mPipePath, mLimits);
    try {
        thread->Start();
    } catch (...) {
        thread->Free();
        throw;
    }
    mPipeServerThread = thread;
}

void TPipeServer::StopServerThread() {
    if (!mPipeServerThread)
        return;
    TPipeServerThread* thread = mPipeServerThread;
    mPipeServerThread = nullptr;
    thread->TerminateAndWake();
    thread->Free();
}

template <typename TCall>
void TPipeServer::Guarded(TCall aCall) {
    try {
        aCall();
    } catch (const std::exception& error) {
        ReportHandlerException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportHandlerException(QStringLiteral("unknown exception"));
    }
}

void TPipeServer::ReportHandlerException(const QString& aText) {
    try {
        if (mLogEvent)
            mLogEvent(this, QStringLiteral("EXCEPTION in PIPESERVER. Message: ") + aText);
        if (mExceptionEvent)
            mExceptionEvent(this, aText);
    } catch (...) {
        // The handlers that would report it throw too; the message is lost, the program goes on.
        qCWarning(lcVoxPipes, "Pipe server: an event handler threw while an exception was reported");
    }
}

void TPipeServer::SetOnCheckSender(TPipeSenderCheck aCheck) {
    std::lock_guard lock(mCheckSenderMutex);
    mCheckSender = std::move(aCheck);
}

QString TPipeServer::CheckSender(quintptr aProcessId) {
    std::lock_guard lock(mCheckSenderMutex);
    try {
        return mCheckSender ? mCheckSender(aProcessId) : QString();
    } catch (const std::exception& error) {
        // A check that cannot answer refuses; the server thread goes on.
        return QStringLiteral("Incoming message blocked: ") + QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Incoming message blocked: unknown exception");
    }
}

void TPipeServer::HandleReceivedData(std::unique_ptr<TStringRecord> aRecord, quintptr aProcessId) {
    Guarded([&] {
        if (mReceivedMessageEvent)
            mReceivedMessageEvent(this, aRecord->Value, aProcessId);
    });
}

void TPipeServer::HandleTooLarge(quintptr aProcessId) {
    // As for a message that is read, its sender was judged when it connected.
    Guarded([&] {
        if (mTooLargeEvent)
            mTooLargeEvent(this, aProcessId);
    });
}

void TPipeServer::HandleLog(std::unique_ptr<TStringRecord> aRecord) {
    Guarded([&] {
        if (mLogEvent)
            mLogEvent(this, aRecord->Value);
    });
}

void TPipeServer::HandleException(std::unique_ptr<TStringRecord> aRecord, bool aThreadEnded) {
    ReportHandlerException(aRecord->Value);
    // A broken connection is closed by the thread, which keeps listening; a thread that ended is
    // replaced on the same listening socket, so no writer finds the socket missing meanwhile.
    if (!aThreadEnded)
        return;
    StopServerThread();
    try {
        StartServerThread();
    } catch (const std::exception& error) {
        const QString text = QString::fromLocal8Bit(error.what());
        Guarded([&] {
            if (mLogEvent)
                mLogEvent(this, QStringLiteral("EXCEPTION in PIPESERVER. Message: ") + text);
        });
    }
}

// --- TPipeClient --------------------------------------------------------------------------------------

qint64 TPipeClient::WriteDataCheckCertCompany(const QString& aPath, const QString& aData,
                                              const IPipePartnerPolicy& aPolicy,
                                              QStringConverter::Encoding aEncoding) {
    if (aData.isEmpty())
        throw EPipeError(QStringLiteral("Empty data"));
    sockaddr_un address{};
    if (!FillSocketAddress(aPath, address))
        throw EPipeError(QStringLiteral("Unable to open pipe. ") + PipeSystemErrorText(ENAMETOOLONG));
    TFd socket;
    for (int attempt = 0;; ++attempt) {
        socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0)
            throw EPipeError(QStringLiteral("Unable to open pipe. ") + PipeSystemErrorText(errno));
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        const int error = errno;
        // A full backlog is the "all instances busy" of the service: wait and try once more.
        if (error == EAGAIN && attempt == 0) {
            TDllSafeThread::Sleep(kPipeBusyRetryDelayMs);
            continue;
        }
        throw EPipeError(QStringLiteral("Unable to open pipe. ") + PipeSystemErrorText(error));
    }
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.pid <= 0)
        throw EPipeError(QStringLiteral("Unable to get NamedPipeServerProcessId for validation"));
    const QString path = LookUpProcessPath(credentials.pid);
    if (path.isEmpty())
        throw EPipeError(QStringLiteral("Unable to get FileName from ProcessId for validation"));
    const QString refusal = aPolicy.CheckPartner(credentials.pid, credentials.uid, path);
    if (!refusal.isEmpty())
        throw EPipeError(refusal);

    const QByteArray bytes = EncodeText(aData, aEncoding);
    // Writes happen on the main thread: one deadline for the whole message, however the peer reads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPipeWriteTimeoutMs);
    qint64 written = 0;
    while (written < bytes.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0; // a message cut short is no message
        pollfd fd{socket.get(), POLLOUT, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return 0;
        const ssize_t n = ::send(socket.get(), bytes.constData() + written,
                                 static_cast<size_t>(bytes.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return 0;
        written += n;
    }
    ::shutdown(socket.get(), SHUT_WR);
    return written;
}

void TPipeClient::ClearPipeClientProcessServicePaths() {
    std::lock_guard lock(gClientMutex);
    gProcessServicePaths.clear();
}

QString TPipeClient::CachedProcessServicePath(qint64 aProcessId) {
    const quint64 startTime = GetProcessStartTime(aProcessId);
    std::lock_guard lock(gClientMutex);
    auto it = gProcessServicePaths.find(std::make_pair(aProcessId, startTime));
    return it == gProcessServicePaths.end() ? QString() : it->second;
}

// --- TPipeClientServer ----------------------------------------------------------------------------------

TPipeClientServer::TPipeClientServer(const QString& aServerPipe,
                                     std::shared_ptr<const IPipePartnerPolicy> aPartnerPolicy,
                                     QStringConverter::Encoding aEncoding, const TPipeServerLimits& aLimits,
                                     QObject* aParent)
    : QObject(aParent)
    , mPartnerPolicy(std::move(aPartnerPolicy))
    , mEncoding(aEncoding)
    , mMessageSizeLimit(aLimits.MessageSizeLimit) {
    // Writing without a rule would trust whoever holds the service's socket name.
    if (!mPartnerPolicy)
        throw std::invalid_argument("the pipe client/server was given no partner policy");
    try {
        mPipeServer = std::make_unique<TPipeServer>(aServerPipe, aEncoding, false, aLimits);
    } catch (const std::exception&) {
        return; // without a server the object still writes
    }
    mPipeServer->SetOnException([this](QObject*, const QString& aText) { FireException(aText); });
    mPipeServer->SetOnLog([this](QObject*, const QString& aText) { FireLog(aText); });
    mPipeServer->SetOnReceivedData([this](QObject*, const QString& aText, quintptr aProcessId) {
        PipeServerReceivedData(aText, aProcessId);
    });
    mPipeServer->SetOnMessageTooLarge(
        [this](QObject*, quintptr aProcessId) { PipeServerMessageTooLarge(aProcessId); });
    mPipeServer->SetOnCheckSender([this](quintptr aProcessId) {
        return FireVerifyPipeServerPartnerEvent(aProcessId)
                   ? QString()
                   : QStringLiteral(
                         "Incoming message blocked. FireVerifyPipeServerPartnerEvent returned false");
    });
}

TPipeClientServer::~TPipeClientServer() {
    if (mPipeServer) {
        mPipeServer->SetOnCheckSender({});
        mPipeServer->SetOnException({});
        mPipeServer->SetOnLog({});
        mPipeServer->SetOnReceivedData({});
        mPipeServer->SetOnMessageTooLarge({});
        mPipeServer.reset();
    }
}

QString TPipeClientServer::PostMessageCheckCertCompany(const QString& aToPipe, const QString& aMessage) {
    if (aMessage.isEmpty())
        return QStringLiteral("empty message");
    try {
        const qint64 written =
            TPipeClient::WriteDataCheckCertCompany(aToPipe, aMessage, *mPartnerPolicy, mEncoding);
        QString result;
        if (written <= 0)
            result = QStringLiteral("Bytes sent failed");
        else
            mBytesSent += static_cast<uint32_t>(written);
        FireLog(QStringLiteral("Total bytes sent: ") + QString::number(mBytesSent));
        return result;
    } catch (const std::exception& error) {
        return QStringLiteral("Pipe error: ") + QString::fromUtf8(error.what());
    }
}

void TPipeClientServer::ClearProcessServicePaths() {
    TPipeClient::ClearPipeClientProcessServicePaths();
}

void TPipeClientServer::PipeServerReceivedData(const QString& aText, quintptr /*aProcessId*/) {
    // Its sender passed the partner check when it connected (a refused one was closed unread).
    if (!aText.isEmpty())
        FireReceivedData(aText);
}

void TPipeClientServer::PipeServerMessageTooLarge(quintptr /*aProcessId*/) {
    // Its sender passed the partner check when it connected, as for a message that is read.
    if (mTooLargeEvent)
        mTooLargeEvent(this);
}

void TPipeClientServer::FireException(const QString& aException) {
    if (mExceptionEvent)
        mExceptionEvent(this, aException);
}

void TPipeClientServer::FireLog(const QString& aLogLine) {
    if (mLogEvent)
        mLogEvent(this, aLogLine);
}

void TPipeClientServer::FireReceivedData(const QString& aMessage) {
    if (mReceivedDataEvent)
        mReceivedDataEvent(this, aMessage);
}

bool TPipeClientServer::FireVerifyPipeServerPartnerEvent(quintptr aProcessId) {
    std::lock_guard lock(mVerifyMutex);
    // Fail closed: until the owner says who its partner is, nobody is.
    return mVerifyPipeServerPartnerEvent && mVerifyPipeServerPartnerEvent(this, aProcessId);
}
