#pragma once

// The fake cloud web API: an HTTPS server on 127.0.0.1 for tests and the demo.
//
// Conventions for every fake peer in tools/ (follow them in new fakes):
// - Fakes listen on loopback only: 127.0.0.1 with port 0 (the system picks a free port; ask the fake
//   for it afterwards), or a socket file in a temporary folder. Never another address.
// - A fake is usable in-process (a class with Start()/Stop(), started from a test's fixture) and as a
//   standalone program in <build>/bin that prints what a client needs on its first lines of output and
//   serves until it is stopped (SIGTERM, SIGINT or end of its standard input).
// - TLS: the fake makes its own test CA at start (TTestCertificateAuthority, Unit_TestCertificates.h)
//   and writes its certificate to a file; the product is handed that file as its extra CA setting
//   (SetHttpsExtraCaFile), never a switch that skips a check.
// - Code signatures: the build makes a development signing CA with two identities in <build>/signing
//   and signs what it builds (cmake/Signing.cmake, vox_sign_target). Tests find the paths and names in
//   the generated header "VoxDevSigning.h" (link the interface target vox_dev_signing):
//   VOX_DEV_SIGNING_CA_CERT, VOX_DEV_SIGNING_CODE_CERT/_KEY/_NAME, VOX_DEV_SIGNING_SERVICE_CERT/_KEY/_NAME,
//   VOX_BIN_DIR (where the signed artefacts and bin/codesigning-ca.pem lie). The program's defaults
//   (Unit_CodeSignature.h) match these, so a test that runs from <build>/bin needs no setting; a test
//   that makes its own bad signatures uses TTestCertificateAuthority and the signing tool
//   <build>/bin/vox-sign, or sets SetCodeSigningCaFile / SetAcceptedSignerNames.
//
// Connections stay open between requests (HTTP/1.1 persistent connections) until the client closes
// them or no next request comes within the idle limit (10 s unless set, as web servers close a kept
// connection after a few seconds); the server counts the connections it accepted and those it closed
// for being idle.
//
// The server records every request (method, path, raw query, headers, body) and answers from a
// per-test script: for a path, a status, body, content type, delay or a dropped connection. Paths
// without a script get the built-in answers:
//   /echo            200, a JSON object with Method, Path, Query, Authorization, ContentType, Body
//   /status/<n>      status n with the body "status <n>"
//   /delay/<ms>      200 "delayed" after ms milliseconds
//   /close           the connection is dropped without an answer
//   /large/<bytes>   200 with a body of that many 'x' (with ?byte=<n>: of that byte value), sent
//                    without being held in memory
//   anything else    404 "Not found"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct TFakeCloudRequest {
    QByteArray mMethod;
    QByteArray mPath;  // without the query
    QByteArray mQuery; // raw, without the '?'
    std::vector<std::pair<QByteArray, QByteArray>> mHeaders;
    QByteArray mBody;
    // The first header of that name (ignoring case), or empty.
    QByteArray Header(const QByteArray& aName) const;
};

// Holds answers back until a test lets them go, so that a test decides when an answer arrives.
class TFakeCloudGate {
public:
    void Open();
    // True once opened; false after aTimeoutMs.
    bool WaitOpen(int aTimeoutMs);

private:
    std::mutex mMutex;
    std::condition_variable mOpened;
    bool mOpen = false;
};

struct TFakeCloudAnswer {
    int mStatus = 200;
    QByteArray mBody;
    QByteArray mContentType = "application/json; charset=utf-8";
    int mDelayMs = 0;
    bool mDrop = false; // close the connection without an answer
    // Appended after mBody: that many copies of one byte, made while they are sent.
    qint64 mFillSize = 0;
    char mFillByte = 'x';
    // When set, the fill goes out one byte at a time with this pause before each: a host on a line
    // that barely moves.
    int mDripIntervalMs = 0;
    // Content-Length claims that many bytes more than are sent: the body ends early (a cut-off answer).
    qint64 mClaimedExtra = 0;
    // No Content-Length: the body ends where the server closes the connection, as HTTP/1.0 allows.
    bool mNoContentLength = false;
    // When set, the answer waits for the gate to open (10 s at most), then for its delay.
    std::shared_ptr<TFakeCloudGate> mGate;
    std::vector<std::pair<QByteArray, QByteArray>> mExtraHeaders;
};

// An answer of a status and a body, the rest as by default.
inline TFakeCloudAnswer FakeAnswer(int aStatus, const QByteArray& aBody = {}) {
    TFakeCloudAnswer answer;
    answer.mStatus = aStatus;
    answer.mBody = aBody;
    return answer;
}

// Another loopback address: a host of its own to a client, for tests of what may reach another host.
inline const QString kSecondLoopbackHost = QStringLiteral("127.0.0.2");

class TFakeCloudServer {
public:
    // Which certificate the server shows.
    enum class TCertificate {
        eTrusted,   // from the server's test CA, for 127.0.0.1 and localhost
        eUntrusted, // from another CA that nobody is told about
        eWrongHost, // from the test CA, but for another host name only
        eExpired,   // from the test CA, expired yesterday
    };

    // aWorkFolder: where the CA certificate file is written (a temporary folder when empty).
    // aExtraHostNames: further DNS names the trusted certificate is valid for, for a fake that stands in
    // for hosts a test maps onto it (SetVendorHttpConnectTo).
    explicit TFakeCloudServer(TCertificate aCertificate = TCertificate::eTrusted,
                              const QString& aWorkFolder = QString(),
                              const QStringList& aExtraHostNames = {});
    ~TFakeCloudServer();
    TFakeCloudServer(const TFakeCloudServer&) = delete;
    TFakeCloudServer& operator=(const TFakeCloudServer&) = delete;

    // Listens on aAddress:aPort (0: any free port); aAddress is 127.0.0.1 or kSecondLoopbackHost, the
    // addresses the certificates are made for. False when that fails.
    bool Start(uint16_t aPort = 0, const QString& aAddress = QStringLiteral("127.0.0.1"));
    void Stop();

    uint16_t Port() const { return mPort; }
    // "https://ADDRESS:PORT/"
    QString BaseUrl() const;
    // The PEM file with the test CA certificate that issued the server's certificate.
    QString CaFile() const { return mCaFile; }

    // Answers for a path (exact, without the query). A script with several answers gives them in turn
    // and repeats the last one.
    void SetScript(const QByteArray& aPath, std::vector<TFakeCloudAnswer> aAnswers);
    void SetAnswer(const QByteArray& aPath, const TFakeCloudAnswer& aAnswer) { SetScript(aPath, {aAnswer}); }
    // Consulted before the scripts; returning true means aAnswer is filled in.
    void SetHandler(std::function<bool(const TFakeCloudRequest&, TFakeCloudAnswer&)> aHandler);

    std::vector<TFakeCloudRequest> Requests() const;
    // Connections accepted so far: a client that keeps its connection makes one for many requests.
    size_t Connections() const { return mConnections; }
    // How long a connection that has had an answer waits for its next request before the server closes
    // it (TLS close_notify, then the socket); also for the connections waiting now.
    void SetIdleLimitMs(int aMs) { mIdleLimitMs = aMs; }
    // Connections closed so far because no next request came within the idle limit.
    size_t IdleCloses() const;
    // Waits until at least aCount connections were closed for being idle and every connection accepted
    // is closed; false after aTimeoutMs.
    bool WaitForIdleCloses(size_t aCount, int aTimeoutMs) const;
    void ClearRequests();
    // Waits until at least aCount requests are recorded; false after aTimeoutMs.
    bool WaitForRequests(size_t aCount, int aTimeoutMs) const;

private:
    struct TTls;
    void AcceptLoop();
    void Serve(int aFd);
    TFakeCloudAnswer AnswerFor(const TFakeCloudRequest& aRequest);
    bool SleepUnlessStopped(int aMs);
    // False when nothing came on aFd within the idle limit.
    bool WaitForNextRequest(int aFd) const;

    std::unique_ptr<TTls> mTls;
    QString mCaFile;
    QString mOwnFolder; // removed on destruction when the server made it
    int mListenFd = -1;
    uint16_t mPort = 0;
    QString mAddress = QStringLiteral("127.0.0.1");
    std::atomic<bool> mStopping{false};
    std::atomic<size_t> mConnections{0};
    std::atomic<int> mIdleLimitMs{10000};
    std::thread mAcceptThread;

    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    std::vector<TFakeCloudRequest> mRequests;
    std::map<QByteArray, std::pair<std::vector<TFakeCloudAnswer>, size_t>> mScripts;
    std::function<bool(const TFakeCloudRequest&, TFakeCloudAnswer&)> mHandler;
    std::vector<std::thread> mConnectionThreads;
    std::vector<int> mActiveFds; // connections being served, shut down by Stop()
    size_t mClosed = 0;          // connections whose socket is closed
    size_t mIdleCloses = 0;
};

// A plain TCP listener on 127.0.0.1 that answers every connection with bytes that are not TLS.
class TGarbageListener {
public:
    TGarbageListener();
    ~TGarbageListener();
    uint16_t Port() const { return mPort; }

private:
    int mListenFd = -1;
    uint16_t mPort = 0;
    std::atomic<bool> mStopping{false};
    std::thread mThread;
};

// A loopback port that nothing listens on (bound once and released).
uint16_t UnusedLoopbackPort();
