// The service's HTTPS library on libcurl. See tqhsx_abi.h for the interface.
#include "tqhsx_abi.h"
#include "tqhsx_next_hop.h"
#include "tqhsx_status.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#define TQHSX_EXPORT __attribute__((visibility("default")))

namespace {

// The states callers understand, and the state of a libcurl failure.
using namespace tqhsx;

// Answers larger than this are refused rather than held in memory. The largest real answer (the
// integration list of a big tenant) is a few MiB; 64 MiB leaves it room many times over.
constexpr curl_off_t cMaxBodySize = 64 * 1024 * 1024;
// A body travels to the caller as a JSON string, where escapes can make one byte up to six units. Twice
// the body cap keeps every ordinary answer (quotes and solidi escaped, other characters as they are) and
// bounds the reply text at 256 MiB; an answer that needs more is refused like one that is too large.
constexpr size_t cMaxReplyBodyUnits = 2 * static_cast<size_t>(cMaxBodySize);
// What a time-out of 0 or less stands for: a request never waits without limit. 100 s is the default
// limit of a web request on Windows, which the Windows version of the callers was built against.
constexpr int32_t cDefaultTimeoutMs = 100000;
// What a failed download reports of the server's answer.
constexpr qint64 cMaxDownloadErrorBody = 64 * 1024;

std::mutex gSettingsMutex;
QString gExtraCaFile;
std::atomic<int32_t> gDefaultTimeoutMs{cDefaultTimeoutMs};

thread_local std::u16string tReply;
thread_local int (*tAbortCallback)(void*) = nullptr;
thread_local void* tAbortContext = nullptr;
thread_local int32_t tIdleTimeoutMs = 0;

using tqhsx::THttpMethod;
enum class TAuth { eNone, eBasic, eBearer };

struct TRequest {
    THttpMethod mMethod = THttpMethod::eGet;
    QString mUrl;
    QString mBody;
    QString mContentType;
    TAuth mAuth = TAuth::eNone;
    QString mUsername;
    QString mPassword;
    QString mToken;
    int32_t mTimeout = 0;
    // Asks every cache on the way for the file as it is now (a download of a file that changes).
    bool mNoCache = false;
    // Follows redirects on the request's own host only (a download, whose bytes must come from where
    // they were asked for); a redirect elsewhere is the answer, and a failure.
    bool mOwnHostOnly = false;
};

struct TResult {
    int mStatus = eUnknownError;
    long mCode = 0;
    QString mBody;
};

QString FromText(TqhsxText aText) {
    return aText ? QString::fromUtf16(aText) : QString();
}

// Writes aText as the inside of a JSON string at aOut, or only counts when aOut is null; returns the
// number of units. The characters JSON requires escaped, and the solidus as in every JSON text of the
// program, get their escapes; every other character is written as it is, so the reply of an answer in
// any script or of bytes that were not valid stays about the size of its text.
size_t EscapeJson(QStringView aText, char16_t* aOut) {
    static const char16_t* cHex = u"0123456789ABCDEF";
    size_t n = 0;
    const auto put = [&](std::u16string_view aUnits) {
        if (aOut)
            std::copy(aUnits.begin(), aUnits.end(), aOut + n);
        n += aUnits.size();
    };
    for (const QChar c : aText) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            put(u"\\\"");
            break;
        case u'\\':
            put(u"\\\\");
            break;
        case u'/':
            put(u"\\/");
            break;
        case u'\b':
            put(u"\\b");
            break;
        case u'\t':
            put(u"\\t");
            break;
        case u'\n':
            put(u"\\n");
            break;
        case u'\f':
            put(u"\\f");
            break;
        case u'\r':
            put(u"\\r");
            break;
        default:
            if (u < 32) {
                const char16_t escape[] = {u'\\', u'u', u'0', u'0', cHex[u >> 4], cHex[u & 15]};
                put(std::u16string_view(escape, 6));
            } else {
                if (aOut)
                    aOut[n] = u;
                ++n;
            }
        }
    }
    return n;
}

void ReleaseReply() {
    std::u16string().swap(tReply);
}

// Builds the reply in one piece of its exact size; the previous reply of the thread goes first.
TqhsxText Reply(TResult aResult) {
    ReleaseReply();
    size_t bodyUnits = EscapeJson(aResult.mBody, nullptr);
    if (bodyUnits > cMaxReplyBodyUnits) {
        aResult = TResult();
        aResult.mStatus = eMessageLengthLimitExceeded;
        bodyUnits = 0;
    }
    const std::u16string head = u"{\"ResponseStatus\":" + QString::number(aResult.mStatus).toStdU16String() +
                                u",\"ResponseCode\":" + QString::number(aResult.mCode).toStdU16String() +
                                u",\"ResponseBody\":\"";
    const std::u16string_view tail = u"\"}";
    std::u16string reply(head.size() + bodyUnits + tail.size(), u'\0');
    std::copy(head.begin(), head.end(), reply.begin());
    EscapeJson(aResult.mBody, reply.data() + head.size());
    aResult.mBody = QString();
    std::copy(tail.begin(), tail.end(), reply.begin() + static_cast<ptrdiff_t>(head.size() + bodyUnits));
    tReply = std::move(reply);
    return tReply.c_str();
}

bool HasLineBreak(const QString& aText) {
    return aText.contains(QLatin1Char('\r')) || aText.contains(QLatin1Char('\n')) || aText.contains(QChar(0));
}

QString Decode(const QByteArray& aBody, const char* aContentType) {
    QByteArray charset;
    if (aContentType) {
        const QByteArray type = QByteArray(aContentType).toLower();
        const qsizetype at = type.indexOf("charset=");
        if (at >= 0) {
            charset = type.mid(at + 8);
            const qsizetype end = charset.indexOf(';');
            if (end >= 0)
                charset.truncate(end);
            charset = charset.trimmed();
            if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty() && charset != "utf-8" && charset != "utf8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(aBody);
    }
    return QString::fromUtf8(aBody);
}

struct TTransfer {
    CURL* mCurl = nullptr;
    QByteArray mBody;
    int mFd = -1; // a download writes here instead
    curl_off_t mWritten = 0;
    bool mTooLarge = false;
    // The idle limit: the bytes received so far (headers and body) and when that count last grew.
    int32_t mIdleTimeoutMs = 0;
    curl_off_t mReceived = 0;
    std::chrono::steady_clock::time_point mLastReceived;
    bool mIdle = false;
};

size_t WriteBody(char* aData, size_t aSize, size_t aCount, void* aUser) {
    auto* transfer = static_cast<TTransfer*>(aUser);
    const size_t n = aSize * aCount;
    if (transfer->mFd >= 0) {
        // libcurl refuses an announced length above the cap before anything arrives; an answer that
        // does not announce one is stopped here.
        if (transfer->mWritten + static_cast<curl_off_t>(n) > cMaxBodySize) {
            transfer->mTooLarge = true;
            return 0;
        }
        transfer->mWritten += static_cast<curl_off_t>(n);
        size_t written = 0;
        while (written < n) {
            const ssize_t w = write(transfer->mFd, aData + written, n - written);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return 0;
            }
            written += static_cast<size_t>(w);
        }
        return n;
    }
    if (static_cast<curl_off_t>(transfer->mBody.size()) + static_cast<curl_off_t>(n) > cMaxBodySize) {
        transfer->mTooLarge = true;
        return 0;
    }
    if (transfer->mBody.capacity() == 0) {
        // One buffer of the announced size, so the body is never copied while it grows.
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->mCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0 && length <= cMaxBodySize)
            transfer->mBody.reserve(static_cast<qsizetype>(length));
    }
    transfer->mBody.append(aData, static_cast<qsizetype>(n));
    return n;
}

// libcurl calls this at least about once a second, also while nothing arrives.
int Progress(void* aUser, curl_off_t, curl_off_t aReceived, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<TTransfer*>(aUser);
    if (transfer->mIdleTimeoutMs > 0) {
        long headerBytes = 0;
        curl_easy_getinfo(transfer->mCurl, CURLINFO_HEADER_SIZE, &headerBytes);
        const curl_off_t received = aReceived + headerBytes;
        const auto now = std::chrono::steady_clock::now();
        if (received != transfer->mReceived) {
            transfer->mReceived = received;
            transfer->mLastReceived = now;
        } else if (now - transfer->mLastReceived >= std::chrono::milliseconds(transfer->mIdleTimeoutMs)) {
            transfer->mIdle = true;
            return 1;
        }
    }
    return tAbortCallback && tAbortCallback(tAbortContext) ? 1 : 0;
}

// Adds the certificates of a PEM file to aStore; how many there were.
int AddCertificates(X509_STORE* aStore, const QByteArray& aFile) {
    BIO* bio = BIO_new_file(aFile.constData(), "r");
    if (!bio)
        return 0;
    int count = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(aStore, cert);
        X509_free(cert);
        ++count;
    }
    BIO_free(bio);
    return count;
}

// The certificates every connection trusts: the system's, from the bundle and the folder libcurl was
// built to load, and those of the extra CA file. Parsing the system bundle costs more than a whole
// request on a kept connection, and each thread would parse a copy of its own, so the store is made
// once for the process and the setting and shared by every connection; an X509_STORE is made to be
// shared. It is made again when the setting changes, and once a day, as libcurl's own cache would.
class TTrustStore {
public:
    ~TTrustStore() {
        if (mStore)
            X509_STORE_free(mStore);
    }

    // A reference to the store for aExtraCaFile, which the caller frees; null when the system's
    // certificates or those of the extra file cannot be read.
    X509_STORE* acquire(const QByteArray& aExtraCaFile) {
        std::lock_guard lock(mMutex);
        const auto now = std::chrono::steady_clock::now();
        if (!mStore || mExtraCaFile != aExtraCaFile || now - mMade > std::chrono::hours(24)) {
            if (mStore)
                X509_STORE_free(mStore);
            mStore = make(aExtraCaFile);
            mExtraCaFile = aExtraCaFile;
            mMade = now;
        }
        if (!mStore || X509_STORE_up_ref(mStore) != 1)
            return nullptr;
        return mStore;
    }

private:
    static X509_STORE* make(const QByteArray& aExtraCaFile) {
        // Where libcurl would look: asked of a handle with nothing set.
        static const std::pair<QByteArray, QByteArray> cSystem = [] {
            std::pair<QByteArray, QByteArray> where;
            if (CURL* curl = curl_easy_init()) {
                char* file = nullptr;
                char* folder = nullptr;
                curl_easy_getinfo(curl, CURLINFO_CAINFO, &file);
                curl_easy_getinfo(curl, CURLINFO_CAPATH, &folder);
                where = {QByteArray(file), QByteArray(folder)};
                curl_easy_cleanup(curl);
            }
            return where;
        }();
        X509_STORE* store = X509_STORE_new();
        if (!store)
            return nullptr;
        const auto& [file, folder] = cSystem;
        bool ok = true;
        if (file.isEmpty() && folder.isEmpty())
            ok = X509_STORE_set_default_paths(store) == 1;
        if (ok && !file.isEmpty())
            ok = X509_STORE_load_file(store, file.constData()) == 1;
        if (ok && !folder.isEmpty())
            ok = X509_STORE_load_path(store, folder.constData()) == 1;
        if (ok && !aExtraCaFile.isEmpty())
            ok = AddCertificates(store, aExtraCaFile) > 0;
        ERR_clear_error();
        if (!ok) {
            X509_STORE_free(store);
            return nullptr;
        }
        // The chain rules libcurl sets on the store it loads itself.
        X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        return store;
    }

    std::mutex mMutex;
    X509_STORE* mStore = nullptr;
    QByteArray mExtraCaFile;
    std::chrono::steady_clock::time_point mMade;
};

TTrustStore gTrustStore;

// Gives a new TLS connection the shared trust store in place of one of its own.
CURLcode UseTrustStore(CURL*, void* aSslCtx, void* aExtraCaFile) {
    X509_STORE* store = gTrustStore.acquire(*static_cast<const QByteArray*>(aExtraCaFile));
    if (!store)
        return CURLE_SSL_CACERT_BADFILE;
    // Takes over the reference.
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(aSslCtx), store);
    return CURLE_OK;
}

// What a thread keeps between its requests: one easy handle, and with it libcurl's cache of live
// connections, TLS sessions and DNS answers (the trust store above is the process's). libcurl
// reuses a connection only for the same scheme, host and port with the same TLS settings. Every
// request sets all of its options afresh and clears them when done (curl_easy_reset keeps the
// caches), so nothing of one request, credentials least of all, carries over to the next. The handle
// is given up when the extra CA setting changes, so that nothing trusted under the old setting
// outlives it, and after a failed TLS handshake or verification, so that the next request starts
// from nothing.
class TThreadSession {
public:
    TThreadSession() = default;
    TThreadSession(const TThreadSession&) = delete;
    TThreadSession& operator=(const TThreadSession&) = delete;
    ~TThreadSession() { drop(); }

    // A handle without options for a request under aExtraCaFile; null when out of memory.
    CURL* handleFor(const QByteArray& aExtraCaFile) {
        if (mCurl && mExtraCaFile != aExtraCaFile)
            drop();
        if (!mCurl) {
            mCurl = curl_easy_init();
            mExtraCaFile = aExtraCaFile;
        }
        return mCurl;
    }

    // After a request: keeps what was learnt, or nothing after a TLS failure.
    void done(bool aTlsFailed) {
        if (aTlsFailed)
            drop();
        else if (mCurl)
            curl_easy_reset(mCurl);
    }

private:
    void drop() {
        if (mCurl)
            curl_easy_cleanup(mCurl);
        mCurl = nullptr;
    }

    CURL* mCurl = nullptr;
    QByteArray mExtraCaFile;
};

thread_local TThreadSession tSession;

// One request's use of the thread's handle, and its header list.
struct TCurlHandle {
    CURL* mCurl = nullptr;
    curl_slist* mHeaders = nullptr;
    bool mTlsFailed = false;
    explicit TCurlHandle(const QByteArray& aExtraCaFile)
        : mCurl(tSession.handleFor(aExtraCaFile)) {}
    TCurlHandle(const TCurlHandle&) = delete;
    TCurlHandle& operator=(const TCurlHandle&) = delete;
    ~TCurlHandle() {
        tSession.done(mTlsFailed);
        curl_slist_free_all(mHeaders);
    }
};

// Whether libcurl, which connects to it, reads a user name or password in aUrl.
bool HasUserInfo(const QByteArray& aUrl) {
    CURLU* url = curl_url();
    if (!url)
        return false;
    bool found = false;
    if (curl_url_set(url, CURLUPART_URL, aUrl.constData(), 0) == CURLUE_OK) {
        char* value = nullptr;
        found = curl_url_get(url, CURLUPART_USER, &value, 0) == CURLUE_OK ||
                curl_url_get(url, CURLUPART_PASSWORD, &value, 0) == CURLUE_OK;
        curl_free(value);
    }
    curl_url_cleanup(url);
    return found;
}

const QString cUserInfoRefused = QStringLiteral("Addresses with a user name or password are refused");

// Performs one request; a download passes the descriptor it writes to.
//
// Redirects are followed here rather than by curl, by the rule of tqhsx_next_hop.h; a download follows
// them on its own host only.
TResult Perform(const TRequest& aRequest, int aDownloadFd = -1) {
    TResult result;
    if (HasLineBreak(aRequest.mContentType) || HasLineBreak(aRequest.mToken)) {
        result.mBody = QStringLiteral("Invalid header value");
        return result;
    }
    const QByteArray url = aRequest.mUrl.toUtf8();
    if (HasUserInfo(url)) {
        result.mBody = cUserInfoRefused;
        return result;
    }
    QByteArray extraCaFile;
    {
        std::lock_guard lock(gSettingsMutex);
        extraCaFile = QFile::encodeName(gExtraCaFile);
    }
    TCurlHandle handle(extraCaFile);
    CURL* curl = handle.mCurl;
    if (!curl) {
        result.mBody = QStringLiteral("Out of memory");
        return result;
    }
    TTransfer transfer;
    transfer.mCurl = curl;
    transfer.mFd = aDownloadFd;
    transfer.mIdleTimeoutMs = tIdleTimeoutMs;
    transfer.mLastReceived = std::chrono::steady_clock::now();
    const QByteArray body = aRequest.mBody.toUtf8();
    const tqhsx::TBasicCredentials basic{aRequest.mUsername.toUtf8(), aRequest.mPassword.toUtf8()};
    const tqhsx::TBasicCredentials* withBasic = aRequest.mAuth == TAuth::eBasic ? &basic : nullptr;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // libcurl loads no certificates of its own: every connection gets the shared trust store.
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, UseTrustStore);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &extraCaFile);
    const int32_t timeout = aRequest.mTimeout > 0 ? aRequest.mTimeout : gDefaultTimeoutMs.load();
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, cMaxBodySize);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const tqhsx::TCurlCalls calls{curl_easy_setopt, curl_easy_getinfo};
    tqhsx::SetMethod(calls, curl, aRequest.mMethod, body);

    // Without a content type curl would send its form type for a body; with none given, none is sent.
    const QByteArray contentType = "Content-Type: " + aRequest.mContentType.toUtf8();
    const QByteArray bearer = "Authorization: Bearer " + aRequest.mToken.toUtf8();
    const auto setHeaders = [&](bool aWithCredentials) {
        curl_slist_free_all(handle.mHeaders);
        handle.mHeaders = curl_slist_append(
            nullptr, aRequest.mContentType.isEmpty() ? "Content-Type:" : contentType.constData());
        handle.mHeaders = curl_slist_append(handle.mHeaders, "Expect:");
        if (aRequest.mNoCache) {
            handle.mHeaders = curl_slist_append(handle.mHeaders, "Cache-Control: no-cache");
            handle.mHeaders = curl_slist_append(handle.mHeaders, "Pragma: no-cache");
        }
        if (aWithCredentials && aRequest.mAuth == TAuth::eBearer)
            handle.mHeaders = curl_slist_append(handle.mHeaders, bearer.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle.mHeaders);
    };
    setHeaders(true);
    tqhsx::SetBasicAuth(calls, curl, withBasic, true);

    tqhsx::TRedirectWalk walk(aRequest.mUrl, aRequest.mMethod, std::chrono::milliseconds(timeout),
                              aRequest.mOwnHostOnly ? tqhsx::TFollow::eOwnOrigin : tqhsx::TFollow::eAny);
    const tqhsx::TWalkEnd end = tqhsx::WalkRedirects(
        calls, curl, walk, withBasic,
        [&](CURLcode& aCode) {
            aCode = curl_easy_perform(curl);
            return true;
        },
        [&] {
            // The Location as the server sent it: the address libcurl makes of a relative one carries
            // the request's Basic user name and password.
            curl_header* location = nullptr;
            if (curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &location) != CURLHE_OK)
                location = nullptr;
            return location && location->value ? QByteArray(location->value) : QByteArray();
        },
        [&](bool aWithCredentials) {
            setHeaders(aWithCredentials);
            // What the redirect itself said is not part of the answer.
            transfer.mBody = QByteArray();
            transfer.mWritten = 0;
            if (aDownloadFd >= 0 && (ftruncate(aDownloadFd, 0) != 0 || lseek(aDownloadFd, 0, SEEK_SET) != 0))
                return CURLE_WRITE_ERROR;
            return CURLE_OK;
        });
    CURLcode rc = CURLE_OK;
    switch (end.mKind) {
    case tqhsx::TWalkEnd::TKind::eAnswer:
        break;
    case tqhsx::TWalkEnd::TKind::eFailed:
        rc = end.mCode;
        break;
    case tqhsx::TWalkEnd::TKind::eCanceled:
        // Not from the transfer above, which the progress callback gives up as a failure.
        rc = CURLE_ABORTED_BY_CALLBACK;
        break;
    case tqhsx::TWalkEnd::TKind::eUserInfo:
        result.mBody = cUserInfoRefused;
        return result;
    }
    const long code = end.mStatus;
    if (rc == CURLE_OK) {
        char* responseType = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &responseType);
        result.mCode = code;
        result.mStatus = code >= 200 && code <= 299 ? eSuccess : eProtocolError;
        result.mBody = Decode(std::exchange(transfer.mBody, QByteArray()), responseType);
        return result;
    }
    // No answer came, so there is no body: callers show the status's name, as they always have.
    // A resend that was held back: the first request went out and its connection closed unanswered.
    result.mStatus = transfer.mTooLarge   ? eMessageLengthLimitExceeded
                     : transfer.mIdle     ? eTimeout
                     : walk.SendRefused() ? eConnectionClosed
                                          : StatusOf(rc);
    handle.mTlsFailed = result.mStatus == eTrustFailure || result.mStatus == eSecureChannelFailure;
    return result;
}

TqhsxText Run(const TRequest& aRequest) {
    try {
        ReleaseReply();
        return Reply(Perform(aRequest));
    } catch (...) {
        try {
            TResult failed;
            failed.mBody = QStringLiteral("Internal error");
            return Reply(failed);
        } catch (...) {
            return nullptr;
        }
    }
}

TqhsxText Make(THttpMethod aMethod, TqhsxText aUrl, TqhsxText aBody, TAuth aAuth, TqhsxText aFirst,
               TqhsxText aSecond, TqhsxText aContentType, int32_t aTimeout) {
    try {
        TRequest request;
        request.mMethod = aMethod;
        request.mUrl = FromText(aUrl);
        request.mBody = FromText(aBody);
        request.mAuth = aAuth;
        if (aAuth == TAuth::eBasic) {
            request.mUsername = FromText(aFirst);
            request.mPassword = FromText(aSecond);
        } else if (aAuth == TAuth::eBearer) {
            request.mToken = FromText(aFirst);
        }
        request.mContentType = FromText(aContentType);
        request.mTimeout = aTimeout;
        return Run(request);
    } catch (...) {
        return nullptr;
    }
}

TResult Download(const QString& aUrl, const QString& aDestination, int32_t aTimeout) {
    TResult result;
    const qsizetype slash = aDestination.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? aDestination.left(slash + 1) : QString();
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral(".download-XXXXXX"));
    // mkstemp creates the file 0600 and exclusively.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        result.mBody = QStringLiteral("Cannot create a file in ") + (folder.isEmpty() ? "." : folder);
        return result;
    }
    TRequest request;
    request.mUrl = aUrl;
    request.mTimeout = aTimeout;
    request.mNoCache = true;
    request.mOwnHostOnly = true;
    result = Perform(request, fd);
    bool kept = false;
    if (result.mStatus == eSuccess) {
        result.mBody.clear();
        if (fsync(fd) == 0 && close(fd) == 0) {
            kept = rename(pattern.constData(), QFile::encodeName(aDestination).constData()) == 0;
            if (!kept) {
                result.mStatus = eUnknownError;
                result.mBody = QStringLiteral("Cannot write ") + aDestination;
            }
        } else {
            result.mStatus = eUnknownError;
            result.mBody = QStringLiteral("Cannot write ") + aDestination;
        }
    } else {
        if (result.mStatus == eProtocolError) {
            // The server's error text went to the file; report it as the answer's body.
            QByteArray text(cMaxDownloadErrorBody, Qt::Uninitialized);
            const ssize_t n = pread(fd, text.data(), text.size(), 0);
            result.mBody = n > 0 ? QString::fromUtf8(text.constData(), n) : QString();
        }
        close(fd);
    }
    if (!kept)
        unlink(pattern.constData());
    return result;
}

} // namespace

extern "C" {

TQHSX_EXPORT TqhsxText HttpGetNoAuth(TqhsxText aUrl, TqhsxText aContentType, int32_t aTimeout) {
    return Make(THttpMethod::eGet, aUrl, nullptr, TAuth::eNone, nullptr, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpGetBasicAuth(TqhsxText aUrl, TqhsxText aUsername, TqhsxText aPassword,
                                        TqhsxText aContentType, int32_t aTimeout) {
    return Make(THttpMethod::eGet, aUrl, nullptr, TAuth::eBasic, aUsername, aPassword, aContentType,
                aTimeout);
}
TQHSX_EXPORT TqhsxText HttpGetBearerAuth(TqhsxText aUrl, TqhsxText aToken, TqhsxText aContentType,
                                         int32_t aTimeout) {
    return Make(THttpMethod::eGet, aUrl, nullptr, TAuth::eBearer, aToken, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPostNoAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aContentType,
                                      int32_t aTimeout) {
    return Make(THttpMethod::ePost, aUrl, aBody, TAuth::eNone, nullptr, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPostBasicAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aUsername,
                                         TqhsxText aPassword, TqhsxText aContentType, int32_t aTimeout) {
    return Make(THttpMethod::ePost, aUrl, aBody, TAuth::eBasic, aUsername, aPassword, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPostBearerAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aToken,
                                          TqhsxText aContentType, int32_t aTimeout) {
    return Make(THttpMethod::ePost, aUrl, aBody, TAuth::eBearer, aToken, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPutNoAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aContentType,
                                     int32_t aTimeout) {
    return Make(THttpMethod::ePut, aUrl, aBody, TAuth::eNone, nullptr, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPutBasicAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aUsername,
                                        TqhsxText aPassword, TqhsxText aContentType, int32_t aTimeout) {
    return Make(THttpMethod::ePut, aUrl, aBody, TAuth::eBasic, aUsername, aPassword, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPutBearerAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aToken,
                                         TqhsxText aContentType, int32_t aTimeout) {
    return Make(THttpMethod::ePut, aUrl, aBody, TAuth::eBearer, aToken, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpDeleteNoAuth(TqhsxText aUrl, TqhsxText aContentType, int32_t aTimeout) {
    return Make(THttpMethod::eDelete, aUrl, nullptr, TAuth::eNone, nullptr, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpDeleteBasicAuth(TqhsxText aUrl, TqhsxText aUsername, TqhsxText aPassword,
                                           TqhsxText aContentType, int32_t aTimeout) {
    return Make(THttpMethod::eDelete, aUrl, nullptr, TAuth::eBasic, aUsername, aPassword, aContentType,
                aTimeout);
}
TQHSX_EXPORT TqhsxText HttpDeleteBearerAuth(TqhsxText aUrl, TqhsxText aToken, TqhsxText aContentType,
                                            int32_t aTimeout) {
    return Make(THttpMethod::eDelete, aUrl, nullptr, TAuth::eBearer, aToken, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpDownloadFile(TqhsxText aUrl, TqhsxText aDestination, int32_t aTimeout) {
    try {
        ReleaseReply();
        return Reply(Download(FromText(aUrl), FromText(aDestination), aTimeout));
    } catch (...) {
        return nullptr;
    }
}

TQHSX_EXPORT void TqhsxSetExtraCaFile(TqhsxText aCaFile) {
    try {
        const QString file = FromText(aCaFile);
        {
            std::lock_guard lock(gSettingsMutex);
            gExtraCaFile = file;
        }
        // Made now, so that the first request does not wait for it.
        if (X509_STORE* store = gTrustStore.acquire(QFile::encodeName(file)))
            X509_STORE_free(store);
    } catch (...) {
    }
}

TQHSX_EXPORT void TqhsxSetDefaultTimeout(int32_t aTimeout) {
    gDefaultTimeoutMs = aTimeout > 0 ? aTimeout : cDefaultTimeoutMs;
}

TQHSX_EXPORT void TqhsxReleaseReply() {
    ReleaseReply();
}

TQHSX_EXPORT void TqhsxSetAbortCallback(int (*aCallback)(void*), void* aContext) {
    tAbortCallback = aCallback;
    tAbortContext = aContext;
}

TQHSX_EXPORT void TqhsxSetIdleTimeout(int32_t aIdle) {
    tIdleTimeoutMs = aIdle > 0 ? aIdle : 0;
}
}
