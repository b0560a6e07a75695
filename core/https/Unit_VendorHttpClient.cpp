#include "Unit_VendorHttpClient.h"

#include "Unit_CurlLibrary.h"
#include "Unit_HttpsWithCertCheck.h"

#include <QStringDecoder>
#include <QUrl>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace {

constexpr int cMaxRedirects = 5;

std::mutex gConnectToMutex;
QStringList gConnectTo;

bool HasLineBreak(const QByteArray& aText) {
    return aText.contains('\r') || aText.contains('\n') || aText.contains('\0');
}

bool HasLineBreak(const QString& aText) {
    return aText.contains(QLatin1Char('\r')) || aText.contains(QLatin1Char('\n')) || aText.contains(QChar(0));
}

struct TTransfer {
    QByteArray mBody;
    QByteArray mStatusLine; // of the last answer (a redirect has its own)
    QByteArray mContentType;
    bool mTooLarge = false;
    QByteArray mExtraCaFile;
};

size_t WriteBody(char* aData, size_t aSize, size_t aCount, void* aUser) {
    auto* transfer = static_cast<TTransfer*>(aUser);
    const size_t n = aSize * aCount;
    if (transfer->mBody.size() + static_cast<qint64>(n) > TVendorHttpClient::kMaxBodySize) {
        transfer->mTooLarge = true;
        return 0;
    }
    transfer->mBody.append(aData, static_cast<qsizetype>(n));
    return n;
}

size_t WriteHeader(char* aData, size_t aSize, size_t aCount, void* aUser) {
    auto* transfer = static_cast<TTransfer*>(aUser);
    const size_t n = aSize * aCount;
    const QByteArray line = QByteArray(aData, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        transfer->mStatusLine = line;
        transfer->mContentType.clear();
        // A redirect's body is not the answer.
        transfer->mBody.clear();
    } else if (line.left(13).compare("content-type:", Qt::CaseInsensitive) == 0) {
        transfer->mContentType = line.mid(13).trimmed();
    }
    return n;
}

// The extra CA file of the program joins the system's roots in the connection's store; it adds trust
// and takes none away.
CURLcode AddExtraCa(CURL*, void* aSslCtx, void* aUser) {
    const auto* transfer = static_cast<const TTransfer*>(aUser);
    if (transfer->mExtraCaFile.isEmpty())
        return CURLE_OK;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(aSslCtx));
    BIO* bio = BIO_new_file(transfer->mExtraCaFile.constData(), "r");
    if (!bio)
        return CURLE_SSL_CACERT_BADFILE;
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

// The reason phrase of the status line "HTTP/1.1 401 Unauthorized"; HTTP/2 sends none.
QString ReasonPhrase(const QByteArray& aStatusLine, int aStatus) {
    const QList<QByteArray> parts = aStatusLine.split(' ');
    QByteArray phrase;
    for (qsizetype i = 2; i < parts.size(); ++i)
        phrase += (i > 2 ? " " : "") + parts[i];
    phrase = phrase.trimmed();
    if (!phrase.isEmpty())
        return QString::fromLatin1(phrase);
    return THttpsWithCertCheck::ResponseCodeText(aStatus);
}

bool IsHttpsUrl(const QString& aUrl) {
    const QUrl url(aUrl, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           !HasLineBreak(aUrl) && !aUrl.contains(QLatin1Char(' '));
}

} // namespace

TVendorHttpRequest TVendorHttpRequest::Get(const QString& aUrl) {
    TVendorHttpRequest request;
    request.mUrl = aUrl;
    return request;
}

TVendorHttpRequest TVendorHttpRequest::PostForm(const QString& aUrl, const QByteArray& aFormBody) {
    TVendorHttpRequest request;
    request.mMethod = TMethod::ePost;
    request.mUrl = aUrl;
    request.mBody = aFormBody;
    request.mContentType = "application/x-www-form-urlencoded";
    return request;
}

TVendorHttpRequest TVendorHttpRequest::PostJson(const QString& aUrl, const QByteArray& aJsonBody) {
    TVendorHttpRequest request;
    request.mMethod = TMethod::ePost;
    request.mUrl = aUrl;
    request.mBody = aJsonBody;
    request.mContentType = "application/json";
    return request;
}

QString TVendorHttpResponse::BodyText() const {
    const QByteArray type = mContentType.toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8);
        if (const qsizetype end = charset.indexOf(';'); end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        if (!charset.isEmpty() && charset != "utf-8" && charset != "utf8") {
            QStringDecoder decoder(charset.constData());
            if (decoder.isValid())
                return decoder.decode(mBody);
        }
    }
    return QString::fromUtf8(mBody);
}

TVendorHttpClient::TVendorHttpClient() {
    if (const TCurlLibrary* lib = CurlLibrary(&mLoadError))
        mMulti = lib->mMultiInit();
}

TVendorHttpClient::~TVendorHttpClient() {
    if (mMulti)
        CurlLibrary()->mMultiCleanup(static_cast<CURLM*>(mMulti));
}

void TVendorHttpClient::Cancel() {
    mCanceled = true;
    if (mMulti)
        CurlLibrary()->mMultiWakeup(static_cast<CURLM*>(mMulti));
}

TVendorHttpResponse TVendorHttpClient::Perform(const TVendorHttpRequest& aRequest) {
    TVendorHttpResponse response;
    if (mCanceled) {
        response.mResult = eVendorHttpCanceled;
        response.mErrorText = QStringLiteral("Request canceled");
        return response;
    }
    bool headersOk = !HasLineBreak(aRequest.mContentType) && !HasLineBreak(aRequest.mAccept) &&
                     !HasLineBreak(aRequest.mUser) && !HasLineBreak(aRequest.mPassword);
    for (const auto& [name, value] : aRequest.mHeaders)
        headersOk = headersOk && !HasLineBreak(name) && !HasLineBreak(value) && !name.contains(':');
    if (!IsHttpsUrl(aRequest.mUrl) || !headersOk) {
        response.mResult = eVendorHttpRefused;
        response.mErrorText = QStringLiteral("Request refused");
        return response;
    }
    const TCurlLibrary* library = CurlLibrary();
    if (!library) {
        response.mResult = eVendorHttpFailed;
        response.mErrorText = mLoadError;
        return response;
    }
    const TCurlLibrary& lib = *library;
    auto* multi = static_cast<CURLM*>(mMulti);
    CURL* curl = lib.mEasyInit();
    if (!multi || !curl) {
        if (curl)
            lib.mEasyCleanup(curl);
        response.mErrorText = QStringLiteral("Out of memory");
        return response;
    }

    TTransfer transfer;
    transfer.mExtraCaFile = HttpsExtraCaFile().toLocal8Bit();
    const QByteArray url = aRequest.mUrl.toUtf8();
    const QByteArray user = aRequest.mUser.toUtf8();
    const QByteArray password = aRequest.mPassword.toUtf8();
    curl_slist* headers = nullptr;
    // libcurl would add "Expect: 100-continue" to larger bodies, which some token endpoints refuse.
    headers = lib.mSlistAppend(headers, "Expect:");
    if (!aRequest.mContentType.isEmpty())
        headers = lib.mSlistAppend(headers, ("Content-Type: " + aRequest.mContentType).constData());
    if (!aRequest.mAccept.isEmpty())
        headers = lib.mSlistAppend(headers, ("Accept: " + aRequest.mAccept).constData());
    for (const auto& [name, value] : aRequest.mHeaders)
        headers = lib.mSlistAppend(headers, (name + ": " + value).constData());
    curl_slist* connectTo = nullptr;
    for (const QString& mapping : VendorHttpConnectTo())
        connectTo = lib.mSlistAppend(connectTo, mapping.toUtf8().constData());

    lib.mEasySetopt(curl, CURLOPT_URL, url.constData());
    lib.mEasySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    lib.mEasySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib.mEasySetopt(curl, CURLOPT_FOLLOWLOCATION, aRequest.mFollowRedirects ? 1L : 0L);
    lib.mEasySetopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(cMaxRedirects));
    lib.mEasySetopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    lib.mEasySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.mEasySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The extra CA file must reach every connection, so no store is shared between them.
    lib.mEasySetopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    lib.mEasySetopt(curl, CURLOPT_SSL_CTX_FUNCTION, AddExtraCa);
    lib.mEasySetopt(curl, CURLOPT_SSL_CTX_DATA, &transfer);
    lib.mEasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.mEasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(qMax(1, aRequest.mConnectTimeoutMs)));
    lib.mEasySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(qMax(1, aRequest.mTotalTimeoutMs)));
    lib.mEasySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodySize));
    lib.mEasySetopt(curl, CURLOPT_HTTPHEADER, headers);
    if (connectTo)
        lib.mEasySetopt(curl, CURLOPT_CONNECT_TO, connectTo);
    lib.mEasySetopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    lib.mEasySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib.mEasySetopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
    lib.mEasySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    lib.mEasySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    if (aRequest.mBasicAuth) {
        lib.mEasySetopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        lib.mEasySetopt(curl, CURLOPT_USERNAME, user.constData());
        lib.mEasySetopt(curl, CURLOPT_PASSWORD, password.constData());
        // Credentials go to the host they were meant for only.
        lib.mEasySetopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }
    if (aRequest.mMethod == TVendorHttpRequest::TMethod::ePost) {
        lib.mEasySetopt(curl, CURLOPT_POST, 1L);
        lib.mEasySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(aRequest.mBody.size()));
        lib.mEasySetopt(curl, CURLOPT_POSTFIELDS, aRequest.mBody.constData());
    } else {
        lib.mEasySetopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = CURLE_OK;
    bool canceled = false;
    lib.mMultiAddHandle(multi, curl);
    for (;;) {
        if (mCanceled) {
            canceled = true;
            break;
        }
        int running = 0;
        if (lib.mMultiPerform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        bool done = false;
        while (CURLMsg* message = lib.mMultiInfoRead(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                code = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        // Woken early by the sockets, by libcurl's own timers, or by Cancel.
        lib.mMultiPoll(multi, nullptr, 0, 1000, nullptr);
    }
    long status = 0;
    lib.mEasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.mMultiRemoveHandle(multi, curl);
    lib.mEasyCleanup(curl);
    lib.mSlistFreeAll(headers);
    lib.mSlistFreeAll(connectTo);

    if (canceled) {
        response.mResult = eVendorHttpCanceled;
        response.mErrorText = QStringLiteral("Request canceled");
    } else if (transfer.mTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.mResult = eVendorHttpTooLarge;
        response.mErrorText = QStringLiteral("Answer too large");
    } else if (code != CURLE_OK) {
        response.mResult = eVendorHttpFailed;
        response.mErrorText = QString::fromLatin1(lib.mEasyStrerror(code));
    } else {
        response.mResult = eVendorHttpOk;
        response.mStatus = static_cast<int>(status);
        response.mBody = std::move(transfer.mBody);
        response.mContentType = transfer.mContentType;
        response.mErrorText = ReasonPhrase(transfer.mStatusLine, response.mStatus);
    }
    return response;
}

void SetVendorHttpConnectTo(const QStringList& aMappings) {
    std::lock_guard lock(gConnectToMutex);
    gConnectTo = aMappings;
}

QStringList VendorHttpConnectTo() {
    std::lock_guard lock(gConnectToMutex);
    return gConnectTo;
}
