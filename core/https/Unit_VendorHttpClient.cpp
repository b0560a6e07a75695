/*
 * Sends one HTTPS request at a time through a libcurl loaded at run time, driving its easy handle
 * on the client's multi handle so that Cancel can break a wait. Perform refuses non-HTTPS
 * addresses and unsafe header text. It then sets the TLS checks, the extra CA file, the size caps
 * and the headers, and lets tqhsx::WalkRedirects move the handle hop by hop while the callbacks
 * fill a TTransfer that becomes the response. Connect-to mappings are process-wide and copied once
 * per request.
 */
#include "Unit_VendorHttpClient.h"

#include "Unit_CurlLibrary.h"
#include "Unit_ExtraCaCertificates.h"
#include "Unit_HttpsWithCertCheck.h"
#include "tqhsx_next_hop.h"
#include "tqhsx_status.h"

#include <QStringDecoder>
#include <QUrl>

#include <chrono>
#include <mutex>

namespace {

// Shared by every client in the process; each Perform works on its own copy.
std::mutex gConnectToMutex;
QStringList gConnectTo;

// CR or LF would let a value start another header line, and a NUL would cut the C string handed to
// libcurl.
bool HasLineBreak(const QByteArray& aText) {
    return aText.contains('\r') || aText.contains('\n') || aText.contains('\0');
}

bool HasLineBreak(const QString& aText) {
    return aText.contains(QLatin1Char('\r')) || aText.contains(QLatin1Char('\n')) || aText.contains(QChar(0));
}

// Filled by the callbacks below. Each new status line resets it, so it describes only the last
// answer.
struct TTransfer {
    QByteArray mBody;
    QByteArray mStatusLine; // of the last answer (a redirect has its own)
    QByteArray mContentType;
    QByteArray mLocation;
    bool mTooLarge = false;
};

// Returning fewer bytes than offered makes libcurl stop with a write error; mTooLarge records that
// the cap caused it.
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

// Called once per header line, the status line included; 13 and 9 are the lengths of the two
// compared prefixes.
size_t WriteHeader(char* aData, size_t aSize, size_t aCount, void* aUser) {
    auto* transfer = static_cast<TTransfer*>(aUser);
    const size_t n = aSize * aCount;
    const QByteArray line = QByteArray(aData, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        transfer->mStatusLine = line;
        transfer->mContentType.clear();
        transfer->mLocation.clear();
        // A redirect's body is not the answer.
        transfer->mBody.clear();
    } else if (line.left(13).compare("content-type:", Qt::CaseInsensitive) == 0) {
        transfer->mContentType = line.mid(13).trimmed();
    } else if (line.left(9).compare("location:", Qt::CaseInsensitive) == 0) {
        transfer->mLocation = line.mid(9).trimmed();
    }
    return n;
}

// The reason phrase of the status line "HTTP/1.1 401 Unauthorized"; HTTP/2 sends none.
QString ReasonPhrase(const QByteArray& aStatusLine, int aStatus) {
    // Example: "HTTP/1.1 401 Unauthorized" splits into three parts, and those from index 2 on are
    // rejoined with spaces. "HTTP/2 401" has only two parts, so the status number supplies the
    // text.
    const QList<QByteArray> parts = aStatusLine.split(' ');
    QByteArray phrase;
    for (qsizetype i = 2; i < parts.size(); ++i)
        phrase += (i > 2 ? " " : "") + parts[i];
    phrase = phrase.trimmed();
    if (!phrase.isEmpty())
        return QString::fromLatin1(phrase);
    return THttpsWithCertCheck::ResponseCodeText(aStatus);
}

// An address with a user name or password is refused before anything is sent: libcurl would turn it
// into a Basic header for whoever the host is.
bool IsHttpsUrl(const QString& aUrl) {
    // StrictMode leaves malformed input invalid instead of repairing it; spaces and line breaks
    // are also checked on the raw text.
    const QUrl url(aUrl, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty() && !HasLineBreak(aUrl) && !aUrl.contains(QLatin1Char(' '));
}

// Names are compared without case, and setHeaders(false) leaves these out.
bool IsCredentialHeader(const QByteArray& aName) {
    for (const char* name : {"authorization", "cookie", "proxy-authorization"})
        if (aName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TVendorHttpRequest TVendorHttpRequest::Get(const QString& aUrl) {
    TVendorHttpRequest request;
    request.mUrl = aUrl;
    return request;
}

TVendorHttpRequest TVendorHttpRequest::PostForm(const QString& aUrl, const QByteArray& aFormBody) {
    TVendorHttpRequest request;
    request.mMethod = tqhsx::THttpMethod::ePost;
    request.mUrl = aUrl;
    request.mBody = aFormBody;
    request.mContentType = "application/x-www-form-urlencoded";
    return request;
}

TVendorHttpRequest TVendorHttpRequest::PostJson(const QString& aUrl, const QByteArray& aJsonBody) {
    TVendorHttpRequest request;
    request.mMethod = tqhsx::THttpMethod::ePost;
    request.mUrl = aUrl;
    request.mBody = aJsonBody;
    request.mContentType = "application/json";
    return request;
}

// Example: text/html; charset="ISO-8859-1" is lowered, cut after "charset=" and at any ";", then
// trimmed and unquoted to iso-8859-1 for the decoder. A missing, UTF-8 or unknown charset falls
// back to UTF-8.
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

// The multi handle exists only when the library loaded; otherwise mLoadError says why, and Perform
// reports it.
TVendorHttpClient::TVendorHttpClient() {
    if (const TCurlLibrary* lib = CurlLibrary(&mLoadError))
        mMulti = lib->mMultiInit();
}

TVendorHttpClient::~TVendorHttpClient() {
    if (mMulti)
        CurlLibrary()->mMultiCleanup(static_cast<CURLM*>(mMulti));
}

// The flag is never cleared, so this Perform and every later one end as canceled. The wakeup cuts
// short the transfer loop's poll.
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
        response.mState = eHttpsWithCertCheckResponseStatusRequestCanceled;
        return response;
    }
    // A colon in a header name would move the split between name and value, so it is refused as
    // well.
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

    // Callbacks hold its address and that of extraCaFile. Both outlive the easy handle, which is
    // cleaned up before returning.
    TTransfer transfer;
    // The extra CA file joins the system's roots in the connection's store.
    const QString extraCaFile = HttpsExtraCaFile();
    const QByteArray url = aRequest.mUrl.toUtf8();
    const tqhsx::TBasicCredentials basic{aRequest.mUser.toUtf8(), aRequest.mPassword.toUtf8()};
    const tqhsx::TBasicCredentials* withBasic = aRequest.mBasicAuth ? &basic : nullptr;
    curl_slist* headers = nullptr;
    // aWithCredentials false leaves out what authenticates the request (for another host).
    const auto setHeaders = [&](bool aWithCredentials) {
        // libcurl keeps the list pointer, not a copy. The old list is freed only when setHeaders
        // rebuilds it, and the last one after the handle's cleanup.
        lib.mSlistFreeAll(headers);
        // libcurl would add "Expect: 100-continue" to larger bodies, which some token endpoints refuse.
        headers = lib.mSlistAppend(nullptr, "Expect:");
        if (!aRequest.mContentType.isEmpty())
            headers = lib.mSlistAppend(headers, ("Content-Type: " + aRequest.mContentType).constData());
        if (!aRequest.mAccept.isEmpty())
            headers = lib.mSlistAppend(headers, ("Accept: " + aRequest.mAccept).constData());
        for (const auto& [name, value] : aRequest.mHeaders)
            if (aWithCredentials || !IsCredentialHeader(name))
                headers = lib.mSlistAppend(headers, (name + ": " + value).constData());
        lib.mEasySetopt(curl, CURLOPT_HTTPHEADER, headers);
    };
    curl_slist* connectTo = nullptr;
    for (const QString& mapping : VendorHttpConnectTo())
        connectTo = lib.mSlistAppend(connectTo, mapping.toUtf8().constData());

    lib.mEasySetopt(curl, CURLOPT_URL, url.constData());
    lib.mEasySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed below, not by libcurl, which would carry a POST body and its form on to
    // whichever host a 307 or 308 names.
    lib.mEasySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // TLS 1.2 is the lowest version allowed; the peer certificate and the host name are both
    // verified.
    lib.mEasySetopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    lib.mEasySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.mEasySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The extra CA file must reach every connection, so no store is shared between them.
    lib.mEasySetopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    lib.mEasySetopt(curl, CURLOPT_SSL_CTX_FUNCTION, AddExtraCaToSslContext);
    lib.mEasySetopt(curl, CURLOPT_SSL_CTX_DATA, &extraCaFile);
    lib.mEasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A 0 would mean libcurl's default connect wait, so qMax turns 0 or a negative value into 1
    // ms.
    lib.mEasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(qMax(1, aRequest.mConnectTimeoutMs)));
    // Ends early with CURLE_FILESIZE_EXCEEDED when a larger size is announced; WriteBody catches
    // bodies sent without one.
    lib.mEasySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodySize));
    setHeaders(true);
    if (connectTo)
        lib.mEasySetopt(curl, CURLOPT_CONNECT_TO, connectTo);
    lib.mEasySetopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    lib.mEasySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib.mEasySetopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
    lib.mEasySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    // An empty string accepts every encoding libcurl supports and has it decode them, so the cap
    // counts decoded bytes.
    lib.mEasySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    const tqhsx::TCurlCalls calls{lib.mEasySetopt, lib.mEasyGetinfo};
    tqhsx::SetBasicAuth(calls, curl, withBasic, true);
    tqhsx::SetMethod(calls, curl, aRequest.mMethod, aRequest.mBody);

    // Redirects are walked only when the request asks for it; the total time-out is at least 1 ms.
    tqhsx::TRedirectWalk walk(aRequest.mUrl, aRequest.mMethod,
                              std::chrono::milliseconds(qMax(1, aRequest.mTotalTimeoutMs)),
                              aRequest.mFollowRedirects ? tqhsx::TFollow::eAny : tqhsx::TFollow::eNone);

    // One request and answer on the handle; false when cancelled.
    const auto transferOnce = [&](CURLcode& aCode) {
        lib.mMultiAddHandle(multi, curl);
        bool completed = false;
        while (!mCanceled) {
            int running = 0;
            // A failing multi call ends the hop as completed with CURLE_FAILED_INIT, so it reads
            // as a failure, not a cancel.
            if (lib.mMultiPerform(multi, &running) != CURLM_OK) {
                aCode = CURLE_FAILED_INIT;
                completed = true;
                break;
            }
            int queued = 0;
            while (CURLMsg* message = lib.mMultiInfoRead(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                    aCode = message->data.result;
                    completed = true;
                }
            }
            if (completed)
                break;
            // Woken early by the sockets, by libcurl's own timers, or by Cancel.
            lib.mMultiPoll(multi, nullptr, 0, 1000, nullptr);
        }
        // Removed whether the hop is done or canceled, so the next hop can add the handle again.
        lib.mMultiRemoveHandle(multi, curl);
        return completed;
    };
    // WalkRedirects runs transferOnce for each hop and reads the next address from the captured
    // Location. Its last lambda rebuilds the headers, with or without credentials, and empties the
    // body.
    const tqhsx::TWalkEnd end = tqhsx::WalkRedirects(
        calls, curl, walk, withBasic, transferOnce, [&] { return transfer.mLocation; },
        [&](bool aWithCredentials) {
            setHeaders(aWithCredentials);
            transfer.mBody.clear();
            return CURLE_OK;
        });
    // The easy handle goes first, since libcurl may still point at both lists until then.
    lib.mEasyCleanup(curl);
    lib.mSlistFreeAll(headers);
    lib.mSlistFreeAll(connectTo);

    switch (end.mKind) {
    case tqhsx::TWalkEnd::TKind::eCanceled:
        response.mResult = eVendorHttpCanceled;
        response.mErrorText = QStringLiteral("Request canceled");
        response.mState = eHttpsWithCertCheckResponseStatusRequestCanceled;
        break;
    case tqhsx::TWalkEnd::TKind::eUserInfo:
        response.mResult = eVendorHttpRefused;
        response.mErrorText = QStringLiteral("Addresses with a user name or password are refused");
        break;
    case tqhsx::TWalkEnd::TKind::eFailed:
    case tqhsx::TWalkEnd::TKind::eAnswer:
        // Tested first because the size cap comes back as a write error or
        // CURLE_FILESIZE_EXCEEDED, and both must read as too large.
        if (transfer.mTooLarge || end.mCode == CURLE_FILESIZE_EXCEEDED) {
            response.mResult = eVendorHttpTooLarge;
            response.mErrorText = QStringLiteral("Answer too large");
            response.mState = eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded;
        } else if (end.mKind == tqhsx::TWalkEnd::TKind::eFailed) {
            response.mResult = eVendorHttpFailed;
            // A resend that was held back: the first request went out and its connection closed
            // unanswered.
            const CURLcode reported = walk.SendRefused() ? CURLE_GOT_NOTHING : end.mCode;
            response.mErrorText = QString::fromLatin1(lib.mEasyStrerror(reported));
            response.mState = static_cast<THttpsWithCertCheckResponseStatusEnum>(tqhsx::StatusOf(reported));
        } else {
            // Any finished HTTP exchange counts as success here, 4xx and 5xx included; mStatus
            // holds the code and mErrorText its reason phrase.
            response.mResult = eVendorHttpOk;
            response.mState = eHttpsWithCertCheckResponseStatusSuccess;
            response.mStatus = static_cast<int>(end.mStatus);
            response.mBody = std::move(transfer.mBody);
            response.mContentType = transfer.mContentType;
            response.mErrorText = ReasonPhrase(transfer.mStatusLine, response.mStatus);
        }
        break;
    }
    return response;
}

// Replaces the whole list; only Perform calls started afterwards see it, each through its own
// copy.
void SetVendorHttpConnectTo(const QStringList& aMappings) {
    std::lock_guard lock(gConnectToMutex);
    gConnectTo = aMappings;
}

// Returns a copy taken under the lock.
QStringList VendorHttpConnectTo() {
    std::lock_guard lock(gConnectToMutex);
    return gConnectTo;
}
