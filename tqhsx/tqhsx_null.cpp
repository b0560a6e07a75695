// A library with the interface of libtqhsx.so whose every request answers null. Tests only.
#include "tqhsx_abi.h"

// Puts each function below in the shared object's dynamic symbol table under its plain C name,
// also when the build hides symbols by default, so that a loader looking the functions up by name
// finds these.
#define TQHSX_EXPORT __attribute__((visibility("default")))

extern "C" {
// Each request function ignores its arguments, which are left unnamed, sends nothing and returns
// null where the real library returns its JSON reply, so a caller meets the case of a request
// without a reply.
TQHSX_EXPORT TqhsxText HttpGetNoAuth(TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpGetBasicAuth(TqhsxText, TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpGetBearerAuth(TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpPostNoAuth(TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpPostBasicAuth(TqhsxText, TqhsxText, TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpPostBearerAuth(TqhsxText, TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpPutNoAuth(TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpPutBasicAuth(TqhsxText, TqhsxText, TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpPutBearerAuth(TqhsxText, TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpDeleteNoAuth(TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpDeleteBasicAuth(TqhsxText, TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
TQHSX_EXPORT TqhsxText HttpDeleteBearerAuth(TqhsxText, TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
// Nothing is written to the destination either.
TQHSX_EXPORT TqhsxText HttpDownloadFile(TqhsxText, TqhsxText, int32_t) {
    return nullptr;
}
// The settings keep nothing: no CA file is read, the abort callback is never called, and
// TqhsxReleaseReply has no reply to free.
TQHSX_EXPORT void TqhsxSetExtraCaFile(TqhsxText) {}
TQHSX_EXPORT void TqhsxSetAbortCallback(int (*)(void*), void*) {}
TQHSX_EXPORT void TqhsxSetIdleTimeout(int32_t) {}
TQHSX_EXPORT void TqhsxSetDefaultTimeout(int32_t) {}
TQHSX_EXPORT void TqhsxReleaseReply() {}
}
