#include "https/Unit_CodeSignature.h"

#include <QByteArray>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A signature is a few kilobytes; anything far larger is not one of ours.
constexpr qint64 cMaxSignatureSize = 1024 * 1024;

std::mutex gSettingsMutex;
QString gCaFile;
QStringList gAcceptedNames = DefaultAcceptedSignerNames();

struct TBioFree {
    void operator()(BIO* a) const { BIO_free(a); }
};
struct TCmsFree {
    void operator()(CMS_ContentInfo* a) const { CMS_ContentInfo_free(a); }
};
struct TStoreFree {
    void operator()(X509_STORE* a) const { X509_STORE_free(a); }
};
struct TX509StackFree {
    void operator()(STACK_OF(X509) * a) const { sk_X509_free(a); }
};

QString OpenSslErrors() {
    QString text;
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.isEmpty())
            text += QLatin1String("; ");
        text += QString::fromLatin1(buffer);
    }
    return text;
}

// The bytes of a descriptor as a source for the verification's digest: read with pread from offset 0
// (the descriptor's own file position is left alone) into one buffer of fixed size, from which the
// verification takes its small blocks. However large the file, no more of it than that buffer is held
// in memory, and what is digested is exactly what this descriptor reads.
class TDescriptorSource {
public:
    explicit TDescriptorSource(int aFd)
        : mFd(aFd)
        , mBuffer(new char[cBufferSize]) {}

    // A BIO that reads from this source (the caller frees it, before the source).
    BIO* newBio() {
        BIO_METHOD* method = Method();
        BIO* bio = method ? BIO_new(method) : nullptr;
        if (bio) {
            BIO_set_data(bio, this);
            BIO_set_init(bio, 1);
        }
        return bio;
    }

    // Set when a read failed (errno), or when the file grew during the check past the largest file a
    // check takes (2 GiB).
    int mReadError = 0;
    bool mTooLarge = false;

private:
    static constexpr qsizetype cBufferSize = 256 * 1024;

    static BIO_METHOD* Method() {
        static BIO_METHOD* const sMethod = [] {
            BIO_METHOD* method =
                BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "descriptor source");
            if (method) {
                // The int form: a failed read must reach the verification as -1, not as the end.
                BIO_meth_set_read(method, [](BIO* aBio, char* aOut, int aSize) {
                    return static_cast<TDescriptorSource*>(BIO_get_data(aBio))->read(aOut, aSize);
                });
                BIO_meth_set_ctrl(method, [](BIO* aBio, int aCommand, long, void*) -> long {
                    if (aCommand == BIO_CTRL_FLUSH)
                        return 1;
                    if (aCommand == BIO_CTRL_EOF)
                        return static_cast<TDescriptorSource*>(BIO_get_data(aBio))->mEnd ? 1 : 0;
                    return 0;
                });
            }
            return method;
        }();
        return sMethod;
    }

    int read(char* aOut, int aSize) {
        if (mReadError || mTooLarge)
            return -1;
        if (mStart == mFilled && !mEnd && !fill())
            return -1;
        const int n = static_cast<int>(std::min<qsizetype>(aSize, mFilled - mStart));
        std::memcpy(aOut, mBuffer.get() + mStart, static_cast<size_t>(n));
        mStart += n;
        return n;
    }

    bool fill() {
        for (;;) {
            const ssize_t n = pread(mFd, mBuffer.get(), cBufferSize, mOffset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                mReadError = errno;
                return false;
            }
            if (n == 0)
                mEnd = true;
            mOffset += n;
            if (mOffset > INT32_MAX) {
                mTooLarge = true;
                return false;
            }
            mStart = 0;
            mFilled = n;
            return true;
        }
    }

    const int mFd;
    std::unique_ptr<char[]> mBuffer;
    off_t mOffset = 0;
    qsizetype mStart = 0;
    qsizetype mFilled = 0;
    bool mEnd = false;
};

std::unique_ptr<X509_STORE, TStoreFree> ParseTrustedCas(const QByteArray& aPem, const QString& aCaFile,
                                                        QString& aError) {
    std::unique_ptr<BIO, TBioFree> bio(BIO_new_mem_buf(aPem.constData(), static_cast<int>(aPem.size())));
    std::unique_ptr<X509_STORE, TStoreFree> store(X509_STORE_new());
    if (!bio || !store) {
        aError = QStringLiteral("Out of memory");
        return nullptr;
    }
    int count = 0;
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store.get(), cert);
        X509_free(cert);
        ++count;
    }
    ERR_clear_error(); // the end of the PEM data reads as an error
    if (count == 0) {
        aError = QStringLiteral("No certificate in signing CA file ") + aCaFile;
        return nullptr;
    }
    // CMS verification would otherwise apply the S/MIME purpose, which a code-signing certificate does
    // not carry; the code-signing usage is checked on the signer below instead.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    return store;
}

// The trusted signing CAs of the last CA file read, shared by the checks of every thread (verification
// only reads a store). The file is read again for every check and its store reused only while the
// setting names the same file and the file holds the same bytes, so a CA file that is changed,
// removed or broken counts from the next check on, as when every check parsed it; what is saved is
// parsing the certificates again. A change of the setting drops it.
class TTrustedCaCache {
public:
    // A reference to the store for aCaFile (the caller's to free); null with aError set when the file
    // cannot be read or holds no certificate. aGeneration names the store: it changes whenever the
    // store does.
    std::unique_ptr<X509_STORE, TStoreFree> acquire(const QString& aCaFile, QString& aError,
                                                    quint64& aGeneration) {
        QFile file(aCaFile);
        if (!file.open(QIODevice::ReadOnly)) {
            aError = QStringLiteral("Cannot read signing CA file ") + aCaFile;
            return nullptr;
        }
        const QByteArray pem = file.read(cMaxSignatureSize);
        std::lock_guard lock(mMutex);
        if (!mStore || mCaFile != aCaFile || mPem != pem) {
            mStore = ParseTrustedCas(pem, aCaFile, aError);
            if (!mStore)
                return nullptr;
            mCaFile = aCaFile;
            mPem = pem;
            ++mGeneration;
        }
        aGeneration = mGeneration;
        if (X509_STORE_up_ref(mStore.get()) != 1) {
            aError = QStringLiteral("Out of memory");
            return nullptr;
        }
        return std::unique_ptr<X509_STORE, TStoreFree>(mStore.get());
    }

    void drop() {
        std::lock_guard lock(mMutex);
        mStore.reset();
        mCaFile.clear();
        mPem.clear();
        ++mGeneration;
    }

private:
    std::mutex mMutex;
    std::unique_ptr<X509_STORE, TStoreFree> mStore;
    QString mCaFile;
    QByteArray mPem;
    quint64 mGeneration = 0;
};

// Never destroyed: a store freed after OpenSSL's own clean-up at exit would touch freed state.
TTrustedCaCache& TrustedCas() {
    static TTrustedCaCache* const sCache = new TTrustedCaCache;
    return *sCache;
}

std::atomic<quint64> gDigests = 0;

// The verdicts of the last files whose bytes were digested. A peer's program is checked at every
// connection, and the local service sends its messages in bursts (progress, a preview in parts), each on
// a connection of its own; digesting its whole program file each time kept the socket's one thread
// busy for seconds. A verdict holds for the file that was checked as long as what fstat says of it is
// unchanged (device, inode, size, change time: any write to the file changes its change time) and it is
// checked against the same signature bytes and the same trusted CAs.
class TVerdictCache {
public:
    struct TKey {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        timespec ChangeTime{};
        QByteArray Signature;
        quint64 CaGeneration = 0;

        bool operator==(const TKey& aOther) const {
            return Device == aOther.Device && Inode == aOther.Inode && Size == aOther.Size &&
                   ChangeTime.tv_sec == aOther.ChangeTime.tv_sec &&
                   ChangeTime.tv_nsec == aOther.ChangeTime.tv_nsec && CaGeneration == aOther.CaGeneration &&
                   Signature == aOther.Signature;
        }
    };

    bool find(const TKey& aKey, TCodeSignatureCheck& aVerdict) {
        std::lock_guard lock(mMutex);
        for (const auto& [key, verdict] : mEntries) {
            if (key == aKey) {
                aVerdict = verdict;
                return true;
            }
        }
        return false;
    }

    void keep(const TKey& aKey, const TCodeSignatureCheck& aVerdict) {
        std::lock_guard lock(mMutex);
        if (mEntries.size() >= cEntries)
            mEntries.pop_front();
        mEntries.emplace_back(aKey, aVerdict);
    }

private:
    // A program talks to a handful of peers and loads a few signed libraries.
    static constexpr size_t cEntries = 16;
    std::mutex mMutex;
    std::deque<std::pair<TKey, TCodeSignatureCheck>> mEntries;
};

// Never destroyed, as the store cache.
TVerdictCache& Verdicts() {
    static TVerdictCache* const sCache = new TVerdictCache;
    return *sCache;
}

bool Earlier(const timespec& aFirst, const timespec& aSecond) {
    return aFirst.tv_sec < aSecond.tv_sec ||
           (aFirst.tv_sec == aSecond.tv_sec && aFirst.tv_nsec < aSecond.tv_nsec);
}

QString CommonName(X509* aCert) {
    X509_NAME* subject = X509_get_subject_name(aCert);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return QString();
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return QString();
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

// Digests what aFd reads, a regular file of aSize bytes, and verifies the signature aCms over it
// against aStore. aDecided: the verdict is the file's bytes' own (no read failed, the file was not too
// large), so it may be kept.
TCodeSignatureCheck VerifyContent(int aFd, off_t aSize, CMS_ContentInfo* aCms, X509_STORE* aStore,
                                  bool& aDecided) {
    TCodeSignatureCheck result;
    aDecided = false;
    ++gDigests;
    TDescriptorSource source(aFd);
    std::unique_ptr<BIO, TBioFree> content(aSize > INT32_MAX ? nullptr : source.newBio());
    if (!content) {
        result.mError = QStringLiteral("File too large");
        return result;
    }
    const bool verified =
        CMS_verify(aCms, nullptr, aStore, content.get(), nullptr, CMS_BINARY | CMS_DETACHED) == 1;
    if (source.mReadError) {
        ERR_clear_error();
        result.mError =
            QStringLiteral("Cannot read file: ") + QString::fromLocal8Bit(strerror(source.mReadError));
        return result;
    }
    if (source.mTooLarge) {
        ERR_clear_error();
        result.mError = QStringLiteral("File too large");
        return result;
    }
    aDecided = true;
    if (!verified) {
        result.mError = QStringLiteral("Signature does not verify: ") + OpenSslErrors();
        return result;
    }

    std::unique_ptr<STACK_OF(X509), TX509StackFree> signers(CMS_get0_signers(aCms));
    if (!signers || sk_X509_num(signers.get()) != 1) {
        result.mError = QStringLiteral("The signature must have exactly one signer");
        return result;
    }
    X509* signer = sk_X509_value(signers.get(), 0);
    const uint32_t extensionFlags = X509_get_extension_flags(signer);
    if (!(extensionFlags & EXFLAG_XKUSAGE) || !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN)) {
        result.mError = QStringLiteral("The signer certificate is not meant for code signing");
        return result;
    }
    result.mSignerName = CommonName(signer);
    if (result.mSignerName.isEmpty()) {
        result.mError = QStringLiteral("The signer certificate has no common name");
        return result;
    }
    result.mValid = true;
    return result;
}

// Checks what aFd reads, a regular file that fstat described as aStat, against the detached signature
// aSignatureFile. aKeepable: a verdict for the file may be kept and reused (see
// CheckDescriptorSignature).
TCodeSignatureCheck CheckDescriptor(int aFd, const struct stat& aStat, bool aKeepable,
                                    const QString& aSignatureFile) {
    TCodeSignatureCheck result;
    ERR_clear_error();

    QFile signatureFile(aSignatureFile);
    if (!signatureFile.open(QIODevice::ReadOnly)) {
        result.mError = QStringLiteral("No signature file ") + aSignatureFile;
        return result;
    }
    const QByteArray der = signatureFile.read(cMaxSignatureSize + 1);
    if (der.isEmpty() || der.size() > cMaxSignatureSize) {
        result.mError = QStringLiteral("Invalid signature file ") + aSignatureFile;
        return result;
    }

    std::unique_ptr<BIO, TBioFree> derBio(BIO_new_mem_buf(der.constData(), static_cast<int>(der.size())));
    std::unique_ptr<CMS_ContentInfo, TCmsFree> cms(d2i_CMS_bio(derBio.get(), nullptr));
    if (!cms) {
        result.mError = QStringLiteral("Invalid signature file ") + aSignatureFile;
        ERR_clear_error();
        return result;
    }
    STACK_OF(CMS_SignerInfo)* signerInfos = CMS_get0_SignerInfos(cms.get());
    if (!signerInfos || sk_CMS_SignerInfo_num(signerInfos) != 1) {
        result.mError = QStringLiteral("The signature must have exactly one signer");
        return result;
    }

    TVerdictCache::TKey key{aStat.st_dev, aStat.st_ino, aStat.st_size, aStat.st_ctim, der, 0};
    auto store = TrustedCas().acquire(CodeSigningCaFile(), result.mError, key.CaGeneration);
    if (!store)
        return result;
    if (aKeepable && Verdicts().find(key, result))
        return result;
    bool decided = false;
    result = VerifyContent(aFd, aStat.st_size, cms.get(), store.get(), decided);
    if (aKeepable && decided)
        Verdicts().keep(key, result);
    return result;
}

bool NameAccepted(const QString& aName, const QStringList& aAcceptedNames) {
    return !aName.isEmpty() && aAcceptedNames.contains(aName, Qt::CaseSensitive);
}

} // namespace

QString ExecutableFolderPath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return QString();
    const QString path = QString::fromLocal8Bit(buffer, n);
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DefaultCodeSigningCaFile() {
    return ExecutableFolderPath() + QStringLiteral("codesigning-ca.pem");
}

QString CodeSigningCaFile() {
    std::lock_guard lock(gSettingsMutex);
    return gCaFile.isEmpty() ? DefaultCodeSigningCaFile() : gCaFile;
}

void SetCodeSigningCaFile(const QString& aCaFile) {
    {
        std::lock_guard lock(gSettingsMutex);
        gCaFile = aCaFile;
    }
    TrustedCas().drop();
}

QStringList DefaultAcceptedSignerNames() {
    return {QStringLiteral("Voxidra Development Code Signing"),
            QStringLiteral("Voxidra Development Service Signing")};
}

QStringList AcceptedSignerNames() {
    std::lock_guard lock(gSettingsMutex);
    return gAcceptedNames;
}

void SetAcceptedSignerNames(const QStringList& aNames) {
    std::lock_guard lock(gSettingsMutex);
    gAcceptedNames = aNames;
}

TCodeSignatureCheck CheckDescriptorSignature(int aFd, const QString& aSignatureFile) {
    TCodeSignatureCheck result;
    try {
        // The clock that stamps a file's changes, read before fstat: a change after this moment gets a
        // later change time. A verdict is kept only for a file last changed before it, so a change in
        // the same tick of that clock as the change fstat saw cannot leave the file's key as it was.
        timespec before{};
        const bool clock = clock_gettime(CLOCK_REALTIME_COARSE, &before) == 0;
        struct stat st {};
        if (fstat(aFd, &st) != 0) {
            result.mError = QStringLiteral("Cannot read file: ") + QString::fromLocal8Bit(strerror(errno));
            return result;
        }
        if (!S_ISREG(st.st_mode)) {
            result.mError = QStringLiteral("Not a regular file");
            return result;
        }
        return CheckDescriptor(aFd, st, clock && Earlier(st.st_ctim, before), aSignatureFile);
    } catch (const std::exception& e) {
        result = TCodeSignatureCheck();
        result.mError = QString::fromLocal8Bit(e.what());
    } catch (...) {
        result = TCodeSignatureCheck();
        result.mError = QStringLiteral("Unknown error");
    }
    return result;
}

TCodeSignatureCheck CheckFileSignature(const QString& aFileName) {
    TCodeSignatureCheck result;
    const int fd = open(QFile::encodeName(aFileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.mError = QStringLiteral("Cannot open ") + aFileName;
        return result;
    }
    result = CheckDescriptorSignature(fd, aFileName + QStringLiteral(".p7s"));
    close(fd);
    return result;
}

bool VerifyFileSignature(const QString& aFileName) {
    return CheckFileSignature(aFileName).mValid;
}

QString GetFileSignerName(const QString& aFileName) {
    const TCodeSignatureCheck check = CheckFileSignature(aFileName);
    return check.mValid ? check.mSignerName : QString();
}

bool IsFileSignedByAccepted(const QString& aFileName, const QStringList& aAcceptedNames) {
    const TCodeSignatureCheck check = CheckFileSignature(aFileName);
    return check.mValid && NameAccepted(check.mSignerName, aAcceptedNames);
}

quint64 SignatureDigestCount() {
    return gDigests.load();
}

bool VerifyFileSignedBy(int aFd, const QString& aSignatureFile, const QStringList& aAcceptedNames) {
    const TCodeSignatureCheck check = CheckDescriptorSignature(aFd, aSignatureFile);
    return check.mValid && NameAccepted(check.mSignerName, aAcceptedNames);
}

int OpenProcessExecutableChecked(pid_t aPid, const QStringList& aAcceptedNames, TCodeSignatureCheck* aCheck,
                                 QString* aExecutablePath) {
    TCodeSignatureCheck local;
    TCodeSignatureCheck& check = aCheck ? *aCheck : local;
    check = TCodeSignatureCheck();
    const QByteArray exeLink = "/proc/" + QByteArray::number(static_cast<qint64>(aPid)) + "/exe";
    const int fd = open(exeLink.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        check.mError = QStringLiteral("Cannot open the executable of process ") + QString::number(aPid);
        return -1;
    }
    // The path of what was opened, not of whatever the process id names by now.
    char buffer[4096];
    const QByteArray fdLink = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = readlink(fdLink.constData(), buffer, sizeof buffer - 1);
    if (n <= 0) {
        check.mError = QStringLiteral("Cannot find the executable of process ") + QString::number(aPid);
        close(fd);
        return -1;
    }
    const QString path = QString::fromLocal8Bit(buffer, n);
    check = CheckDescriptorSignature(fd, path + QStringLiteral(".p7s"));
    if (check.mValid && !NameAccepted(check.mSignerName, aAcceptedNames)) {
        check.mValid = false;
        check.mError = QStringLiteral("Signer not accepted: ") + check.mSignerName;
    }
    if (!check.mValid) {
        close(fd);
        return -1;
    }
    if (aExecutablePath)
        *aExecutablePath = path;
    return fd;
}

bool IsProcessExecutableSignedBy(pid_t aPid, const QStringList& aAcceptedNames) {
    const int fd = OpenProcessExecutableChecked(aPid, aAcceptedNames, nullptr);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
