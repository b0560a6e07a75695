#include "Unit_CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The ABI name every libcurl since 7.16 carries; Debian's libcurl4 package installs it.
constexpr const char* cCurlSoname = "libcurl.so.4";

struct TLoaded {
    TCurlLibrary mLibrary;
    bool mOk = false;
    QString mError;
};

template <typename T>
bool Resolve(void* aHandle, const char* aName, T& aFunction, QString& aMissing) {
    aFunction = reinterpret_cast<T>(::dlsym(aHandle, aName));
    if (!aFunction)
        aMissing = QString::fromLatin1(aName);
    return aFunction != nullptr;
}

TLoaded Load() {
    TLoaded loaded;
    void* handle = ::dlopen(cCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        loaded.mError = QStringLiteral("Cannot load %1: %2")
                            .arg(QString::fromLatin1(cCurlSoname), QString::fromLocal8Bit(reason ? reason : ""));
        return loaded;
    }
    TCurlLibrary& c = loaded.mLibrary;
    QString missing;
    decltype(&curl_global_init) globalInit = nullptr;
    const bool all = Resolve(handle, "curl_global_init", globalInit, missing) &&
                     Resolve(handle, "curl_easy_init", c.mEasyInit, missing) &&
                     Resolve(handle, "curl_easy_cleanup", c.mEasyCleanup, missing) &&
                     Resolve(handle, "curl_easy_setopt", c.mEasySetopt, missing) &&
                     Resolve(handle, "curl_easy_getinfo", c.mEasyGetinfo, missing) &&
                     Resolve(handle, "curl_easy_perform", c.mEasyPerform, missing) &&
                     Resolve(handle, "curl_easy_strerror", c.mEasyStrerror, missing) &&
                     Resolve(handle, "curl_slist_append", c.mSlistAppend, missing) &&
                     Resolve(handle, "curl_slist_free_all", c.mSlistFreeAll, missing) &&
                     Resolve(handle, "curl_multi_init", c.mMultiInit, missing) &&
                     Resolve(handle, "curl_multi_cleanup", c.mMultiCleanup, missing) &&
                     Resolve(handle, "curl_multi_wakeup", c.mMultiWakeup, missing) &&
                     Resolve(handle, "curl_multi_add_handle", c.mMultiAddHandle, missing) &&
                     Resolve(handle, "curl_multi_remove_handle", c.mMultiRemoveHandle, missing) &&
                     Resolve(handle, "curl_multi_perform", c.mMultiPerform, missing) &&
                     Resolve(handle, "curl_multi_info_read", c.mMultiInfoRead, missing) &&
                     Resolve(handle, "curl_multi_poll", c.mMultiPoll, missing);
    if (!all) {
        // Never unloaded: a half-resolved table is dropped, the library may be shared with others.
        loaded.mLibrary = TCurlLibrary();
        loaded.mError = QStringLiteral("%1 has no %2").arg(QString::fromLatin1(cCurlSoname), missing);
        return loaded;
    }
    // Safe beside the HTTPS library's own initialisation on another thread: libcurl 7.84 and later
    // initialise thread-safely, and Debian 12 ships 7.88.
    const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
        loaded.mLibrary = TCurlLibrary();
        loaded.mError = QStringLiteral("%1 did not initialise (%2)")
                            .arg(QString::fromLatin1(cCurlSoname))
                            .arg(static_cast<int>(code));
        return loaded;
    }
    loaded.mOk = true;
    return loaded;
}

} // namespace

const TCurlLibrary* CurlLibrary(QString* aError) {
    static std::once_flag once;
    static TLoaded loaded;
    std::call_once(once, [] { loaded = Load(); });
    if (!loaded.mOk && aError)
        *aError = loaded.mError;
    return loaded.mOk ? &loaded.mLibrary : nullptr;
}
