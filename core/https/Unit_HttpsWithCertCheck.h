#pragma once

// Requests to the cloud web API through the service's HTTPS library libtqhsx.so, which lies beside the
// executable. Before the first request the library file is checked once per process: it must carry a
// valid code signature (Unit_CodeSignature.h) by one of the accepted signer names; otherwise every
// request answers UnknownError, 0, "Invalid dll" and the library is never loaded. The bytes that were
// checked are the bytes that get loaded (dlopen of the checked descriptor).
//
// Call InitHttps() once in main() before any thread starts.

#include "tqhsx_method.h"

#include <QString>
#include <QStringView>

#include <cstdint>

enum THttpsWithCertCheckResponseStatusEnum : int32_t {
    eHttpsWithCertCheckResponseStatusSuccess = 0,
    eHttpsWithCertCheckResponseStatusNameResolutionFailure = 1,
    eHttpsWithCertCheckResponseStatusConnectFailure = 2,
    eHttpsWithCertCheckResponseStatusReceiveFailure = 3,
    eHttpsWithCertCheckResponseStatusSendFailure = 4,
    eHttpsWithCertCheckResponseStatusPipelineFailure = 5,
    eHttpsWithCertCheckResponseStatusRequestCanceled = 6,
    eHttpsWithCertCheckResponseStatusProtocolError = 7,
    eHttpsWithCertCheckResponseStatusConnectionClosed = 8,
    eHttpsWithCertCheckResponseStatusTrustFailure = 9,
    eHttpsWithCertCheckResponseStatusSecureChannelFailure = 10,
    eHttpsWithCertCheckResponseStatusServerProtocolViolation = 11,
    eHttpsWithCertCheckResponseStatusKeepAliveFailure = 12,
    eHttpsWithCertCheckResponseStatusPending = 13,
    eHttpsWithCertCheckResponseStatusTimeout = 14,
    eHttpsWithCertCheckResponseStatusProxyNameResolutionFailure = 15,
    eHttpsWithCertCheckResponseStatusUnknownError = 16,
    eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded = 17,
    eHttpsWithCertCheckResponseStatusCacheEntryNotFound = 18,
    eHttpsWithCertCheckResponseStatusRequestProhibitedByCachePolicy = 19,
    eHttpsWithCertCheckResponseStatusRequestProhibitedByProxy = 20,
};

// A request's method, the library's own.
using THttpMethod = tqhsx::THttpMethod;

// The bare name ("Timeout", "ProtocolError"); empty for a value outside the enumeration.
QString HttpsWithCertCheckResponseStatusName(THttpsWithCertCheckResponseStatusEnum aStatus);

struct THttpsWithCertCheckResponse {
    THttpsWithCertCheckResponseStatusEnum ResponseStatus = eHttpsWithCertCheckResponseStatusUnknownError;
    int32_t ResponseCode = 0;
    QString ResponseBody;
};

// Prepares the process for HTTPS: SIGPIPE is ignored (libcurl itself is loaded and initialised by its
// first user, off the window's thread). Call once in main() before any thread starts.
void InitHttps();

// Extra CA certificates (PEM) trusted for HTTPS besides the system store; empty for none. A setting for
// test servers; it adds trust and never removes a check.
void SetHttpsExtraCaFile(const QString& aCaFile);
QString HttpsExtraCaFile();

THttpsWithCertCheckResponse ParseHttpsDllResponse(QStringView aResponse);

// Whether libtqhsx.so in the executable's folder is valid (and then loaded); computed once per process.
bool CheckHttpsDll();
// Starts CheckHttpsDll on a thread of its own, so that the check (and the library's trust store, which
// the extra CA setting makes) is done by the time the first request needs it; that request still
// waits for it. Call once the code-signing settings are in force; the program does once its sign-in
// window is on the screen, so that the check does not compete with building it.
void StartHttpsDllCheck();

class THttpsWithCertCheck {
public:
    THttpsWithCertCheck() = delete;

    static THttpsWithCertCheckResponse GetNoAuth(const QString& aUrl, const QString& aContentType,
                                                 int32_t aTimeout);
    static THttpsWithCertCheckResponse GetBasicAuth(const QString& aUrl, const QString& aAuthUsername,
                                                    const QString& aAuthPassword, const QString& aContentType,
                                                    int32_t aTimeout);
    static THttpsWithCertCheckResponse GetBearerAuth(const QString& aUrl, const QString& aAuthBearerToken,
                                                     const QString& aContentType, int32_t aTimeout);
    static THttpsWithCertCheckResponse PostNoAuth(const QString& aUrl, const QString& aBody,
                                                  const QString& aContentType, int32_t aTimeout);
    static THttpsWithCertCheckResponse PostBasicAuth(const QString& aUrl, const QString& aBody,
                                                     const QString& aAuthUsername,
                                                     const QString& aAuthPassword,
                                                     const QString& aContentType, int32_t aTimeout);
    static THttpsWithCertCheckResponse PostBearerAuth(const QString& aUrl, const QString& aBody,
                                                      const QString& aAuthBearerToken,
                                                      const QString& aContentType, int32_t aTimeout);
    static THttpsWithCertCheckResponse PutNoAuth(const QString& aUrl, const QString& aBody,
                                                 const QString& aContentType, int32_t aTimeout);
    static THttpsWithCertCheckResponse PutBasicAuth(const QString& aUrl, const QString& aBody,
                                                    const QString& aAuthUsername,
                                                    const QString& aAuthPassword, const QString& aContentType,
                                                    int32_t aTimeout);
    static THttpsWithCertCheckResponse PutBearerAuth(const QString& aUrl, const QString& aBody,
                                                     const QString& aAuthBearerToken,
                                                     const QString& aContentType, int32_t aTimeout);
    static THttpsWithCertCheckResponse DeleteNoAuth(const QString& aUrl, const QString& aContentType,
                                                    int32_t aTimeout);
    static THttpsWithCertCheckResponse DeleteBasicAuth(const QString& aUrl, const QString& aAuthUsername,
                                                       const QString& aAuthPassword,
                                                       const QString& aContentType, int32_t aTimeout);
    static THttpsWithCertCheckResponse DeleteBearerAuth(const QString& aUrl, const QString& aAuthBearerToken,
                                                        const QString& aContentType, int32_t aTimeout);
    // Writes the answer to a temporary file beside aDestination and renames it only when complete; the
    // body of a successful download is empty. Caches on the way are asked for the file as it is now.
    // With aIdleTimeout above 0, a download that receives nothing for that many milliseconds is given
    // up (status Timeout) before aTimeout ends. Redirects are followed on the address's own host (and
    // port) only: a redirect elsewhere fails.
    static THttpsWithCertCheckResponse DownloadFile(const QString& aUrl, const QString& aDestination,
                                                    int32_t aTimeout, int32_t aIdleTimeout = 0);

    // The reason phrase of an HTTP status code, or the empty text for a code outside the table.
    static QString ResponseCodeText(int32_t aResponseCode);

    // While a request of the calling thread runs, aCallback(aContext) is asked now and then; a non-zero
    // answer gives the request up (RequestCanceled). Null clears it. Used by the asynchronous clients.
    // Does not load the library: the callback reaches it with the thread's first request.
    static void SetAbortCallbackOfThread(int (*aCallback)(void*), void* aContext);
};
