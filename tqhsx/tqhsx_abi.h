#pragma once

// The C interface of the service's HTTPS library libtqhsx.so.
//
// Every request function takes zero-terminated UTF-16 texts and a time-out in milliseconds over the
// whole request (0 or less: the default limit below), and returns a zero-terminated UTF-16 JSON text
//     {"ResponseStatus":n,"ResponseCode":n,"ResponseBody":"..."}
// owned by the library and kept per calling thread until that thread's next call or TqhsxReleaseReply.
// In the body string only what JSON requires (and the solidus) is escaped; other characters are as they
// are. Requests are https only, with TLS 1.2 or later and the peer's certificate and host name always
// verified. An address with a user name or password is refused before anything is sent; a redirect to
// another scheme, host or port is followed for GET only and without credentials, other methods answer
// with the redirect itself. A body over 64 MiB is refused with status MessageLengthLimitExceeded.
// Each calling thread keeps its connections, TLS sessions, DNS answers and the loaded CA store for its
// next requests; it starts afresh after the extra CA file changes and after a failed TLS handshake.
//
// Besides the thirteen request functions there are these settings:
// - TqhsxSetExtraCaFile: a PEM file whose certificates are trusted in addition to the system store
//   (empty or null: none). Process-wide.
// - TqhsxSetAbortCallback: for the calling thread only; while a request of that thread runs, the
//   library calls aCallback(aContext) now and then and gives up the request (status RequestCanceled)
//   as soon as it returns non-zero. Null clears it.
// - TqhsxSetIdleTimeout: for the calling thread only; a request of that thread that receives no byte
//   (of the answer's headers or body) for aIdle ms is given up with status Timeout, whatever time its
//   own time-out leaves (checked about once a second). 0 or less: no idle limit, as at the start.
// - TqhsxSetDefaultTimeout: the limit of a request given a time-out of 0 or less (100 s unless set;
//   0 or less restores that). Process-wide.
// - TqhsxReleaseReply: frees the calling thread's last reply once the caller has read it.

#include <cstdint>

extern "C" {

using TqhsxText = const char16_t*;

TqhsxText HttpGetNoAuth(TqhsxText aUrl, TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpGetBasicAuth(TqhsxText aUrl, TqhsxText aUsername, TqhsxText aPassword, TqhsxText aContentType,
                           int32_t aTimeout);
TqhsxText HttpGetBearerAuth(TqhsxText aUrl, TqhsxText aToken, TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpPostNoAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpPostBasicAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aUsername, TqhsxText aPassword,
                            TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpPostBearerAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aToken, TqhsxText aContentType,
                             int32_t aTimeout);
TqhsxText HttpPutNoAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpPutBasicAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aUsername, TqhsxText aPassword,
                           TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpPutBearerAuth(TqhsxText aUrl, TqhsxText aBody, TqhsxText aToken, TqhsxText aContentType,
                            int32_t aTimeout);
TqhsxText HttpDeleteNoAuth(TqhsxText aUrl, TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpDeleteBasicAuth(TqhsxText aUrl, TqhsxText aUsername, TqhsxText aPassword,
                              TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpDeleteBearerAuth(TqhsxText aUrl, TqhsxText aToken, TqhsxText aContentType, int32_t aTimeout);
TqhsxText HttpDownloadFile(TqhsxText aUrl, TqhsxText aDestination, int32_t aTimeout);

void TqhsxSetExtraCaFile(TqhsxText aCaFile);
void TqhsxSetAbortCallback(int (*aCallback)(void*), void* aContext);
void TqhsxSetIdleTimeout(int32_t aIdle);
void TqhsxSetDefaultTimeout(int32_t aTimeout);
void TqhsxReleaseReply();
}
