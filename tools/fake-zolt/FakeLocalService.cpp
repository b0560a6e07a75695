/*
 * Runs a Unix-socket listener on a background thread that plays a local service for tests, and
 * offers Write as a client for the other direction. Each connection is read until the peer stops
 * sending or falls silent, acknowledged, decoded as UTF-16LE, and deciphered with the session key
 * when one is set. The message is then recorded, waiters are woken, the handler is called, and
 * each scripted answer whose text it contains is written to the tool socket. Settings and received
 * messages share one mutex. Start must succeed before Serve runs, and Stop wakes the thread
 * through an eventfd before joining it.
 */
#include "FakeLocalService.h"

#include "winutil/Unit_DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Fails on an empty path or one that leaves no room for the terminating NUL that the memset put in
// sun_path.
bool MakeAddress(const QString& aPath, sockaddr_un& aAddress) {
    const QByteArray path = QFile::encodeName(aPath);
    std::memset(&aAddress, 0, sizeof aAddress);
    aAddress.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof aAddress.sun_path)
        return false;
    std::memcpy(aAddress.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// Reads byte pairs low byte first; an odd trailing byte is dropped, so bytes 41 00 42 give "A".
QString DecodeUtf16Le(const QByteArray& aBytes) {
    QString text;
    text.reserve(aBytes.size() / 2);
    for (qsizetype i = 0; i + 1 < aBytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(aBytes[i]) |
                                                (static_cast<unsigned char>(aBytes[i + 1]) << 8))));
    return text;
}

} // namespace

TFakeLocalService::TFakeLocalService(const QString& aSocketPath)
    : mSocketPath(aSocketPath) {}

TFakeLocalService::~TFakeLocalService() {
    Stop();
}

bool TFakeLocalService::Start(QString* aError) {
    // Turns errno into the message for aError and closes any half-made listening socket, leaving
    // mListenSocket at -1.
    const auto fail = [&](const QString& aWhat) {
        if (aError)
            *aError = aWhat + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        if (mListenSocket >= 0)
            ::close(mListenSocket);
        mListenSocket = -1;
        return false;
    };
    const QString folder = QFileInfo(mSocketPath).absolutePath();
    // mkpath creates the parents; the folder itself is made with mkdir so that it gets mode 0700.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    sockaddr_un address{};
    if (!MakeAddress(mSocketPath, address)) {
        // Setting errno gives the fail message a matching reason text.
        errno = ENAMETOOLONG;
        return fail(QStringLiteral("socket path"));
    }
    ::unlink(QFile::encodeName(mSocketPath).constData());
    // Non-blocking, so an accept4 that finds no pending connection returns an error that Serve
    // skips instead of blocking.
    mListenSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mListenSocket < 0)
        return fail(QStringLiteral("socket"));
    if (::bind(mListenSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(QStringLiteral("bind"));
    if (::listen(mListenSocket, 64) != 0)
        return fail(QStringLiteral("listen"));
    // Stop writes to this event to wake Serve's poll, which otherwise waits with no timeout.
    mWakeEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mWakeEvent < 0)
        return fail(QStringLiteral("eventfd"));
    // Reset so that a Start after Stop serves again.
    mStopping = false;
    mThread = std::thread([this] { Serve(); });
    return true;
}

// Joins only a running thread; the descriptors are then closed and set to -1, so a second call
// does nothing more.
void TFakeLocalService::Stop() {
    if (mThread.joinable()) {
        mStopping = true;
        const uint64_t one = 1;
        (void)!::write(mWakeEvent, &one, sizeof one);
        mThread.join();
    }
    if (mListenSocket >= 0) {
        ::close(mListenSocket);
        mListenSocket = -1;
        ::unlink(QFile::encodeName(mSocketPath).constData());
    }
    if (mWakeEvent >= 0) {
        ::close(mWakeEvent);
        mWakeEvent = -1;
    }
}

void TFakeLocalService::SetSessionKey(const QByteArray& aKey) {
    std::lock_guard lock(mMutex);
    mSessionKey = aKey;
}

void TFakeLocalService::SetToolSocketPath(const QString& aPath) {
    std::lock_guard lock(mMutex);
    mToolSocketPath = aPath;
}

void TFakeLocalService::AddScriptedAnswer(const TScriptedAnswer& aAnswer) {
    std::lock_guard lock(mMutex);
    mAnswers.push_back(aAnswer);
}

void TFakeLocalService::SetOnMessage(std::function<void(const TReceived&)> aHandler) {
    std::lock_guard lock(mMutex);
    mOnMessage = std::move(aHandler);
}

std::vector<TFakeLocalService::TReceived> TFakeLocalService::Received() const {
    std::lock_guard lock(mMutex);
    return mReceived;
}

// Counts messages since the last ClearReceived; returns false if fewer than aCount arrived within
// aTimeoutMs.
bool TFakeLocalService::WaitForMessages(size_t aCount, int aTimeoutMs) const {
    std::unique_lock lock(mMutex);
    return mReceivedCondition.wait_for(lock, std::chrono::milliseconds(aTimeoutMs),
                                       [&] { return mReceived.size() >= aCount; });
}

void TFakeLocalService::ClearReceived() {
    std::lock_guard lock(mMutex);
    mReceived.clear();
}

// Connections are handled one at a time, so a peer that stays silent holds up the next accept for
// up to five seconds.
void TFakeLocalService::Serve() {
    while (!mStopping) {
        pollfd fds[2] = {{mListenSocket, POLLIN, 0}, {mWakeEvent, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (mStopping)
            return;
        // A wake without a pending connection loops back to check mStopping.
        if (!(fds[0].revents & POLLIN))
            continue;
        const int connection = ::accept4(mListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        try {
            HandleConnection(connection);
        } catch (...) {
            // a fake that dies silently would look like a product fault; keep serving
        }
        ::close(connection);
    }
}

// Pid and Uid keep their defaults when the peer credentials cannot be read.
void TFakeLocalService::HandleConnection(int aConnection) {
    TReceived received;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(aConnection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0) {
        received.Pid = credentials.pid;
        received.Uid = credentials.uid;
    }
    char buffer[65536];
    while (true) {
        pollfd fd{aConnection, POLLIN, 0};
        // A message ends when the peer shuts down its sending side or sends nothing for five
        // seconds.
        if (::poll(&fd, 1, 5000) <= 0)
            break;
        const ssize_t n = ::recv(aConnection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received.Bytes.append(buffer, n);
    }
    // A connect-and-close sends nothing, so it gets no acknowledgement and is not recorded.
    if (received.Bytes.isEmpty())
        return;
    static const char acknowledgement[4] = {1, 0, 0, 0};
    (void)::send(aConnection, acknowledgement, sizeof acknowledgement, MSG_NOSIGNAL);
    received.Text = DecodeUtf16Le(received.Bytes);

    // The settings are copied under the lock so that the handler and the writes below run without
    // holding it; a handler that calls Received would otherwise block on the mutex.
    QByteArray key;
    QString toolSocket;
    std::vector<TScriptedAnswer> answers;
    std::function<void(const TReceived&)> handler;
    {
        std::lock_guard lock(mMutex);
        key = mSessionKey;
        toolSocket = mToolSocketPath;
        answers = mAnswers;
        handler = mOnMessage;
    }
    if (!key.isEmpty()) {
        // Everything after the last '}' is chopped, e.g. "{...}" followed by two stray characters
        // becomes "{...}"; text with no '}' becomes empty and falls back to the raw text below.
        QString plain = UnprotectTextWithEntropy(received.Text, CRYPTPROTECT_LOCAL_MACHINE, key);
        while (!plain.isEmpty() && !plain.endsWith(QLatin1Char('}')))
            plain.chop(1);
        received.Deciphered = plain;
    }
    const QString& matchText = received.Deciphered.isEmpty() ? received.Text : received.Deciphered;
    {
        std::lock_guard lock(mMutex);
        // The message is stored before notify_all so that a woken WaitForMessages sees it.
        mReceived.push_back(received);
    }
    mReceivedCondition.notify_all();
    if (handler)
        handler(received);
    // Every matching answer is sent, in the order added, each over a new connection to the tool
    // socket; the results of Write are not checked.
    if (!toolSocket.isEmpty())
        for (const TScriptedAnswer& answer : answers)
            if (matchText.contains(answer.Contains))
                Write(toolSocket, Utf16Le(answer.Answer));
}

// Connected tells whether connect succeeded and Error holds the errno of the step that failed.
TFakeLocalService::TWriteResult TFakeLocalService::Write(const QString& aPath, const QByteArray& aBytes,
                                                         TWriteMode aMode, bool aReadAnswer) {
    TWriteResult result;
    sockaddr_un address{};
    if (!MakeAddress(aPath, address)) {
        result.Error = ENAMETOOLONG;
        return result;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result.Error = errno;
        return result;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        result.Error = errno;
        ::close(fd);
        return result;
    }
    result.Connected = true;
    // ConnectAndClose sends nothing. Slow sends 16-byte pieces with a 20 ms pause after each, so
    // 40 bytes go as 16, 16 and 8. Shutting down the sending side afterwards lets the peer's read
    // loop end at once instead of waiting out its silence timeout.
    if (aMode != TWriteMode::ConnectAndClose) {
        const qsizetype piece = aMode == TWriteMode::Slow ? 16 : aBytes.size();
        for (qsizetype sent = 0; sent < aBytes.size();) {
            const ssize_t n =
                ::send(fd, aBytes.constData() + sent,
                       static_cast<size_t>(std::min(piece, aBytes.size() - sent)), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                result.Error = errno;
                break;
            }
            sent += n;
            if (aMode == TWriteMode::Slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::shutdown(fd, SHUT_WR);
        // The answer is read until the peer closes or stays silent for ten seconds.
        if (aReadAnswer) {
            char buffer[16];
            while (true) {
                pollfd pfd{fd, POLLIN, 0};
                if (::poll(&pfd, 1, 10000) <= 0)
                    break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                result.Answer.append(buffer, n);
            }
        }
    }
    ::close(fd);
    return result;
}

// Each UTF-16 unit is written low byte first, and surrogate pairs stay as two units: "A" becomes
// 41 00.
QByteArray TFakeLocalService::Utf16Le(const QString& aText) {
    QByteArray bytes;
    bytes.reserve(aText.size() * 2);
    for (QChar c : aText) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Builds text of aBytes/2 UTF-16 units, which is aBytes bytes after Utf16Le. For aBytes 100 that
// is 50 units: the 30-unit head, filler up to 48 units, then the 2-unit tail. Each filler letter
// cycles with the current length, so the first one, at index 30, is 'e'.
QString TFakeLocalService::LargeMessage(qsizetype aBytes, bool aSplitSurrogate) {
    const QString head = QStringLiteral("{\"Event\":\"ShowLogs\",\"Filler\":\"");
    const QString tail = QStringLiteral("\"}");
    const qsizetype units = aBytes / 2;
    QString text = head;
    text.reserve(units);
    while (text.size() < units - tail.size())
        text.append(QChar(u'a' + static_cast<char16_t>(text.size() % 26)));
    if (aSplitSurrogate) {
        // U+1F600: its high surrogate ends at byte 524,288, its low surrogate starts there.
        constexpr qsizetype kMarkUnits = 524288 / 2;
        // Overwrites two filler units at indices 262143 and 262144, so the text must be longer
        // than that for both to land inside the filler.
        text[kMarkUnits - 1] = QChar(0xD83D);
        text[kMarkUnits] = QChar(0xDE00);
    }
    return text + tail;
}
