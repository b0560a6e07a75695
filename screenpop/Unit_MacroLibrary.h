#pragma once

// Macro libraries: fetching one from the service's file storage into the macro folder, and running it
// once, only after its code signature was checked over the very bytes that are loaded.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

// A library's file name: a bare name of letters, digits, ".", "_" and "-" ending in ".csd" (exact case).
// Anything else (a path, "..", another ending) is refused before anything is requested.
bool IsValidMacroFileName(const QString& aFileName);

// What a download may be at most: a library larger than this is refused.
inline constexpr qint64 kMacroDownloadMaxBytes = 64LL * 1024 * 1024;

// One GET of aUrl (https only, TLS 1.2 or later, peer and host verified, no redirects, 2xx only, at most
// kMacroDownloadMaxBytes) into aFileName: written beside it and renamed only when complete, so that a
// failed or cut-off download leaves nothing behind. aExtraCaFile: trusted besides the system store.
bool DownloadMacroFile(const QString& aUrl, const QString& aFileName,
                       const QString& aExtraCaFile = QString());

struct TMacroLibraryResult {
    enum TOutcome { eRan, eNotLoaded };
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
