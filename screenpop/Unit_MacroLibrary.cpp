#include "Unit_MacroLibrary.h"

#include "vox_macro_abi.h"

#include "https/Unit_CodeSignature.h"
#include "https/Unit_HttpsWithCertCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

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

bool DownloadMacroFile(const QString& aUrl, const QString& aFileName, qint64 aTimeoutMs,
                       const TMacroDownloadLimits& aLimits) {
    const THttpsWithCertCheckResponse answer = THttpsWithCertCheck::DownloadFile(
        aUrl, aFileName, static_cast<int32_t>(std::clamp<qint64>(aTimeoutMs, 1, INT32_MAX)),
        static_cast<int32_t>(std::clamp<qint64>(aLimits.mIdleMs, 1, INT32_MAX)));
    if (answer.ResponseStatus != eHttpsWithCertCheckResponseStatusSuccess)
        return false;
    if (QFileInfo(aFileName).size() > aLimits.mMaxBytes) {
        QFile::remove(aFileName);
        return false;
    }
    return true;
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
        result.mOutcome = TMacroLibraryResult::eRefused;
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
