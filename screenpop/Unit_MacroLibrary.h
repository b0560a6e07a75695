#pragma once

// Macro libraries: fetching one from the service's file storage into the macro folder, and running it
// once, only after its code signature was checked over the very bytes that are loaded.

#include <QObject>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>

// A library's file name: a bare name of letters, digits, ".", "_" and "-" ending in ".csd" (exact case).
// Anything else (a path, "..", another ending) is refused before anything is requested.
bool IsValidMacroFileName(const QString& aFileName);

// What a download may be at most: a library larger than this is refused. The program's HTTPS
// download holds no answer larger either.
inline constexpr qint64 kMacroDownloadMaxBytes = 64LL * 1024 * 1024;
// The slowest line a library of the largest size must still arrive over: 4 Mbit/s.
inline constexpr qint64 kMacroDownloadMinBytesPerSecond = 512LL * 1024;

// How long a download may receive nothing at all (not a byte of headers or body) before it is given
// up, whatever time its deadline leaves: a host that answers and then falls silent holds the run no
// longer than this (and the check's own second).
inline constexpr qint64 kMacroDownloadIdleMs = 15000;

// How large a download may be and how slow its line: together they give its deadline. Beside it, the
// idle limit.
struct TMacroDownloadLimits {
    qint64 mMaxBytes = kMacroDownloadMaxBytes;
    qint64 mMinBytesPerSecond = kMacroDownloadMinBytesPerSecond;
    qint64 mIdleMs = kMacroDownloadIdleMs;
    // The time the largest file takes at the slowest rate (128 s by default), for everything one
    // library needs fetched; a host that sends less in that time is given up.
    qint64 DeadlineMs() const { return mMaxBytes * 1000 / std::max<qint64>(1, mMinBytesPerSecond); }
};

// One GET of aUrl through the program's HTTPS download (its TLS rules, trusted certificates and size
// cap; no redirects to other hosts, 2xx only) into aFileName, ending after aTimeoutMs at the latest, or
// once nothing arrived for the limits' idle time. The answer is written beside aFileName and renamed
// only when complete, and a file above the limits' size is removed, so that a failed, cut-off, stalled
// or refused download leaves nothing behind.
bool DownloadMacroFile(const QString& aUrl, const QString& aFileName, qint64 aTimeoutMs,
                       const TMacroDownloadLimits& aLimits);

struct TMacroLibraryResult {
    // eRefused: the library failed its signature check; eNotLoaded: it could not be read or loaded.
    enum TOutcome { eRan, eRefused, eNotLoaded };
    TOutcome mOutcome = eNotLoaded;
    bool mSucceeded = false; // ExecutePopup reported success (or the library has none)
    QString mErrorText;      // the library's own error text, when it gave one
};

// Loads the library at aPath (after the signature check of aPath + ".p7s" over the loaded bytes), hands
// it the three comma texts and unloads it again. Log lines the library reports on this thread go to
// aLog at once, in order; lines from a thread of the library's own reach aLog later on aLogContext's
// thread, and not at all once aLogContext is gone.
TMacroLibraryResult RunMacroLibrary(const QString& aPath, const QString& aCallFields,
                                    const QString& aRecognitionFields, const QString& aParameters,
                                    uint16_t aLanguageId, QObject* aLogContext,
                                    const std::function<void(const QString&)>& aLog);

// The log procedure handed to libraries: reads one line from the running library; outside a run it does
// nothing.
void DllLogCallback();
