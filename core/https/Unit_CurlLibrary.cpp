/*
 * Loads libcurl at first use and fills a TCurlLibrary table with the functions the program calls,
 * then runs libcurl's global initialisation once. CurlLibrary hands that table to every caller, or
 * null with a reason, through a TSystemLibrary built from Load.
 */
#include "Unit_CurlLibrary.h"

#include "platform/Unit_SystemLibrary.h"

namespace {

// The ABI name every libcurl since 7.16 carries; Debian's libcurl4 package installs it.
constexpr const char* cCurlSoname = "libcurl.so.4";

// Fills c and then initialises libcurl; returns false with aError set when LoadSystemLibrary fails
// or curl_global_init returns anything but CURLE_OK. The address of curl_global_init goes into a
// local rather than the table because nothing outside this function calls it.
bool Load(TCurlLibrary& c, QString& aError) {
    decltype(&curl_global_init) globalInit = nullptr;
    if (!LoadSystemLibrary(cCurlSoname,
                           {{"curl_global_init", globalInit},
                            {"curl_easy_init", c.mEasyInit},
                            {"curl_easy_cleanup", c.mEasyCleanup},
                            {"curl_easy_setopt", c.mEasySetopt},
                            {"curl_easy_getinfo", c.mEasyGetinfo},
                            {"curl_easy_perform", c.mEasyPerform},
                            {"curl_easy_strerror", c.mEasyStrerror},
                            {"curl_slist_append", c.mSlistAppend},
                            {"curl_slist_free_all", c.mSlistFreeAll},
                            {"curl_multi_init", c.mMultiInit},
                            {"curl_multi_cleanup", c.mMultiCleanup},
                            {"curl_multi_wakeup", c.mMultiWakeup},
                            {"curl_multi_add_handle", c.mMultiAddHandle},
                            {"curl_multi_remove_handle", c.mMultiRemoveHandle},
                            {"curl_multi_perform", c.mMultiPerform},
                            {"curl_multi_info_read", c.mMultiInfoRead},
                            {"curl_multi_poll", c.mMultiPoll}},
                           aError))
        return false;
    // Safe beside the HTTPS library's own initialisation on another thread: libcurl 7.84 and later
    // initialise thread-safely, and Debian 12 ships 7.88.
    const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
        // For example, a failing code 2 gives "libcurl.so.4 did not initialise (2)".
        aError = QStringLiteral("%1 did not initialise (%2)")
                     .arg(QString::fromLatin1(cCurlSoname))
                     .arg(static_cast<int>(code));
        return false;
    }
    return true;
}

} // namespace

const TCurlLibrary* CurlLibrary(QString* aError) {
    // A function-local static, so it is built on the first call and shared by every later one for
    // the life of the process.
    static const TSystemLibrary<TCurlLibrary> library(Load);
    return library.Table(aError);
}
