/*
 * Runs a TLS, HTTP/1.1 server on a loopback address for tests, with a certificate made when it is
 * built: trusted by the CA file it writes, signed by another CA, issued for another host, or made
 * with the expired case's dates. Start binds the socket and starts an accept thread; each
 * connection then gets its own thread in Serve, which reads requests one after another, records
 * them and asks AnswerFor for each answer. AnswerFor tries the handler first, then the scripted
 * answers for the path, then the built-in test paths. The recorded requests, open sockets and
 * close counters are shared under mMutex, and mChanged wakes the waits on them. Stop must come
 * before the server goes away, and the destructor calls it.
 */
#include "Unit_FakeCloudServer.h"

#include "Unit_TestCertificates.h"

#include <QDir>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Headers are read only up to 1 MiB; if the blank line that ends them has not come by then, the
// connection ends.
constexpr int cMaxHeaderSize = 1024 * 1024;
// Content-Length is clamped to 0 up to 64 MiB, so a huge or negative claim cannot make the server
// buffer without bound.
constexpr qint64 cMaxBodySize = 64 * 1024 * 1024;

// Any status not listed still goes out with its number, with the generic phrase "Status".
QByteArray ReasonPhrase(int aStatus) {
    switch (aStatus) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// A peer that hangs up while the fake writes must give EPIPE, not kill the test process. Blocked in
// the fake's own threads only (threads inherit it from the one that makes them).
void BlockSigpipeInThisThread() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Port 0 lets the system pick a free port, which getsockname reads back into aBoundPort. On any
// failure the socket is closed and -1 is returned, so callers need only check the descriptor.
int ListenLoopback(uint16_t aPort, uint16_t& aBoundPort, in_addr_t aAddress = htonl(INADDR_LOOPBACK)) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    // Lets a port that was just closed (as by UnusedLoopbackPort) be bound again at once.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = aAddress;
    address.sin_port = htons(aPort);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    aBoundPort = ntohs(address.sin_port);
    return fd;
}

QByteArray JsonString(const QByteArray& aUtf8) {
    QByteArray out = "\"";
    for (const char c : aUtf8) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (u < 32)
            out += "\\u00" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out + "\"";
}

} // namespace

// Owns the server's TLS context; SSL_CTX_free does nothing on null, so a constructor that stopped
// early is still destroyed correctly.
struct TFakeCloudServer::TTls {
    SSL_CTX* mCtx = nullptr;
    ~TTls() { SSL_CTX_free(mCtx); }
};

// Name match ignores case, and the first matching header wins; a missing header and an empty one
// both give an empty value.
QByteArray TFakeCloudRequest::Header(const QByteArray& aName) const {
    for (const auto& [name, value] : mHeaders)
        if (name.compare(aName, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray();
}

TFakeCloudServer::TFakeCloudServer(TCertificate aCertificate, const QString& aWorkFolder,
                                   const QStringList& aExtraHostNames)
    : mTls(std::make_unique<TTls>()) {
    // Without a work folder a temporary one is made and kept (auto-remove off), so the CA file
    // outlives this block; mOwnFolder marks it for removal in the destructor.
    QString folder = aWorkFolder;
    if (folder.isEmpty()) {
        QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/fake-cloud-XXXXXX"));
        temporary.setAutoRemove(false);
        folder = mOwnFolder = temporary.path();
    }
    // Each server has a new CA; its certificate in mCaFile is what a client must trust.
    TTestCertificateAuthority ca(QStringLiteral("Fake Cloud Test CA"));
    mCaFile = folder + QStringLiteral("/fake-cloud-ca.pem");
    ca.WriteCertificate(mCaFile);

    // Both loopback addresses and localhost go in every certificate but the wrong-host one, so
    // only the fault under test makes validation fail.
    const QStringList loopbackNames{QStringLiteral("IP:127.0.0.1"),
                                    QStringLiteral("IP:") + kSecondLoopbackHost,
                                    QStringLiteral("DNS:localhost")};
    TTestKeyPair pair;
    switch (aCertificate) {
    case TCertificate::eTrusted: {
        QStringList names = loopbackNames;
        for (const QString& name : aExtraHostNames)
            names << QStringLiteral("DNS:") + name;
        pair = ca.IssueServerCertificate(QStringLiteral("localhost"), names);
        break;
    }
    // This CA is never written out, so a client that trusts only mCaFile rejects the chain.
    case TCertificate::eUntrusted: {
        TTestCertificateAuthority other(QStringLiteral("Unknown Test CA"));
        pair = other.IssueServerCertificate(QStringLiteral("localhost"), loopbackNames);
        break;
    }
    // Names only wrong.example, so the host check fails on every loopback address.
    case TCertificate::eWrongHost:
        pair =
            ca.IssueServerCertificate(QStringLiteral("wrong.example"), {QStringLiteral("DNS:wrong.example")});
        break;
    case TCertificate::eExpired:
        pair = ca.IssueServerCertificate(QStringLiteral("localhost"), loopbackNames, -30, -1);
        break;
    }

    // TLS below 1.2 is refused.
    mTls->mCtx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(mTls->mCtx, TLS1_2_VERSION);
    BIO* certBio =
        BIO_new_mem_buf(pair.mCertificatePem.constData(), static_cast<int>(pair.mCertificatePem.size()));
    BIO* keyBio =
        BIO_new_mem_buf(pair.mPrivateKeyPem.constData(), static_cast<int>(pair.mPrivateKeyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    // The context takes its own references to the certificate and key, so the parsed copies and
    // memory BIOs are freed right after.
    SSL_CTX_use_certificate(mTls->mCtx, cert);
    SSL_CTX_use_PrivateKey(mTls->mCtx, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
}

// Stopping first ensures no connection thread still uses the context or folder; only a folder this
// server made is removed.
TFakeCloudServer::~TFakeCloudServer() {
    Stop();
    if (!mOwnFolder.isEmpty())
        QDir(mOwnFolder).removeRecursively();
}

bool TFakeCloudServer::Start(uint16_t aPort, const QString& aAddress) {
    // A second Start while listening succeeds without doing anything, and ignores the new port and
    // address.
    if (mListenFd >= 0)
        return true;
    in_addr address{};
    // Only IPv4 addresses in dotted form are taken; anything else fails before a socket is made.
    if (inet_pton(AF_INET, aAddress.toLatin1().constData(), &address) != 1)
        return false;
    mAddress = aAddress;
    mListenFd = ListenLoopback(aPort, mPort, address.s_addr);
    if (mListenFd < 0)
        return false;
    // Reset so the server can be started again after Stop.
    mStopping = false;
    mAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

// Order matters: mStopping is set first, shutting down the listening socket ends accept4, shutting
// down every connection ends blocked reads in Serve, and the notify ends delays. The accept thread
// is joined before the connection threads are taken, so none is added after the swap. The
// listening socket is closed last, so its number cannot be reused while the accept thread might
// still be using it.
void TFakeCloudServer::Stop() {
    if (mListenFd < 0)
        return;
    mStopping = true;
    shutdown(mListenFd, SHUT_RDWR);
    {
        std::lock_guard lock(mMutex);
        for (const int fd : mActiveFds)
            shutdown(fd, SHUT_RDWR);
    }
    mChanged.notify_all();
    if (mAcceptThread.joinable())
        mAcceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mMutex);
        threads.swap(mConnectionThreads);
    }
    for (auto& thread : threads)
        thread.join();
    close(mListenFd);
    mListenFd = -1;
}

// A gate stays open once opened; later waits return at once.
void TFakeCloudGate::Open() {
    {
        std::lock_guard lock(mMutex);
        mOpen = true;
    }
    mOpened.notify_all();
}

// Returns false when the time runs out before the gate opens.
bool TFakeCloudGate::WaitOpen(int aTimeoutMs) {
    std::unique_lock lock(mMutex);
    return mOpened.wait_for(lock, std::chrono::milliseconds(aTimeoutMs), [this] { return mOpen; });
}

// Uses the bound port, so a server started on port 0 reports the port it actually got.
QString TFakeCloudServer::BaseUrl() const {
    return QStringLiteral("https://%1:%2/").arg(mAddress).arg(mPort);
}

void TFakeCloudServer::SetScript(const QByteArray& aPath, std::vector<TFakeCloudAnswer> aAnswers) {
    std::lock_guard lock(mMutex);
    // Replaces the path's answers and starts again from the first one.
    mScripts[aPath] = {std::move(aAnswers), 0};
}

void TFakeCloudServer::SetHandler(std::function<bool(const TFakeCloudRequest&, TFakeCloudAnswer&)> aHandler) {
    std::lock_guard lock(mMutex);
    // The handler runs while mMutex is held, so it must not call server methods that take that
    // lock.
    mHandler = std::move(aHandler);
}

std::vector<TFakeCloudRequest> TFakeCloudServer::Requests() const {
    std::lock_guard lock(mMutex);
    return mRequests;
}

void TFakeCloudServer::ClearRequests() {
    std::lock_guard lock(mMutex);
    mRequests.clear();
}

// Counts requests recorded since the last ClearRequests; returns false on time-out.
bool TFakeCloudServer::WaitForRequests(size_t aCount, int aTimeoutMs) const {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(aTimeoutMs),
                             [&] { return mRequests.size() >= aCount; });
}

size_t TFakeCloudServer::IdleCloses() const {
    std::lock_guard lock(mMutex);
    return mIdleCloses;
}

// Also waits until every accepted connection has been closed, so the idle count is final.
bool TFakeCloudServer::WaitForIdleCloses(size_t aCount, int aTimeoutMs) const {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(aTimeoutMs),
                             [&] { return mIdleCloses >= aCount && mClosed == mConnections; });
}

// Returns true on anything but a time-out, including hang-up or error, so the read that follows
// finds out what happened.
bool TFakeCloudServer::WaitForNextRequest(int aFd) const {
    // In short steps, so that a limit set meanwhile counts for this wait too.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        // With a limit of 100 ms and 90 ms gone, left is 10 and the poll waits 10 ms; if the limit
        // drops meanwhile, the next step sees the new value.
        const int left = mIdleLimitMs - static_cast<int>(waited);
        if (left <= 0)
            return false;
        pollfd next{aFd, POLLIN, 0};
        if (poll(&next, 1, std::min(left, 20)) != 0)
            return true;
    }
}

// Returns false when Stop began during the sleep, so the caller can give up its answer.
bool TFakeCloudServer::SleepUnlessStopped(int aMs) {
    std::unique_lock lock(mMutex);
    return !mChanged.wait_for(lock, std::chrono::milliseconds(aMs), [&] { return mStopping.load(); });
}

void TFakeCloudServer::AcceptLoop() {
    BlockSigpipeInThisThread();
    while (!mStopping) {
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Interruptions and connections aborted before accept are retried; any other error,
            // such as the one after Stop shuts the socket down, ends the loop.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Checking mStopping under the same lock Stop uses for its shutdown loop means a new
        // connection is either shut down by Stop or closed here, never missed.
        std::lock_guard lock(mMutex);
        if (mStopping) {
            close(fd);
            return;
        }
        mActiveFds.push_back(fd);
        ++mConnections;
        mConnectionThreads.emplace_back([this, fd] { Serve(fd); });
    }
}

TFakeCloudAnswer TFakeCloudServer::AnswerFor(const TFakeCloudRequest& aRequest) {
    TFakeCloudAnswer answer;
    {
        std::lock_guard lock(mMutex);
        // A handler that returns true claims the request; returning false falls through to scripts
        // and built-ins.
        if (mHandler && mHandler(aRequest, answer))
            return answer;
        auto script = mScripts.find(aRequest.mPath);
        if (script != mScripts.end() && !script->second.first.empty()) {
            auto& [answers, next] = script->second;
            // Each request takes the next answer, and the last one repeats after that: with two
            // answers, the third request gets the second again.
            answer = answers[std::min(next, answers.size() - 1)];
            ++next;
            return answer;
        }
    }
    const QByteArray& path = aRequest.mPath;
    if (path == "/echo") {
        answer.mBody = "{\"Method\":" + JsonString(aRequest.mMethod) + ",\"Path\":" + JsonString(path) +
                       ",\"Query\":" + JsonString(aRequest.mQuery) +
                       ",\"Authorization\":" + JsonString(aRequest.Header("Authorization")) +
                       ",\"ContentType\":" + JsonString(aRequest.Header("Content-Type")) +
                       ",\"Body\":" + JsonString(aRequest.mBody) + "}";
    } else if (path.startsWith("/status/")) {
        // "/status/503" answers 503 with body "status 503".
        answer.mStatus = path.mid(8).toInt();
        answer.mBody = "status " + path.mid(8);
        answer.mContentType = "text/plain; charset=utf-8";
    } else if (path.startsWith("/delay/")) {
        // "/delay/250" answers after 250 ms, unless Stop comes first.
        answer.mDelayMs = path.mid(7).toInt();
        answer.mBody = "delayed";
        answer.mContentType = "text/plain";
    } else if (path == "/close") {
        answer.mDrop = true;
    } else if (path.startsWith("/large/")) {
        // "/large/N" sends N fill bytes; a query "byte=N" sets their value.
        answer.mFillSize = path.mid(7).toLongLong();
        if (aRequest.mQuery.startsWith("byte="))
            answer.mFillByte = static_cast<char>(aRequest.mQuery.mid(5).toInt());
        answer.mContentType = "text/plain";
    } else {
        answer.mStatus = 404;
        answer.mBody = "Not found";
        answer.mContentType = "text/plain";
    }
    return answer;
}

void TFakeCloudServer::Serve(int aFd) {
    BlockSigpipeInThisThread();
    // Any single read or write blocked for more than 10 s fails, which ends the connection.
    timeval timeout{10, 0};
    setsockopt(aFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(aFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // As web servers do: otherwise the second of two small writes in a row (the TLS session tickets
    // after the handshake) waits for the client's delayed acknowledgement, 40 ms on Linux.
    const int noDelay = 1;
    setsockopt(aFd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    SSL* ssl = SSL_new(mTls->mCtx);
    SSL_set_fd(ssl, aFd);
    bool shutdownCleanly = false;
    bool idle = false;
    // Writes in pieces of at most 1 MiB; returns false at the first failed SSL_write.
    const auto send = [ssl](const QByteArray& aBytes) {
        qsizetype sent = 0;
        while (sent < aBytes.size()) {
            const int n = SSL_write(ssl, aBytes.constData() + sent,
                                    static_cast<int>(qMin<qsizetype>(aBytes.size() - sent, 1 << 20)));
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    };
    try {
        // Requests follow each other on the connection, as with any HTTP/1.1 server, until the
        // client closes it or asks to, an answer drops it, or no next request comes within the idle
        // limit.
        bool open = SSL_accept(ssl) == 1;
        QByteArray data; // read and not yet used
        char buffer[16384];
        while (open && !mStopping) {
            // The idle limit applies only after an answer has gone out; bytes already buffered
            // here or inside TLS count as a next request, so pipelined requests are not taken for
            // idleness.
            if (shutdownCleanly && data.isEmpty() && SSL_pending(ssl) == 0 && !WaitForNextRequest(aFd)) {
                idle = true;
                break;
            }
            qsizetype headerEnd = -1;
            // End of stream, an error or the size cap leaves headerEnd at -1, which ends the
            // connection.
            while ((headerEnd = data.indexOf("\r\n\r\n")) < 0 && data.size() < cMaxHeaderSize) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                data.append(buffer, n);
            }
            if (headerEnd < 0)
                break;
            TFakeCloudRequest request;
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            // Missing parts of the request line become empty values.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.mMethod = first.value(0);
            const QByteArray target = first.value(1);
            const qsizetype question = target.indexOf('?');
            // "/api/x?a=1" gives path "/api/x" and query "a=1"; only the first '?' splits.
            request.mPath = question >= 0 ? target.left(question) : target;
            request.mQuery = question >= 0 ? target.mid(question + 1) : QByteArray();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Lines with no colon, or with one first, are skipped.
                if (colon > 0)
                    request.mHeaders.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
            }
            // A missing or non-numeric Content-Length counts as 0.
            const qint64 length =
                qBound<qint64>(0, request.Header("Content-Length").toLongLong(), cMaxBodySize);
            data.remove(0, headerEnd + 4);
            while (data.size() < length) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                data.append(buffer, n);
            }
            request.mBody = data.left(length);
            // Bytes past this body stay in data as the start of the next request.
            data.remove(0, request.mBody.size());
            {
                std::lock_guard lock(mMutex);
                mRequests.push_back(request);
            }
            // Waiters see the request before its answer, even when a gate or delay holds the
            // answer back.
            mChanged.notify_all();

            const TFakeCloudAnswer answer = AnswerFor(request);
            // Holds the answer for at most 10 s, then answers anyway.
            if (answer.mGate)
                answer.mGate->WaitOpen(10000);
            if (answer.mDelayMs > 0 && !SleepUnlessStopped(answer.mDelayMs))
                break;
            // Set before the drop check, so from here the connection ends with a TLS shutdown
            // alert, even for a dropped answer.
            shutdownCleanly = true;
            // A cut-off answer leaves the client waiting for the rest: the connection ends with it.
            open = !answer.mDrop && answer.mClaimedExtra == 0 && !answer.mNoContentLength &&
                   request.mBody.size() == length && request.Header("Connection").toLower() != "close";
            // A dropped answer sends nothing at all.
            if (answer.mDrop)
                break;
            QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.mStatus) + " " +
                                  ReasonPhrase(answer.mStatus) + "\r\n";
            if (!answer.mContentType.isEmpty())
                response += "Content-Type: " + answer.mContentType + "\r\n";
            for (const auto& [name, value] : answer.mExtraHeaders)
                response += name + ": " + value + "\r\n";
            // The length covers body, fill and mClaimedExtra, which is never sent: a body of 5
            // with 10 claimed extra announces 15 and sends 5, so the client waits for more.
            if (!answer.mNoContentLength)
                response +=
                    "Content-Length: " +
                    QByteArray::number(answer.mBody.size() + answer.mFillSize + answer.mClaimedExtra) +
                    "\r\n";
            response +=
                (open ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n") + answer.mBody;
            bool sending = send(response);
            // Dripping sends one byte per interval; otherwise fill goes in 1 MiB pieces, so 2.5
            // MiB goes out as 1, 1 and 0.5 MiB.
            const QByteArray fill(answer.mDripIntervalMs > 0 ? 1 : 1 << 20, answer.mFillByte);
            for (qint64 left = answer.mFillSize; sending && left > 0; left -= fill.size()) {
                if (answer.mDripIntervalMs > 0 && !SleepUnlessStopped(answer.mDripIntervalMs))
                    sending = false;
                else
                    sending = send(left >= fill.size() ? fill : fill.left(left));
            }
            // A failed write ends the connection after this answer.
            open = open && sending;
        }
    } catch (...) {
        // A fake must not take the test process down; the client sees a dropped connection.
    }
    if (shutdownCleanly)
        SSL_shutdown(ssl);
    SSL_free(ssl);
    // Clears this thread's OpenSSL error queue, so errors from this connection stay with it.
    ERR_clear_error();
    {
        // Removed from the open sockets before the close, so Stop never shuts down a number the
        // system has already reused.
        std::lock_guard lock(mMutex);
        std::erase(mActiveFds, aFd);
    }
    close(aFd);
    {
        std::lock_guard lock(mMutex);
        ++mClosed;
        // Counts only connections ended by the idle limit.
        mIdleCloses += idle;
    }
    mChanged.notify_all();
}

TGarbageListener::TGarbageListener() {
    // If no port can be bound, no thread starts and the descriptor stays negative.
    mListenFd = ListenLoopback(0, mPort);
    if (mListenFd < 0)
        return;
    mThread = std::thread([this] {
        BlockSigpipeInThisThread();
        while (!mStopping) {
            const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Answers every connection with bytes that are not TLS, so a client's handshake fails.
            static const char cGarbage[] =
                "HELLO THIS IS NOT TLS\r\n\r\n\x01\x02\x03\x04garbage garbage garbage\r\n";
            (void)!write(fd, cGarbage, sizeof cGarbage - 1);
            char buffer[4096];
            // Waits up to 1 s for the client to send or hang up before closing, so the client can
            // read the bytes first.
            timeval timeout{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            (void)!read(fd, buffer, sizeof buffer);
            close(fd);
        }
    });
}

// Shutting down the listening socket wakes the blocked accept4, so the thread can be joined.
TGarbageListener::~TGarbageListener() {
    mStopping = true;
    if (mListenFd >= 0)
        shutdown(mListenFd, SHUT_RDWR);
    if (mThread.joinable())
        mThread.join();
    if (mListenFd >= 0)
        close(mListenFd);
}

// Binds port 0 and closes at once; returns 0 if no socket could be bound. The port is known to be
// free only at the moment it is closed.
uint16_t UnusedLoopbackPort() {
    uint16_t port = 0;
    const int fd = ListenLoopback(0, port);
    if (fd >= 0)
        close(fd);
    return port;
}
