#pragma once

// Requests to the vendors' own endpoints (OAuth token endpoints, the OAuth relay of the service, a
// vendor's sign-in API) on libcurl, in the program itself rather than through the service's HTTPS
// library: those calls never go to the cloud web API.
//
// Every request: https only (redirects too), TLS 1.2 or later, the peer's certificate and host name
// always verified against the system's roots and the extra CA file of the program (HttpsExtraCaFile),
// a connect time-out and a total time-out, user and password of basic authentication handed to
// libcurl apart (so a ":" in a user name stays part of it) and never put in the address; an address that
// carries a user name or password itself is refused before connecting. Nothing of a
// request is logged. A client can be cancelled from any thread: the request running then, and every
// later one, ends at once as eVendorHttpCanceled.

#include "Unit_HttpsWithCertCheck.h"
#include "tqhsx_method.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <utility>
#include <vector>

enum TVendorHttpResultEnum {
    eVendorHttpOk,       // an answer came, whatever its status
    eVendorHttpFailed,   // no answer: connection, TLS, time-out, protocol
    eVendorHttpCanceled, // Cancel was called
    eVendorHttpRefused,  // the request itself was refused (not https, a line break in a header)
    eVendorHttpTooLarge, // the answer was larger than kMaxBodySize
};

struct TVendorHttpRequest {
    tqhsx::THttpMethod mMethod = tqhsx::THttpMethod::eGet;
    QString mUrl;
    QByteArray mBody;        // POST and PUT only
    QByteArray mContentType; // the body's; none when empty
    QByteArray mAccept;      // none when empty
    // Basic authentication, sent with the first request.
    bool mBasicAuth = false;
    QString mUser;
    QString mPassword;
    std::vector<std::pair<QByteArray, QByteArray>> mHeaders;
    int mConnectTimeoutMs = 5000;
    // Everything: connect, send, wait and read.
    int mTotalTimeoutMs = 10000;
    // Up to five, https only. One to another host (scheme, host or port) is followed for a GET alone,
    // without basic authentication or credential headers; any other method then ends with the
    // redirect's own answer, so its body never reaches a host it was not meant for. 301, 302 and 303
    // turn a POST into a GET without body, as browsers do (303 any method).
    bool mFollowRedirects = false;

    static TVendorHttpRequest Get(const QString& aUrl);
    // A POST of a form (application/x-www-form-urlencoded) or of a JSON text.
    static TVendorHttpRequest PostForm(const QString& aUrl, const QByteArray& aFormBody);
    static TVendorHttpRequest PostJson(const QString& aUrl, const QByteArray& aJsonBody);
};

struct TVendorHttpResponse {
    TVendorHttpResultEnum mResult = eVendorHttpFailed;
    int mStatus = 0; // HTTP status; 0 without an answer
    QByteArray mBody;
    QByteArray mContentType;
    // Without an answer: libcurl's text for the failure. With one: the reason phrase of the status
    // (from the status line, or the standard phrase when the server sent none). Never holds a header,
    // a credential or the address.
    QString mErrorText;
    // How the request ended, in the states of the service's HTTPS library, so that a failure is told to
    // the user in the words of the cloud's: Success when an answer came (whatever its status), else
    // what kept it away (Timeout, ConnectionClosed, MessageLengthLimitExceeded, ...).
    THttpsWithCertCheckResponseStatusEnum mState = eHttpsWithCertCheckResponseStatusUnknownError;

    bool Answered() const { return mResult == eVendorHttpOk; }
    bool IsSuccessStatus() const { return Answered() && mStatus >= 200 && mStatus < 300; }
    // The body as text (UTF-8 unless the answer names another character set).
    QString BodyText() const;
};

class TVendorHttpClient {
public:
    TVendorHttpClient();
    ~TVendorHttpClient();
    TVendorHttpClient(const TVendorHttpClient&) = delete;
    TVendorHttpClient& operator=(const TVendorHttpClient&) = delete;

    // Blocks until the answer, a failure, the time-out or Cancel. One request at a time per client;
    // connections are kept for the client's next request.
    TVendorHttpResponse Perform(const TVendorHttpRequest& aRequest);
    // From any thread. The client stays cancelled.
    void Cancel();

    static constexpr qint64 kMaxBodySize = 16 * 1024 * 1024;

private:
    void* mMulti = nullptr; // CURLM
    QString mLoadError;     // why libcurl could not be loaded, when it could not
    std::atomic<bool> mCanceled{false};
};

// Host name mappings for every vendor request, in libcurl's CONNECT_TO form "HOST:PORT:TO-HOST:TO-PORT":
// a request for HOST:PORT connects to TO-HOST:TO-PORT instead, while the certificate is still checked
// against HOST. A setting of the program (tests map the vendors' regional hosts onto a loopback fake).
void SetVendorHttpConnectTo(const QStringList& aMappings);
QStringList VendorHttpConnectTo();
