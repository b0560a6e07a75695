#include "https/Unit_CodeSignature.h"

#include <QByteArray>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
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

// Reads every byte of aFd from offset 0 without moving its file position.
bool ReadDescriptor(int aFd, QByteArray& aData, QString& aError) {
    struct stat st {};
    if (fstat(aFd, &st) != 0) {
        aError = QStringLiteral("Cannot read file: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        aError = QStringLiteral("Not a regular file");
        return false;
    }
    aData.clear();
    aData.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = pread(aFd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            aError = QStringLiteral("Cannot read file: ") + QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        if (n == 0)
            return true;
        aData.append(buffer, n);
        offset += n;
    }
}

std::unique_ptr<X509_STORE, TStoreFree> LoadTrustedCas(const QString& aCaFile, QString& aError) {
    QFile file(aCaFile);
    if (!file.open(QIODevice::ReadOnly)) {
        aError = QStringLiteral("Cannot read signing CA file ") + aCaFile;
        return nullptr;
    }
    const QByteArray pem = file.read(cMaxSignatureSize);
    std::unique_ptr<BIO, TBioFree> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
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

TCodeSignatureCheck CheckBytes(const QByteArray& aContent, const QString& aSignatureFile) {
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

    const QString caFile = CodeSigningCaFile();
    auto store = LoadTrustedCas(caFile, result.mError);
    if (!store)
        return result;

    std::unique_ptr<BIO, TBioFree> content(
        BIO_new_mem_buf(aContent.constData(), static_cast<int>(aContent.size())));
    if (aContent.size() > INT32_MAX || !content) {
        result.mError = QStringLiteral("File too large");
        return result;
    }
    if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY | CMS_DETACHED) != 1) {
        result.mError = QStringLiteral("Signature does not verify: ") + OpenSslErrors();
        return result;
    }

    std::unique_ptr<STACK_OF(X509), TX509StackFree> signers(CMS_get0_signers(cms.get()));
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
    std::lock_guard lock(gSettingsMutex);
    gCaFile = aCaFile;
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
        QByteArray content;
        if (!ReadDescriptor(aFd, content, result.mError))
            return result;
        return CheckBytes(content, aSignatureFile);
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
