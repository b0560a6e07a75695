// The service's HTTPS library on libcurl. See tqhsx_abi.h for the interface.
#include "tqhsx_abi.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#define TQHSX_EXPORT __attribute__((visibility("default")))

namespace {

// Status ordinals the caller understands.
enum TStatus : int {
    eSuccess = 0,
    eNameResolutionFailure = 1,
    eConnectFailure = 2,
    eReceiveFailure = 3,
    eSendFailure = 4,
    eRequestCanceled = 6,
    eProtocolError = 7,
    eConnectionClosed = 8,
    eTrustFailure = 9,
    eSecureChannelFailure = 10,
    eServerProtocolViolation = 11,
    eTimeout = 14,
    eProxyNameResolutionFailure = 15,
    eUnknownError = 16,
    eMessageLengthLimitExceeded = 17,
};

// Answers larger than this are refused rather than held in memory.
constexpr curl_off_t cMaxBodySize = 256 * 1024 * 1024;
// What a failed download reports of the server's answer.
constexpr qint64 cMaxDownloadErrorBody = 64 * 1024;

std::mutex gSettingsMutex;
QString gExtraCaFile;

thread_local std::u16string tReply;
thread_local int (*tAbortCallback)(void*) = nullptr;
thread_local void* tAbortContext = nullptr;

enum class TMethod { eGet, ePost, ePut, eDelete };
enum class TAuth { eNone, eBasic, eBearer };

struct TRequest {
    TMethod mMethod = TMethod::eGet;
    QString mUrl;
    QString mBody;
    QString mContentType;
    TAuth mAuth = TAuth::eNone;
    QString mUsername;
    QString mPassword;
    QString mToken;
    int32_t mTimeout = 0;
};

struct TResult {
    int mStatus = eUnknownError;
    long mCode = 0;
    QString mBody;
};

QString FromText(TqhsxText aText) {
    return aText ? QString::fromUtf16(aText) : QString();
}

void AppendJsonString(std::u16string& aOut, const QString& aText) {
    static const char16_t* cHex = u"0123456789ABCDEF";
    aOut += u'"';
    for (const QChar c : aText) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            aOut += u"\\\"";
            break;
        case u'\\':
            aOut += u"\\\\";
            break;
        case u'/':
            aOut += u"\\/";
            break;
        case u'\b':
            aOut += u"\\b";
            break;
        case u'\t':
            aOut += u"\\t";
            break;
        case u'\n':
            aOut += u"\\n";
            break;
        case u'\f':
            aOut += u"\\f";
            break;
        case u'\r':
            aOut += u"\\r";
            break;
        default:
            if (u < 32 || u > 127) {
                aOut += u"\\u";
                aOut += cHex[(u >> 12) & 15];
                aOut += cHex[(u >> 8) & 15];
                aOut += cHex[(u >> 4) & 15];
                aOut += cHex[u & 15];
            } else {
                aOut += u;
            }
        }
    }
    aOut += u'"';
}

TqhsxText Reply(const TResult& aResult) {
    std::u16string reply = u"{\"ResponseStatus\":";
    reply += QString::number(aResult.mStatus).toStdU16String();
    reply += u",\"ResponseCode\":";
    reply += QString::number(aResult.mCode).toStdU16String();
    reply += u",\"ResponseBody\":";
    AppendJsonString(reply, aResult.mBody);
    reply += u'}';
    tReply = std::move(reply);
    return tReply.c_str();
}

int StatusOf(CURLcode aCode) {
    switch (aCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return eNameResolutionFailure;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return eProxyNameResolutionFailure;
    case CURLE_COULDNT_CONNECT:
        return eConnectFailure;
    case CURLE_OPERATION_TIMEDOUT:
        return eTimeout;
    case CURLE_SEND_ERROR:
        return eSendFailure;
    case CURLE_RECV_ERROR:
        return eReceiveFailure;
    case CURLE_GOT_NOTHING:
        return eConnectionClosed;
    case CURLE_PEER_FAILED_VERIFICATION:
        return eTrustFailure;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return eSecureChannelFailure;
    case CURLE_WEIRD_SERVER_REPLY:
        return eServerProtocolViolation;
    case CURLE_ABORTED_BY_CALLBACK:
        return eRequestCanceled;
    case CURLE_FILESIZE_EXCEEDED:
        return eMessageLengthLimitExceeded;
    default:
        return eUnknownError;
    }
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
    QByteArray mBody;
    int mFd = -1; // a download writes here instead
    bool mTooLarge = false;
};

size_t WriteBody(char* aData, size_t aSize, size_t aCount, void* aUser) {
    auto* transfer = static_cast<TTransfer*>(aUser);
    const size_t n = aSize * aCount;
    if (transfer->mFd >= 0) {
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
    transfer->mBody.append(aData, static_cast<qsizetype>(n));
    return n;
}

int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return tAbortCallback && tAbortCallback(tAbortContext) ? 1 : 0;
}

// Trusts the extra CA file's certificates in addition to the store curl has already loaded.
CURLcode AddExtraCas(CURL*, void* aSslCtx, void* aCaFile) {
    const QByteArray path = *static_cast<const QByteArray*>(aCaFile);
    BIO* bio = BIO_new_file(path.constData(), "r");
    if (!bio)
        return CURLE_SSL_CACERT_BADFILE;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(aSslCtx));
    int count = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, cert);
        X509_free(cert);
        ++count;
    }
    BIO_free(bio);
    ERR_clear_error();
    return count > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

struct TCurlHandle {
    CURL* mCurl = curl_easy_init();
    curl_slist* mHeaders = nullptr;
    ~TCurlHandle() {
        curl_slist_free_all(mHeaders);
        if (mCurl)
            curl_easy_cleanup(mCurl);
    }
};

// Performs one request; a download passes the descriptor it writes to.
TResult Perform(const TRequest& aRequest, int aDownloadFd = -1) {
    TResult result;
    if (HasLineBreak(aRequest.mContentType) || HasLineBreak(aRequest.mToken)) {
        result.mBody = QStringLiteral("Invalid header value");
        return result;
    }
    TCurlHandle handle;
    CURL* curl = handle.mCurl;
    if (!curl) {
        result.mBody = QStringLiteral("Out of memory");
        return result;
    }
    TTransfer transfer;
    transfer.mFd = aDownloadFd;
    const QByteArray url = aRequest.mUrl.toUtf8();
    const QByteArray body = aRequest.mBody.toUtf8();
    const QByteArray username = aRequest.mUsername.toUtf8();
    const QByteArray password = aRequest.mPassword.toUtf8();
    QByteArray extraCaFile;
    {
        std::lock_guard lock(gSettingsMutex);
        extraCaFile = QFile::encodeName(gExtraCaFile);
    }

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!extraCaFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, AddExtraCas);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &extraCaFile);
    }
    if (aRequest.mTimeout > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(aRequest.mTimeout));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, cMaxBodySize);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    switch (aRequest.mMethod) {
    case TMethod::eGet:
        break;
    case TMethod::ePost:
    case TMethod::ePut:
        if (aRequest.mMethod == TMethod::ePut)
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        else
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        break;
    case TMethod::eDelete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }

    // Without a content type curl would send its form type for a body; with none given, none is sent.
    const QByteArray contentType = "Content-Type: " + aRequest.mContentType.toUtf8();
    handle.mHeaders = curl_slist_append(
        handle.mHeaders, aRequest.mContentType.isEmpty() ? "Content-Type:" : contentType.constData());
    handle.mHeaders = curl_slist_append(handle.mHeaders, "Expect:");
    const QByteArray bearer = "Authorization: Bearer " + aRequest.mToken.toUtf8();
    if (aRequest.mAuth == TAuth::eBearer)
        handle.mHeaders = curl_slist_append(handle.mHeaders, bearer.constData());
    if (aRequest.mAuth == TAuth::eBasic) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, username.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle.mHeaders);

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        char* responseType = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &responseType);
        result.mCode = code;
        result.mStatus = code >= 200 && code <= 299 ? eSuccess : eProtocolError;
        result.mBody = Decode(transfer.mBody, responseType);
        return result;
    }
    // No answer came, so there is no body: callers show the status's name, as they always have.
    result.mStatus = transfer.mTooLarge ? eMessageLengthLimitExceeded : StatusOf(rc);
    return result;
}

TqhsxText Run(const TRequest& aRequest) {
    try {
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

TqhsxText Make(TMethod aMethod, TqhsxText aUrl, TqhsxText aBody, TAuth aAuth, TqhsxText aFirst,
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
    return Make(TMethod::eGet, aUrl, nullptr, TAuth::eNone, nullptr, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpGetBasicAuth(TqhsxText aUrl, TqhsxText aUsername, TqhsxText aPassword,
                                        TqhsxText aContentType, int32_t aTimeout) {
    return Make(TMethod::eGet, aUrl, nullptr, TAuth::eBasic, aUsername, aPassword, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpGetBearerAuth(TqhsxText aUrl, TqhsxText aToken, TqhsxText aContentType,
                                         int32_t aTimeout) {
    return Make(TMethod::eGet, aUrl, nullptr, TAuth::eBearer, aToken, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPostNoAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aContentType,
                                      int32_t aTimeout) {
    return Make(TMethod::ePost, aUrl, aBody, TAuth::eNone, nullptr, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPostBasicAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aUsername,
                                         TqhsxText aPassword, TqhsxText aContentType, int32_t aTimeout) {
    return Make(TMethod::ePost, aUrl, aBody, TAuth::eBasic, aUsername, aPassword, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPostBearerAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aToken,
                                          TqhsxText aContentType, int32_t aTimeout) {
    return Make(TMethod::ePost, aUrl, aBody, TAuth::eBearer, aToken, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPutNoAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aContentType,
                                     int32_t aTimeout) {
    return Make(TMethod::ePut, aUrl, aBody, TAuth::eNone, nullptr, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPutBasicAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aUsername,
                                        TqhsxText aPassword, TqhsxText aContentType, int32_t aTimeout) {
    return Make(TMethod::ePut, aUrl, aBody, TAuth::eBasic, aUsername, aPassword, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpPutBearerAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aToken,
                                         TqhsxText aContentType, int32_t aTimeout) {
    return Make(TMethod::ePut, aUrl, aBody, TAuth::eBearer, aToken, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpDeleteNoAuth(TqhsxText aUrl, TqhsxText aContentType, int32_t aTimeout) {
    return Make(TMethod::eDelete, aUrl, nullptr, TAuth::eNone, nullptr, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpDeleteBasicAuth(TqhsxText aUrl, TqhsxText aUsername, TqhsxText aPassword,
                                           TqhsxText aContentType, int32_t aTimeout) {
    return Make(TMethod::eDelete, aUrl, nullptr, TAuth::eBasic, aUsername, aPassword, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpDeleteBearerAuth(TqhsxText aUrl, TqhsxText aToken, TqhsxText aContentType,
                                            int32_t aTimeout) {
    return Make(TMethod::eDelete, aUrl, nullptr, TAuth::eBearer, aToken, nullptr, aContentType, aTimeout);
}
TQHSX_EXPORT TqhsxText HttpDownloadFile(TqhsxText aUrl, TqhsxText aDestination, int32_t aTimeout) {
    try {
        return Reply(Download(FromText(aUrl), FromText(aDestination), aTimeout));
    } catch (...) {
        return nullptr;
    }
}

TQHSX_EXPORT void TqhsxSetExtraCaFile(TqhsxText aCaFile) {
    try {
        const QString file = FromText(aCaFile);
        std::lock_guard lock(gSettingsMutex);
        gExtraCaFile = file;
    } catch (...) {
    }
}

TQHSX_EXPORT void TqhsxSetAbortCallback(int (*aCallback)(void*), void* aContext) {
    tAbortCallback = aCallback;
    tAbortContext = aContext;
}
}
