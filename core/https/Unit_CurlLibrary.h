#pragma once
// The libcurl functions the program calls itself (the vendors' OAuth endpoints, macro downloads).
//
// libcurl brings some thirty libraries with it (TLS, Kerberos, LDAP, SSH, IDN, compression); linked
// into the program, every start relocated all of them before the sign-in window could be drawn. They
// are loaded at the first use instead (platform/Unit_SystemLibrary).

#include <curl/curl.h>

#include <QString>

struct TCurlLibrary {
    decltype(&curl_easy_init) mEasyInit = nullptr;
    decltype(&curl_easy_cleanup) mEasyCleanup = nullptr;
    decltype(&curl_easy_setopt) mEasySetopt = nullptr;
    decltype(&curl_easy_getinfo) mEasyGetinfo = nullptr;
    decltype(&curl_easy_perform) mEasyPerform = nullptr;
    decltype(&curl_easy_strerror) mEasyStrerror = nullptr;
    decltype(&curl_slist_append) mSlistAppend = nullptr;
    decltype(&curl_slist_free_all) mSlistFreeAll = nullptr;
    decltype(&curl_multi_init) mMultiInit = nullptr;
    decltype(&curl_multi_cleanup) mMultiCleanup = nullptr;
    decltype(&curl_multi_wakeup) mMultiWakeup = nullptr;
    decltype(&curl_multi_add_handle) mMultiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) mMultiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) mMultiPerform = nullptr;
    decltype(&curl_multi_info_read) mMultiInfoRead = nullptr;
    decltype(&curl_multi_poll) mMultiPoll = nullptr;
};

// Loads libcurl once per process (any thread; later calls wait for the first) and initialises it.
// Null when it cannot be loaded or lacks a function; aError, when given, then says why.
const TCurlLibrary* CurlLibrary(QString* aError = nullptr);
