#pragma once

#include <curl/curl.h>

namespace tqhsx {

// How often one transfer was about to send its request, for CURLOPT_PREREQFUNCTION. libcurl sends a
// request again on its own when a reused connection closes before anything of the answer came; the
// server may have acted on the first one by then (a token endpoint spends its code, the cloud stores an
// integration), so a request that is not idempotent is let go only once and the caller decides.
struct TSends {
    bool mOnce = false;
    int mCount = 0;
    bool Refused() const { return mOnce && mCount > 1; }
};

inline int BeforeSend(void* aSends, char*, char*, int, int) {
    auto* sends = static_cast<TSends*>(aSends);
    ++sends->mCount;
    return sends->Refused() ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

} // namespace tqhsx
