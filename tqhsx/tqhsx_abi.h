#pragma once

// The C interface of the service's HTTPS library libtqhsx.so.
//
// Every request function takes zero-terminated UTF-16 texts and a time-out in milliseconds over the
// whole request, and returns a zero-terminated UTF-16 JSON text
//     {"ResponseStatus":n,"ResponseCode":n,"ResponseBody":"..."}
// owned by the library and kept per calling thread until that thread's next call. Requests are https
// only, with TLS 1.2 or later and the peer's certificate and host name always verified.
//
// Besides the thirteen request functions there are two settings:
// - TqhsxSetExtraCaFile: a PEM file whose certificates are trusted in addition to the system store
//   (empty or null: none). Process-wide.
// - TqhsxSetAbortCallback: for the calling thread only; while a request of that thread runs, the
//   library calls aCallback(aContext) now and then and gives up the request (status RequestCanceled)
//   as soon as it returns non-zero. Null clears it.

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
}
