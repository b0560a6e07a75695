/*
 * Makes the program's HTTPS requests through libtqhsx.so, which is loaded from the executable's
 * folder only after its detached signature verifies on an open descriptor. CheckHttpsDll loads it
 * once per process, and StartHttpsDllCheck can begin that load early on a background thread. Every
 * request method goes through Request, which gets the function table, hands over the calling
 * thread's abort callback, calls the library and parses its JSON text reply into a
 * THttpsWithCertCheckResponse. The extra CA setting and the loaded flag share gSettingsMutex, so a
 * setting made before, during or after the load reaches the library.
 */
#include "https/Unit_HttpsWithCertCheck.h"

#include "https/Unit_CodeSignature.h"
#include "https/Unit_CurlLibrary.h"
#include "records/Unit_IdentifierValueRecord.h"
#include "threads/Unit_BackgroundWork.h"
#include "json/Unit_JsonValue.h"

#include "tqhsx_abi.h"

#include <QFile>

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace {

// Joined to ExecutableFolderPath. Its signature is expected at the same path with ".p7s" appended.
const char* const cLibraryName = "libtqhsx.so";

// Guards gExtraCaFile and gLibraryLoaded, and orders SetHttpsExtraCaFile against the end of
// LoadLibrary.
std::mutex gSettingsMutex;
QString gExtraCaFile;

// The loaded library's function table. mValid is true only when every entry resolved, and Library
// hands the table out only then.
struct TLibrary {
    bool mValid = false;
    decltype(&HttpGetNoAuth) mGetNoAuth = nullptr;
    decltype(&HttpGetBasicAuth) mGetBasicAuth = nullptr;
    decltype(&HttpGetBearerAuth) mGetBearerAuth = nullptr;
    decltype(&HttpPostNoAuth) mPostNoAuth = nullptr;
    decltype(&HttpPostBasicAuth) mPostBasicAuth = nullptr;
    decltype(&HttpPostBearerAuth) mPostBearerAuth = nullptr;
    decltype(&HttpPutNoAuth) mPutNoAuth = nullptr;
    decltype(&HttpPutBasicAuth) mPutBasicAuth = nullptr;
    decltype(&HttpPutBearerAuth) mPutBearerAuth = nullptr;
    decltype(&HttpDeleteNoAuth) mDeleteNoAuth = nullptr;
    decltype(&HttpDeleteBasicAuth) mDeleteBasicAuth = nullptr;
    decltype(&HttpDeleteBearerAuth) mDeleteBearerAuth = nullptr;
    decltype(&HttpDownloadFile) mDownloadFile = nullptr;
    decltype(&TqhsxSetExtraCaFile) mSetExtraCaFile = nullptr;
    decltype(&TqhsxSetAbortCallback) mSetAbortCallback = nullptr;
    decltype(&TqhsxSetIdleTimeout) mSetIdleTimeout = nullptr;
    decltype(&TqhsxReleaseReply) mReleaseReply = nullptr;
};

// gLibraryOnce runs LoadLibrary at most once. gLibrary is written only inside that run, so callers
// that have passed CheckHttpsDll's call_once read a finished table.
std::once_flag gLibraryOnce;
TLibrary gLibrary;
// Set only after the table is complete and the extra CA file has been handed over.
// SetHttpsExtraCaFile and SetAbortCallbackOfThread read it so they can call into the library
// without loading it.
bool gLibraryLoaded = false; // guarded by gSettingsMutex

// Points into aText's own null-terminated UTF-16 buffer, so it is good only while aText lives
// unchanged. Each caller therefore uses it within the call it passes it to.
const char16_t* Text(const QString& aText) {
    return reinterpret_cast<const char16_t*>(aText.utf16());
}

template <typename T>
bool Resolve(void* aHandle, const char* aName, T& aFunction) {
    // dlsym gives null for an absent name, and that is the only failure tested here.
    aFunction = reinterpret_cast<T>(dlsym(aHandle, aName));
    return aFunction != nullptr;
}

void LoadLibrary() {
    const QString path = ExecutableFolderPath() + QString::fromLatin1(cLibraryName);
    // O_CLOEXEC keeps the descriptor out of any child process that another thread starts while the
    // check runs.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Load exactly the bytes that passed the check: the descriptor, not the path.
    // libcurl, which the library is built on, is initialised here once, before the library's first
    // request, on this thread rather than the window's.
    if (VerifyFileSignedBy(fd, path + QStringLiteral(".p7s"), AcceptedSignerNames()) && CurlLibrary()) {
        // Descriptor 7 gives "/proc/self/fd/7". That link names the open, checked file even if the
        // path has since been made to point at other bytes.
        const QByteArray fdPath = "/proc/self/fd/" + QByteArray::number(fd);
        // RTLD_NOW binds all of the library's symbols here, so a missing dependency fails the load
        // now rather than at a later request. RTLD_LOCAL keeps the library's symbols out of the
        // global namespace.
        if (void* handle = dlopen(fdPath.constData(), RTLD_NOW | RTLD_LOCAL)) {
            TLibrary library;
            // The chain stops at the first name that is missing, leaving the later pointers null.
            // A table with any null entry is never published.
            library.mValid = Resolve(handle, "HttpGetNoAuth", library.mGetNoAuth) &&
                             Resolve(handle, "HttpGetBasicAuth", library.mGetBasicAuth) &&
                             Resolve(handle, "HttpGetBearerAuth", library.mGetBearerAuth) &&
                             Resolve(handle, "HttpPostNoAuth", library.mPostNoAuth) &&
                             Resolve(handle, "HttpPostBasicAuth", library.mPostBasicAuth) &&
                             Resolve(handle, "HttpPostBearerAuth", library.mPostBearerAuth) &&
                             Resolve(handle, "HttpPutNoAuth", library.mPutNoAuth) &&
                             Resolve(handle, "HttpPutBasicAuth", library.mPutBasicAuth) &&
                             Resolve(handle, "HttpPutBearerAuth", library.mPutBearerAuth) &&
                             Resolve(handle, "HttpDeleteNoAuth", library.mDeleteNoAuth) &&
                             Resolve(handle, "HttpDeleteBasicAuth", library.mDeleteBasicAuth) &&
                             Resolve(handle, "HttpDeleteBearerAuth", library.mDeleteBearerAuth) &&
                             Resolve(handle, "HttpDownloadFile", library.mDownloadFile) &&
                             Resolve(handle, "TqhsxSetExtraCaFile", library.mSetExtraCaFile) &&
                             Resolve(handle, "TqhsxSetAbortCallback", library.mSetAbortCallback) &&
                             Resolve(handle, "TqhsxSetIdleTimeout", library.mSetIdleTimeout) &&
                             Resolve(handle, "TqhsxReleaseReply", library.mReleaseReply);
            if (library.mValid) {
                // The table is written before the flag is set under the lock, so any thread that
                // reads gLibraryLoaded as true under the same lock also sees the whole table.
                gLibrary = library;
                std::lock_guard lock(gSettingsMutex);
                // Holding the lock here means a SetHttpsExtraCaFile call either finished earlier
                // and its value is handed on now, or it waits and then finds gLibraryLoaded true.
                gLibrary.mSetExtraCaFile(Text(gExtraCaFile));
                gLibraryLoaded = true;
            } else {
                // A library that lacks any function is unloaded, and gLibrary stays empty with
                // mValid false.
                dlclose(handle);
            }
        }
    }
    // Closed on every path. A library that dlopen has already loaded stays loaded after its
    // descriptor is closed.
    close(fd);
}

const TLibrary* Library() {
    // The first call performs the load and check. The result is null when the library failed its
    // check or lacks a function.
    return CheckHttpsDll() ? &gLibrary : nullptr;
}

// A thread's abort callback, handed to the library with the thread's first request, or at once when
// the library is loaded already: naming it must not load (and check) the library before it is needed.
struct TThreadAbortCallback {
    int (*mCallback)(void*) = nullptr;
    void* mContext = nullptr;
    // Starts true, so a thread that never named a callback has nothing to hand over.
    bool mHandedOver = true;
};
// Each thread keeps its own callback and its own hand-over flag.
thread_local TThreadAbortCallback tAbortCallback;

void HandOverAbortCallback(const TLibrary& aLibrary) {
    // Hands each callback over once. SetAbortCallbackOfThread clears the flag again for the next
    // one.
    if (tAbortCallback.mHandedOver)
        return;
    aLibrary.mSetAbortCallback(tAbortCallback.mCallback, tAbortCallback.mContext);
    tAbortCallback.mHandedOver = true;
}

// Only the body is set; every other field keeps THttpsWithCertCheckResponse's default.
THttpsWithCertCheckResponse Failure(const QString& aBody) {
    THttpsWithCertCheckResponse response;
    response.ResponseBody = aBody;
    return response;
}

// The first sentence of every failure that comes from an exception.
const QString cInternetText = QStringLiteral("Check your internet and firewall settings");

// Steps shared by every request: the check, the call, null, the parse, and any exception.
template <typename TCall>
THttpsWithCertCheckResponse Request(TCall aCall, const QString& aDetail = QString()) {
    // Filled only in a catch, so it is read only on the exception path.
    QString detail;
    try {
        const TLibrary* library = Library();
        if (!library)
            return Failure(QStringLiteral("Invalid dll"));
        HandOverAbortCallback(*library);
        // aCall calls the library on this thread. The reply stays the library's own until
        // mReleaseReply is called.
        const char16_t* reply = aCall(*library);
        if (!reply)
            return Failure(QStringLiteral("Marshal error"));
        // Read in place and released at once: a large answer is not held twice, nor kept until the
        // thread's next request.
        THttpsWithCertCheckResponse response = ParseHttpsDllResponse(QStringView(reply));
        library->mReleaseReply();
        return response;
    } catch (const std::exception& e) {
        detail = QString::fromLocal8Bit(e.what());
    } catch (...) {
        detail = QStringLiteral("Unknown exception");
    }
    // Without aDetail, the exception's own text is dropped. With one, what() "X" and aDetail " -
    // url=u un=n ct=c" give "Check your internet and firewall settings. X - url=u un=n ct=c".
    if (aDetail.isEmpty())
        return Failure(cInternetText);
    return Failure(cInternetText + QStringLiteral(". ") + detail + aDetail);
}

} // namespace

QString HttpsWithCertCheckResponseStatusName(THttpsWithCertCheckResponseStatusEnum aStatus) {
    // Indexed by the enumeration's numeric value, so this order must match the enumerators counted
    // from 0. The range check in ParseHttpsDllResponse likewise treats RequestProhibitedByProxy as
    // the last one.
    static const char* const cNames[] = {"Success",
                                         "NameResolutionFailure",
                                         "ConnectFailure",
                                         "ReceiveFailure",
                                         "SendFailure",
                                         "PipelineFailure",
                                         "RequestCanceled",
                                         "ProtocolError",
                                         "ConnectionClosed",
                                         "TrustFailure",
                                         "SecureChannelFailure",
                                         "ServerProtocolViolation",
                                         "KeepAliveFailure",
                                         "Pending",
                                         "Timeout",
                                         "ProxyNameResolutionFailure",
                                         "UnknownError",
                                         "MessageLengthLimitExceeded",
                                         "CacheEntryNotFound",
                                         "RequestProhibitedByCachePolicy",
                                         "RequestProhibitedByProxy"};
    const int index = static_cast<int>(aStatus);
    // A value outside the table gives an empty name rather than a read past its end.
    if (index < 0 || index >= static_cast<int>(std::size(cNames)))
        return QString();
    return QString::fromLatin1(cNames[index]);
}

void InitHttps() {
    // A peer that closes its end must fail the write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
}

void SetHttpsExtraCaFile(const QString& aCaFile) {
    // Handed on only to a library already loaded: loading it hands on the setting of that moment.
    // The lock orders the two, so neither a setting nor the load is missed.
    std::lock_guard lock(gSettingsMutex);
    gExtraCaFile = aCaFile;
    // Before the load the value is only stored, and LoadLibrary hands it on.
    if (gLibraryLoaded)
        gLibrary.mSetExtraCaFile(Text(aCaFile));
}

QString HttpsExtraCaFile() {
    std::lock_guard lock(gSettingsMutex);
    return gExtraCaFile;
}

void StartHttpsDllCheck() {
    static std::once_flag sOnce;
    // Repeated calls start at most one background task. A request made while that task runs waits
    // in CheckHttpsDll's call_once until the load ends.
    std::call_once(sOnce, [] { StartInBackground("Checking the HTTPS library", [] { CheckHttpsDll(); }); });
}

bool CheckHttpsDll() {
    // Concurrent callers wait for the first to finish. An exception during the load leaves an
    // empty table, so mValid is false and the load is never tried again in this process.
    std::call_once(gLibraryOnce, [] {
        try {
            LoadLibrary();
        } catch (...) {
            gLibrary = TLibrary();
        }
    });
    // Read after call_once returns, which makes the load's writes visible to every caller.
    return gLibrary.mValid;
}

THttpsWithCertCheckResponse ParseHttpsDllResponse(QStringView aResponse) {
    THttpsWithCertCheckResponse response;
    // An empty reply gives a default response with no body.
    if (aResponse.isEmpty())
        return response;
    const std::optional<TJsonValue> json = ParseJson(aResponse);
    if (!json) {
        // Text that is not JSON is returned whole after the prefix, and the status keeps its
        // default.
        response.ResponseBody = QStringLiteral("Invalid response: ") + aResponse.toString();
        return response;
    }
    QString error;
    if (!json->isObject()) {
        error = QStringLiteral("the response is not a JSON object");
    } else {
        // The response's default status is the fallback when the key is absent. A value outside 0
        // through RequestProhibitedByProxy is refused: 25 gives a body that ends "range (25)".
        const int32_t status = ReadJsonInteger(*json, u"ResponseStatus", response.ResponseStatus);
        if (status < 0 || status > eHttpsWithCertCheckResponseStatusRequestProhibitedByProxy) {
            error = QStringLiteral("responseStatus out of THttpsWithCertCheckResponseStatusEnum range (") +
                    QString::number(status) + QStringLiteral(")");
        } else {
            response.ResponseStatus = static_cast<THttpsWithCertCheckResponseStatusEnum>(status);
            // An absent ResponseCode reads as 0, meaning no HTTP answer came.
            response.ResponseCode = ReadJsonInteger(*json, u"ResponseCode", 0);
            response.ResponseBody = ReadJsonString(*json, u"ResponseBody");
            return response;
        }
    }
    response.ResponseStatus = eHttpsWithCertCheckResponseStatusUnknownError;
    response.ResponseBody = QStringLiteral("Error reading response: ") + error;
    return response;
}

THttpsWithCertCheckResponse THttpsWithCertCheck::GetNoAuth(const QString& aUrl, const QString& aContentType,
                                                           int32_t aTimeout) {
    // The lambdas capture by reference, and Request calls them at once, so each Text pointer is
    // used only while its argument lives.
    return Request([&](const TLibrary& l) { return l.mGetNoAuth(Text(aUrl), Text(aContentType), aTimeout); });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::GetBasicAuth(const QString& aUrl,
                                                              const QString& aAuthUsername,
                                                              const QString& aAuthPassword,
                                                              const QString& aContentType, int32_t aTimeout) {
    // The detail names the user but never the password.
    return Request(
        [&](const TLibrary& l) {
            return l.mGetBasicAuth(Text(aUrl), Text(aAuthUsername), Text(aAuthPassword), Text(aContentType),
                                   aTimeout);
        },
        QStringLiteral(" - url=") + aUrl + QStringLiteral(" un=") + aAuthUsername + QStringLiteral(" ct=") +
            aContentType);
}

THttpsWithCertCheckResponse THttpsWithCertCheck::GetBearerAuth(const QString& aUrl,
                                                               const QString& aAuthBearerToken,
                                                               const QString& aContentType,
                                                               int32_t aTimeout) {
    // No detail is passed here, so an exception returns only cInternetText and the token never
    // reaches the failure's body.
    return Request([&](const TLibrary& l) {
        return l.mGetBearerAuth(Text(aUrl), Text(aAuthBearerToken), Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PostNoAuth(const QString& aUrl, const QString& aBody,
                                                            const QString& aContentType, int32_t aTimeout) {
    return Request([&](const TLibrary& l) {
        return l.mPostNoAuth(Text(aUrl), Text(aBody), Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PostBasicAuth(const QString& aUrl, const QString& aBody,
                                                               const QString& aAuthUsername,
                                                               const QString& aAuthPassword,
                                                               const QString& aContentType,
                                                               int32_t aTimeout) {
    return Request([&](const TLibrary& l) {
        return l.mPostBasicAuth(Text(aUrl), Text(aBody), Text(aAuthUsername), Text(aAuthPassword),
                                Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PostBearerAuth(const QString& aUrl, const QString& aBody,
                                                                const QString& aAuthBearerToken,
                                                                const QString& aContentType,
                                                                int32_t aTimeout) {
    return Request([&](const TLibrary& l) {
        return l.mPostBearerAuth(Text(aUrl), Text(aBody), Text(aAuthBearerToken), Text(aContentType),
                                 aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PutNoAuth(const QString& aUrl, const QString& aBody,
                                                           const QString& aContentType, int32_t aTimeout) {
    return Request([&](const TLibrary& l) {
        return l.mPutNoAuth(Text(aUrl), Text(aBody), Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PutBasicAuth(const QString& aUrl, const QString& aBody,
                                                              const QString& aAuthUsername,
                                                              const QString& aAuthPassword,
                                                              const QString& aContentType, int32_t aTimeout) {
    return Request([&](const TLibrary& l) {
        return l.mPutBasicAuth(Text(aUrl), Text(aBody), Text(aAuthUsername), Text(aAuthPassword),
                               Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::PutBearerAuth(const QString& aUrl, const QString& aBody,
                                                               const QString& aAuthBearerToken,
                                                               const QString& aContentType,
                                                               int32_t aTimeout) {
    return Request([&](const TLibrary& l) {
        return l.mPutBearerAuth(Text(aUrl), Text(aBody), Text(aAuthBearerToken), Text(aContentType),
                                aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::DeleteNoAuth(const QString& aUrl,
                                                              const QString& aContentType, int32_t aTimeout) {
    return Request(
        [&](const TLibrary& l) { return l.mDeleteNoAuth(Text(aUrl), Text(aContentType), aTimeout); });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::DeleteBasicAuth(const QString& aUrl,
                                                                 const QString& aAuthUsername,
                                                                 const QString& aAuthPassword,
                                                                 const QString& aContentType,
                                                                 int32_t aTimeout) {
    return Request([&](const TLibrary& l) {
        return l.mDeleteBasicAuth(Text(aUrl), Text(aAuthUsername), Text(aAuthPassword), Text(aContentType),
                                  aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::DeleteBearerAuth(const QString& aUrl,
                                                                  const QString& aAuthBearerToken,
                                                                  const QString& aContentType,
                                                                  int32_t aTimeout) {
    return Request([&](const TLibrary& l) {
        return l.mDeleteBearerAuth(Text(aUrl), Text(aAuthBearerToken), Text(aContentType), aTimeout);
    });
}

THttpsWithCertCheckResponse THttpsWithCertCheck::DownloadFile(const QString& aUrl,
                                                              const QString& aDestination, int32_t aTimeout,
                                                              int32_t aIdleTimeout) {
    return Request([&](const TLibrary& l) {
        // The idle timeout applies to this download alone: it is set just before the call and
        // reset to 0 just after, on the same thread.
        l.mSetIdleTimeout(aIdleTimeout);
        const char16_t* reply = l.mDownloadFile(Text(aUrl), Text(aDestination), aTimeout);
        l.mSetIdleTimeout(0);
        return reply;
    });
}

void THttpsWithCertCheck::SetAbortCallbackOfThread(int (*aCallback)(void*), void* aContext) {
    // The flag is read under the lock, but the callback is handed over outside it.
    const bool loaded = [] {
        std::lock_guard lock(gSettingsMutex);
        return gLibraryLoaded;
    }();
    // Stored with mHandedOver false. If the library is not yet loaded, Request hands the callback
    // over before this thread's next call.
    tAbortCallback = {aCallback, aContext, false};
    if (loaded)
        HandOverAbortCallback(gLibrary);
}

QString THttpsWithCertCheck::ResponseCodeText(int32_t aResponseCode) {
    // A code not listed here, such as 429, gives an empty phrase, which CallFailureInWords treats
    // as having no phrase.
    switch (aResponseCode) {
    case 100:
        return QStringLiteral("Continue");
    case 101:
        return QStringLiteral("Switching Protocols");
    case 200:
        return QStringLiteral("OK");
    case 201:
        return QStringLiteral("Created");
    case 202:
        return QStringLiteral("Accepted");
    case 203:
        return QStringLiteral("Non-Authoritative Information");
    case 204:
        return QStringLiteral("No Content");
    case 205:
        return QStringLiteral("Reset Content");
    case 206:
        return QStringLiteral("Partial Content");
    case 300:
        return QStringLiteral("Multiple Choices");
    case 301:
        return QStringLiteral("Moved Permanently");
    case 302:
        return QStringLiteral("Moved Temporarily");
    case 303:
        return QStringLiteral("See Other");
    case 304:
        return QStringLiteral("Not Modified");
    case 305:
        return QStringLiteral("Use Proxy");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 402:
        return QStringLiteral("Payment Required");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 406:
        return QStringLiteral("None Acceptable");
    case 407:
        return QStringLiteral("Proxy Authentication Required");
    case 408:
        return QStringLiteral("Request Timeout");
    case 409:
        return QStringLiteral("Conflict");
    case 410:
        return QStringLiteral("Gone");
    case 411:
        return QStringLiteral("Length Required");
    case 412:
        return QStringLiteral("Unless True");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        return QString();
    }
}
