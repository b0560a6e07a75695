/*
 * Keeps one running tool per user and display: each start takes an exclusive, non-blocking flock
 * on a lock file in a private runtime folder. The holder binds a Unix socket beside it, and any
 * later start connects there and sends a single "activate" line, with its startup id when it has
 * one. Start retries until it gets the lock, a send succeeds or the deadline passes. Once the
 * event loop runs, Listen accepts same-user peers into mConnections, keyed by descriptor, each
 * with a read notifier and a timeout; one complete line becomes activationRequested.
 */
#include "Unit_SingleInstance.h"

#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A client that connects and then says nothing is dropped after this.
constexpr int kReadTimeoutMs = 2000;
// More waiting connections than this are refused at once.
constexpr size_t kMaximumConnections = 8;

// Reads errno when it is called, so it must come straight after the failing call; for example
// "open lock: Permission denied".
QString ErrnoText(const char* aWhat) {
    return QString::fromLatin1(aWhat) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// A folder that only we can use: a real directory (not a link), ours, closed to everybody else.
bool IsPrivateDirectory(const QString& aPath) {
    // lstat does not follow links, so a symbolic link to a directory fails S_ISDIR. The 077 test
    // refuses any group or other bit: mode 0700 passes, 0755 does not.
    struct stat info {};
    if (::lstat(QFile::encodeName(aPath).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// sun_path must keep a terminating zero, so a path exactly as long as sun_path is refused; the
// memset supplies that zero and clears the rest of the address.
bool FillAddress(const QString& aPath, sockaddr_un& aAddress) {
    const QByteArray path = QFile::encodeName(aPath);
    std::memset(&aAddress, 0, sizeof(aAddress));
    aAddress.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof(aAddress.sun_path)))
        return false;
    std::memcpy(aAddress.sun_path, path.constData(), path.size());
    return true;
}

// SO_PEERCRED gives the uid of the process at the other end of a connected Unix socket; a failed
// query counts as a stranger.
bool PeerIsUs(int aFd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(aFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// What the window manager needs to let the running instance raise itself; printable ASCII only.
QByteArray StartupId() {
    // Keeps only bytes from 33 to 126, which drops spaces, control and non-ASCII bytes. The
    // 240-byte cap keeps "activate " (9) plus id plus the line feed at 250 bytes, within the
    // reader's 256.
    const QByteArray id = qgetenv("DESKTOP_STARTUP_ID");
    QByteArray clean;
    for (const char c : id)
        if (c > 32 && c < 127)
            clean += c;
    return clean.left(TSingleInstance::kMaximumLineLength - 16);
}

} // namespace

// One accepted peer, from accept until DropConnection closes mFd. mBuffer collects bytes until a
// line feed arrives.
struct TSingleInstance::TConnection {
    int mFd = -1;
    QByteArray mBuffer;
    std::unique_ptr<QSocketNotifier> mNotifier;
    std::unique_ptr<QTimer> mTimer;
};

// The delegated constructor cannot report why the folder failed, so on failure the lookup runs
// again only to fill mErrorText.
TSingleInstance::TSingleInstance(const QString& aInstanceName, QObject* aParent)
    : TSingleInstance(aInstanceName, RuntimeDirectory(), qEnvironmentVariable("DISPLAY"), aParent) {
    if (mLockPath.isEmpty())
        RuntimeDirectory(&mErrorText);
}

TSingleInstance::TSingleInstance(const QString& aInstanceName, const QString& aRuntimeDirectory,
                                 const QString& aDisplay, QObject* aParent)
    : QObject(aParent) {
    // With no folder both paths stay empty, and Start then answers eUnavailable.
    if (aRuntimeDirectory.isEmpty())
        return;
    const QString stem = aRuntimeDirectory + QLatin1Char('/') + KeyFor(aInstanceName, aDisplay);
    mLockPath = stem + QStringLiteral(".lock");
    mSocketPath = stem + QStringLiteral(".sock");
}

// Each notifier is destroyed before its descriptor is closed, so nothing watches a closed
// descriptor; the timers go with the map.
TSingleInstance::~TSingleInstance() {
    for (auto& [fd, connection] : mConnections) {
        connection->mNotifier.reset();
        ::close(fd);
    }
    mConnections.clear();
    delete mListenNotifier;
    mListenNotifier = nullptr;
    if (mListenFd >= 0) {
        ::close(mListenFd);
        mListenFd = -1;
        // Only the lock holder may remove the socket; we still hold it here.
        if (mLockFd >= 0)
            ::unlink(QFile::encodeName(mSocketPath).constData());
    }
    if (mLockFd >= 0) {
        // The lock file itself stays: removing it would let two starts lock two different files.
        ::close(mLockFd);
        mLockFd = -1;
    }
}

// Example: instance "My Tool/x" on display ":0.0" gives "My Tool_x-_0.0". A slash in the name and
// anything but ASCII letters, digits and dots in the display become '_'.
QString TSingleInstance::KeyFor(const QString& aInstanceName, const QString& aDisplay) {
    QString key;
    for (const QChar c : aInstanceName)
        key += (c.unicode() < 32 || c.unicode() > 126 || c == u'/') ? QChar(u'_') : c;
    if (!aDisplay.isEmpty()) {
        key += u'-';
        for (const QChar c : aDisplay)
            key += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' ? c : QChar(u'_');
    }
    return key;
}

// The fallback is named after the uid, so each user has a separate folder. An existing folder
// (EEXIST) is accepted only if the privacy check below passes.
QString TSingleInstance::RuntimeDirectory(QString* aError) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateDirectory(runtime))
        return runtime;
    const QString fallback =
        QDir::tempPath() + QStringLiteral("/voxidra-runtime-") + QString::number(::getuid());
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST) {
        if (aError)
            *aError = ErrnoText("mkdir");
        return QString();
    }
    // Somebody else may have made it first; then it is not ours to use.
    if (!IsPrivateDirectory(fallback)) {
        if (aError)
            *aError =
                QStringLiteral("The folder ") + fallback + QStringLiteral(" is not private to this user");
        return QString();
    }
    return fallback;
}

// Calling it again while the lock is held is harmless. O_NOFOLLOW refuses a lock path that is a
// link. When another process holds the lock, the error text stays empty, and Start reads that as
// "someone runs" rather than as a failure.
bool TSingleInstance::TryLock() {
    if (mLockFd >= 0)
        return true;
    const int fd =
        ::open(QFile::encodeName(mLockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        mErrorText = ErrnoText("open lock");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            mErrorText = ErrnoText("flock");
        ::close(fd);
        return false;
    }
    mLockFd = fd;
    return true;
}

// Called only while holding the lock, which is why an old socket file can be unlinked without
// asking.
bool TSingleInstance::OpenSocket() {
    sockaddr_un address{};
    if (!FillAddress(mSocketPath, address)) {
        mErrorText = QStringLiteral("The socket path is too long: ") + mSocketPath;
        return false;
    }
    // Whatever is there was left by an instance that is gone: we hold the lock.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        mErrorText = ErrnoText("socket");
        return false;
    }
    // With umask 077 the socket file is created for its owner only; the old mask is restored
    // straight after bind.
    const mode_t oldMask = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::umask(oldMask);
    if (bound != 0 || ::listen(fd, static_cast<int>(kMaximumConnections)) != 0) {
        mErrorText = ErrnoText("bind");
        ::close(fd);
        return false;
    }
    mListenFd = fd;
    return true;
}

// The socket is blocking, with a one-second send timeout, so a stuck listener cannot hang the
// start. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. The loop resumes after
// partial sends and EINTR.
bool TSingleInstance::SendActivate() {
    sockaddr_un address{};
    if (!FillAddress(mSocketPath, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    bool sent = false;
    // The listener must be one of ours too, not somebody's socket put in its place.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && PeerIsUs(fd)) {
        QByteArray line = QByteArrayLiteral("activate");
        const QByteArray id = StartupId();
        if (!id.isEmpty())
            line += ' ' + id;
        line += '\n';
        qsizetype done = 0;
        while (done < line.size()) {
            const ssize_t n = ::send(fd, line.constData() + done, line.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        sent = done == line.size();
    }
    ::close(fd);
    return sent;
}

// Polls every 20 ms, so the default 2000 ms allows about a hundred attempts. A failed OpenSocket
// still returns eFirstInstance, because the lock alone is what decides.
TSingleInstance::TStartResult TSingleInstance::Start(int aWaitMs) {
    if (mLockPath.isEmpty()) {
        if (mErrorText.isEmpty())
            mErrorText = QStringLiteral("No runtime folder");
        return TStartResult::eUnavailable;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aWaitMs);
    while (true) {
        mErrorText.clear();
        if (TryLock()) {
            // Still the only instance without the socket; a second start then waits, and gives up.
            OpenSocket();
            return TStartResult::eFirstInstance;
        }
        // A non-empty error here came from open or flock failing outright, not from a lock held by
        // another process.
        if (!mErrorText.isEmpty())
            return TStartResult::eUnavailable;
        if (SendActivate())
            return TStartResult::eOtherActivated;
        // The holder is starting (its socket not there yet) or ending (lock not yet released).
        if (std::chrono::steady_clock::now() >= deadline) {
            mErrorText = QStringLiteral("The running instance does not answer");
            return TStartResult::eOtherNotAnswering;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Safe to call again; without a listening socket it does nothing.
void TSingleInstance::Listen() {
    if (mListenFd < 0 || mListenNotifier)
        return;
    mListenNotifier = new QSocketNotifier(mListenFd, QSocketNotifier::Read, this);
    connect(mListenNotifier, &QSocketNotifier::activated, this, [this] { AcceptConnections(); });
}

// Accepts until accept4 fails, which on this non-blocking socket includes having no more
// connections waiting. Peers of another uid, or beyond eight open connections, are closed at once.
void TSingleInstance::AcceptConnections() {
    while (true) {
        const int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        // Only our own user may drive this instance.
        if (!PeerIsUs(fd) || mConnections.size() >= kMaximumConnections) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<TConnection>();
        connection->mFd = fd;
        connection->mNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        // The lambdas capture the descriptor, not the connection, so a late signal for a dropped
        // connection finds no entry and does nothing.
        connect(connection->mNotifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { ReadConnection(fd); });
        connection->mTimer = std::make_unique<QTimer>();
        connection->mTimer->setSingleShot(true);
        connect(connection->mTimer.get(), &QTimer::timeout, this, [this, fd] { DropConnection(fd); });
        // After 2000 ms without a whole line, the timer drops the connection.
        connection->mTimer->start(kReadTimeoutMs);
        mConnections.emplace(fd, std::move(connection));
        // The line is usually there already.
        ReadConnection(fd);
    }
}

// Reads up to 257 bytes per call and returns on EAGAIN to wait for the notifier. The line is
// copied before DropConnection because that call destroys the buffer.
void TSingleInstance::ReadConnection(int aFd) {
    const auto it = mConnections.find(aFd);
    if (it == mConnections.end())
        return;
    TConnection& connection = *it->second;
    char chunk[kMaximumLineLength + 1];
    while (true) {
        const ssize_t n = ::recv(aFd, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            // End of the peer's text: a line without its line feed still counts.
            const QByteArray line = connection.mBuffer;
            DropConnection(aFd);
            HandleLine(line);
            return;
        }
        connection.mBuffer.append(chunk, n);
        const qsizetype end = connection.mBuffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = connection.mBuffer.left(end);
            DropConnection(aFd);
            HandleLine(line);
            return;
        }
        // More than 256 bytes without a line feed: the peer is dropped and nothing is handled.
        if (connection.mBuffer.size() > kMaximumLineLength) {
            DropConnection(aFd);
            return;
        }
    }
}

// Taken out of the map first, so a later call for the same descriptor finds nothing. The notifier
// is disabled before close, so it cannot fire on a closed or reused descriptor.
void TSingleInstance::DropConnection(int aFd) {
    const auto it = mConnections.find(aFd);
    if (it == mConnections.end())
        return;
    std::unique_ptr<TConnection> connection = std::move(it->second);
    mConnections.erase(it);
    connection->mNotifier->setEnabled(false);
    ::close(aFd);
    // This may run from the notifier's or the timer's own signal: free them once it has returned.
    connection->mNotifier.release()->deleteLater();
    connection->mTimer->stop();
    connection->mTimer.release()->deleteLater();
}

// Example: "activate abc\r" loses its carriage return and emits "abc"; a bare "activate" emits
// empty text; any other line is ignored.
void TSingleInstance::HandleLine(const QByteArray& aLine) {
    QByteArray line = aLine;
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > kMaximumLineLength)
        return;
    if (line == "activate") {
        emit activationRequested(QString());
    } else if (line.startsWith("activate ")) {
        emit activationRequested(QString::fromLatin1(line.mid(9)));
    }
}
