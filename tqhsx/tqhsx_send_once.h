#pragma once

#include <curl/curl.h>

namespace tqhsx {

// A request that is not idempotent (a POST: a token endpoint spends its code, the cloud stores an
// integration) reaches the server at most once per call, and is never lost to a kept connection that
// the server closed while it lay idle (web servers close one after a few seconds to a minute).
//
// Such a request goes out on a connection of its own (CURLOPT_FRESH_CONNECT). libcurl checks a kept
// connection before it reuses it, but that check takes a TLS connection whose close began with the
// server's close_notify record for a live one: the request is written into a connection the server has
// already left, libcurl finds it dead only then and sends the request again on a fresh connection. From
// the client, that cannot be told apart from a server that read the request and then closed, where a
// second copy stores a second integration. On a fresh connection libcurl never sends again by itself, so
// one handshake per POST (a user's action: a sign-in, a create, a token exchange) keeps both promises.
//
// Should one transfer still be about to send a second time, the count below refuses it
// (CURLOPT_PREREQFUNCTION) and the call fails as a connection closed before its answer; the caller
// decides about another try. GET, PUT and DELETE keep kept connections and libcurl's retry.
struct TSends {
    bool mOnce = false;
    int mCount = 0;
    bool Refused() const { return mOnce && mCount > 1; }
    // The value of CURLOPT_FRESH_CONNECT for the transfer.
    long FreshConnection() const { return mOnce ? 1L : 0L; }
};

inline int BeforeSend(void* aSends, char*, char*, int, int) {
    auto* sends = static_cast<TSends*>(aSends);
    ++sends->mCount;
    return sends->Refused() ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

} // namespace tqhsx
