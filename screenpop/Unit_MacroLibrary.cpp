#include "Unit_MacroLibrary.h"

#include "vox_macro_abi.h"

#include "https/Unit_CodeSignature.h"
#include "https/Unit_CurlLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

// --- Download ---------------------------------------------------------------------------------------

struct TDownload {
    QSaveFile* mFile = nullptr;
    qint64 mReceived = 0;
    bool mTooLarge = false;
};

size_t WriteBody(char* aData, size_t aSize, size_t aCount, void* aContext) {
    auto* download = static_cast<TDownload*>(aContext);
    const size_t n = aSize * aCount;
    download->mReceived += static_cast<qint64>(n);
    if (download->mReceived > kMacroDownloadMaxBytes) {
        download->mTooLarge = true;
        return 0; // ends the transfer
    }
    return download->mFile->write(aData, static_cast<qint64>(n)) == static_cast<qint64>(n) ? n : 0;
}

// Trusts the extra CA file's certificates in addition to the system store curl has loaded.
CURLcode AddExtraCas(CURL*, void* aSslCtx, void* aCaFile) {
    const QByteArray& path = *static_cast<const QByteArray*>(aCaFile);
    BIO* bio = BIO_new_file(path.constData(), "r");
    if (!bio)
        return CURLE_SSL_CACERT_BADFILE;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(aSslCtx));
    int count = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, cert);
        X509_free(cert);
        ++count;
    }
    BIO_free(bio);
    ERR_clear_error();
    return count > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// --- The running library ----------------------------------------------------------------------------

struct TRunningMacro {
    TVoxMacroGetLogString mGetLogString = nullptr;
    std::function<void(const QString&)> mLog;
    QThread* mThread = nullptr;
    QPointer<QObject> mLogContext;
};
// The library's log procedure has no context: the one run at a time is found here.
std::atomic<TRunningMacro*> gRunning{nullptr};

// The text in a buffer the library filled: up to the first terminator or the buffer's end.
QString BufferText(const char16_t* aBuffer) {
    qsizetype length = 0;
    while (length < VOX_MACRO_BUFFER_UNITS && aBuffer[length] != 0)
        ++length;
    return QString::fromUtf16(aBuffer, length);
}

// The library's bytes in a sealed memory file, so that what is checked is what is loaded; -1 on failure.
int SealedCopy(const QString& aPath) {
    const QByteArray path = QFile::encodeName(aPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMacroDownloadMaxBytes) {
        ::close(fd);
        return -1;
    }
    const int copy = ::memfd_create("vox-macro", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy < 0) {
        ::close(fd);
        return -1;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 || ::write(copy, buffer, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok || ::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(copy);
        return -1;
    }
    return copy;
}

template <typename T>
T Export(void* aHandle, const char* aName) {
    return reinterpret_cast<T>(::dlsym(aHandle, aName));
}

} // namespace

bool IsValidMacroFileName(const QString& aFileName) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]*\\.csd")));
    return pattern.match(aFileName).hasMatch();
}

bool DownloadMacroFile(const QString& aUrl, const QString& aFileName, const QString& aExtraCaFile) {
    const TCurlLibrary* lib = CurlLibrary();
    if (!lib)
        return false;
    if (!aUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    QSaveFile file(aFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    CURL* curl = lib->mEasyInit();
    if (!curl)
        return false;
    TDownload download;
    download.mFile = &file;
    const QByteArray url = aUrl.toUtf8();
    const QByteArray caFile = QFile::encodeName(aExtraCaFile);
    curl_slist* headers = lib->mSlistAppend(nullptr, "Cache-Control: no-cache");
    headers = lib->mSlistAppend(headers, "Pragma: no-cache");
    lib->mEasySetopt(curl, CURLOPT_URL, url.constData());
    lib->mEasySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    lib->mEasySetopt(curl, CURLOPT_HTTPHEADER, headers);
    lib->mEasySetopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    lib->mEasySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->mEasySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib->mEasySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->mEasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->mEasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    // A stalled transfer ends after 30 s without progress; a slow but steady one may take its time.
    lib->mEasySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->mEasySetopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    lib->mEasySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMacroDownloadMaxBytes));
    lib->mEasySetopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    lib->mEasySetopt(curl, CURLOPT_WRITEDATA, &download);
    if (!aExtraCaFile.isEmpty()) {
        lib->mEasySetopt(curl, CURLOPT_SSL_CTX_FUNCTION, AddExtraCas);
        lib->mEasySetopt(curl, CURLOPT_SSL_CTX_DATA, &caFile);
    }
    const CURLcode result = lib->mEasyPerform(curl);
    long status = 0;
    lib->mEasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib->mSlistFreeAll(headers);
    lib->mEasyCleanup(curl);
    if (result != CURLE_OK || status < 200 || status > 299 || download.mTooLarge) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

TMacroLibraryResult RunMacroLibrary(const QString& aPath, const QString& aCallFields,
                                    const QString& aRecognitionFields, const QString& aParameters,
                                    uint16_t aLanguageId, QObject* aLogContext,
                                    const std::function<void(const QString&)>& aLog) {
    TMacroLibraryResult result;
    const int copy = SealedCopy(aPath);
    if (copy < 0)
        return result;
    // The library's own start-up code runs at load: only bytes that passed the check get that far.
    if (!VerifyFileSignedBy(copy, aPath + QStringLiteral(".p7s"), AcceptedSignerNames())) {
        ::close(copy);
        return result;
    }
    // The loader knows a library by its path: one that stayed loaded under the same descriptor number
    // (a library with unique C++ symbols cannot be unloaded) would be handed back in place of this one.
    int descriptor = copy;
    QByteArray loadPath = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor);
    while (void* loaded = ::dlopen(loadPath.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        ::dlclose(loaded);
        const int higher = ::fcntl(copy, F_DUPFD_CLOEXEC, descriptor + 1);
        if (descriptor != copy)
            ::close(descriptor);
        if (higher < 0) {
            ::close(copy);
            return result;
        }
        descriptor = higher;
        loadPath = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor);
    }
    void* handle = ::dlopen(loadPath.constData(), RTLD_NOW | RTLD_LOCAL);
    if (descriptor != copy)
        ::close(descriptor);
    ::close(copy);
    if (!handle)
        return result;
    result.mOutcome = TMacroLibraryResult::eRan;
    const auto executePopup = Export<TVoxMacroExecutePopup>(handle, "ExecutePopup");
    const auto registerLogCallback = Export<TVoxMacroRegisterLogCallback>(handle, "RegisterLogCallback");
    const auto getLogString = Export<TVoxMacroGetLogString>(handle, "GetLogString");
    const auto getErrorString = Export<TVoxMacroGetErrorString>(handle, "GetErrorString");

    TRunningMacro running;
    running.mGetLogString = getLogString;
    running.mLog = aLog;
    running.mThread = QThread::currentThread();
    running.mLogContext = aLogContext;
    gRunning.store(&running);
    // A C++ exception thrown through the C interface is undefined behaviour in principle; g++ unwinds it
    // and the run counts as failed. A library that crashes takes the program with it: it runs in-process.
    try {
        if (!executePopup) {
            result.mSucceeded = true;
        } else {
            if (registerLogCallback && getLogString)
                registerLogCallback(DllLogCallback);
            const std::u16string call = aCallFields.toStdU16String();
            const std::u16string recognition = aRecognitionFields.toStdU16String();
            const std::u16string parameters = aParameters.toStdU16String();
            result.mSucceeded = executePopup(call.c_str(), recognition.c_str(), parameters.c_str()) != 0;
            if (!result.mSucceeded && getErrorString) {
                try {
                    std::u16string buffer(VOX_MACRO_BUFFER_UNITS, u'\0');
                    getErrorString(buffer.data(), VOX_MACRO_BUFFER_UNITS, aLanguageId);
                    result.mErrorText = BufferText(buffer.data());
                } catch (...) {
                    result.mErrorText.clear();
                }
            }
        }
    } catch (...) {
        result.mSucceeded = false;
    }
    gRunning.store(nullptr);
    ::dlclose(handle);
    return result;
}

void DllLogCallback() {
    TRunningMacro* running = gRunning.load();
    if (!running || !running->mGetLogString)
        return;
    QString text;
    try {
        std::u16string buffer(VOX_MACRO_BUFFER_UNITS, u'\0');
        running->mGetLogString(buffer.data(), VOX_MACRO_BUFFER_UNITS);
        text = BufferText(buffer.data());
    } catch (...) {
        text.clear();
    }
    if (text.isEmpty() || !running->mLog)
        return;
    if (QThread::currentThread() == running->mThread) {
        running->mLog(text);
        return;
    }
    // From a thread of the library's own: the run's thread is busy inside the library, so the line goes
    // there queued (waiting for it would never end).
    if (QObject* context = running->mLogContext.data())
        QMetaObject::invokeMethod(
            context, [log = running->mLog, text] { log(text); }, Qt::QueuedConnection);
}
