/*
 * Encrypts and decrypts secrets under a per-user 32-byte master key kept in a private file.
 * GetMasterKey loads that key, and on the first protection creates it. DeriveKey turns it, the
 * caller's entropy and the product name into an AES-256-GCM key with HKDF. Protect and Unprotect
 * build and check a blob of version byte, nonce, ciphertext and tag, which travels as line-wrapped
 * Base64. Texts go in as UTF-16LE code units, and the mutex-guarded product name feeds both the
 * key path and the derivation.
 */
#include "winutil/Unit_DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "threads/Unit_BackgroundWork.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sizes in bytes of the master and derived keys, the GCM nonce and the tag. A blob is 1 + 12 +
// plaintext + 16 bytes, so a 10-byte plaintext gives 39.
constexpr int kMasterKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr unsigned char kBlobVersion = 0x01;
constexpr int kLineLength = 76;

// Shared with the local service, which reads the password and the pipe key with it.
constexpr unsigned char kFixedEntropy[8] = {0x5A, 0x4F, 0x4C, 0x54, 0x20, 0x15, 0x10, 0x29};

// Guards gProduct, which any thread that protects, unprotects or asks for the key path reads.
std::mutex gProductMutex;
QString gProduct = QStringLiteral("Tavrin");

struct TCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* aCtx) const { EVP_CIPHER_CTX_free(aCtx); }
};
struct TKdfCtxFree {
    void operator()(EVP_KDF_CTX* aCtx) const { EVP_KDF_CTX_free(aCtx); }
};

// Owns one descriptor and closes it on scope exit; -1 means none. It cannot be copied, so no
// descriptor is closed twice.
class TFd {
public:
    explicit TFd(int aFd = -1)
        : mFd(aFd) {}
    ~TFd() {
        if (mFd >= 0)
            ::close(mFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

// Loops because read may return fewer bytes than asked. It retries on EINTR, and an error or end
// of file before aSize bytes counts as failure.
bool ReadExact(int aFd, unsigned char* aBuffer, size_t aSize) {
    size_t done = 0;
    while (done < aSize) {
        const ssize_t n = ::read(aFd, aBuffer + done, aSize - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteExact(int aFd, const unsigned char* aBuffer, size_t aSize) {
    size_t done = 0;
    while (done < aSize) {
        const ssize_t n = ::write(aFd, aBuffer + done, aSize - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The key file is trusted only when nobody else can have read or planted it.
bool LoadMasterKey(const QByteArray& aPath, QByteArray& aKey) {
    // O_NOFOLLOW makes the open fail on a symbolic link, so the key is never read through a link.
    TFd fd(::open(aPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    // The checks run on the open descriptor, not the path. The file must be regular, owned by the
    // effective user, have no group or other permission bits, and be exactly 32 bytes long.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0 || st.st_size != kMasterKeySize)
        return false;
    aKey.resize(kMasterKeySize);
    return ReadExact(fd.get(), reinterpret_cast<unsigned char*>(aKey.data()), kMasterKeySize);
}

bool EnsurePrivateFolder(const QString& aFolder) {
    const QByteArray folder = QFile::encodeName(aFolder);
    const QFileInfo info(aFolder);
    // mkpath makes the parents with default modes, while the folder itself gets 0700. EEXIST is
    // accepted when another process made the folder in between.
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    // lstat makes a symbolic link in place of the folder fail the directory test.
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // The brand's data folder may have been made by another part with the default mode; it is ours, so
    // it is made private rather than refused.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.constData(), st.st_mode & 0700) != 0)
        return false;
    return true;
}

// A new key is written to a private temporary name and linked into place, so a concurrent reader sees
// either no key file or a whole one, and two creators agree on the first.
bool CreateMasterKey(const QString& aPath, QByteArray& aKey) {
    const QString folder = QFileInfo(aPath).absolutePath();
    if (!EnsurePrivateFolder(folder))
        return false;
    QByteArray key(kMasterKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kMasterKeySize) != 1)
        return false;
    // The random suffix, 16 hex characters, gives each creator its own temporary name. O_EXCL
    // refuses a name that already exists.
    unsigned char suffix[8];
    if (RAND_bytes(suffix, sizeof suffix) != 1)
        return false;
    const QByteArray temp =
        QFile::encodeName(folder + QStringLiteral("/.protect.key.") +
                          QString::fromLatin1(QByteArray(reinterpret_cast<char*>(suffix), 8).toHex()));
    const QByteArray path = QFile::encodeName(aPath);
    {
        TFd fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            return false;
        // fsync puts the key on disk before it gets its real name. On any failure the temporary
        // file is removed.
        if (!WriteExact(fd.get(), reinterpret_cast<const unsigned char*>(key.constData()), kMasterKeySize) ||
            ::fsync(fd.get()) != 0) {
            ::unlink(temp.constData());
            return false;
        }
    }
    // errno is saved before unlink can overwrite it. The temporary name goes either way, leaving
    // only the linked file.
    const int linked = ::link(temp.constData(), path.constData());
    const int linkError = errno;
    ::unlink(temp.constData());
    if (linked != 0)
        return linkError == EEXIST && LoadMasterKey(path, aKey);
    aKey = key;
    return true;
}

bool GetMasterKey(bool aCreate, QByteArray& aKey) {
    const QString path = DataProtectionKeyFilePath();
    const QByteArray encoded = QFile::encodeName(path);
    if (LoadMasterKey(encoded, aKey))
        return true;
    struct stat st {};
    // Unprotect passes false, so only Protect ever makes a key. An lstat failure other than ENOENT
    // also stops creation.
    if (!aCreate || ::lstat(encoded.constData(), &st) == 0 || errno != ENOENT)
        return false; // a key file we refuse is never replaced silently
    return CreateMasterKey(path, aKey);
}

bool DeriveKey(const QByteArray& aMasterKey, const QByteArray& aEntropy, unsigned char* aOut) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf)
        return false;
    std::unique_ptr<EVP_KDF_CTX, TKdfCtxFree> ctx(EVP_KDF_CTX_new(kdf));
    EVP_KDF_free(kdf);
    if (!ctx)
        return false;
    // Binds the derived key to the product name, so a blob made under one product name fails to
    // unprotect under another.
    const QByteArray info = (DataProtectionProduct() + QStringLiteral(" protect v1")).toUtf8();
    char digest[] = "SHA256";
    OSSL_PARAM params[5];
    OSSL_PARAM* p = params;
    *p++ = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(aMasterKey.constData()),
                                             static_cast<size_t>(aMasterKey.size()));
    // With empty entropy no salt parameter is passed at all.
    if (!aEntropy.isEmpty())
        *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(aEntropy.constData()),
                                                 static_cast<size_t>(aEntropy.size()));
    *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.constData()),
                                             static_cast<size_t>(info.size()));
    *p = OSSL_PARAM_construct_end();
    return EVP_KDF_derive(ctx.get(), aOut, kMasterKeySize, params) == 1;
}

// Each QChar becomes two bytes, low byte first, and aTerminator adds two zero bytes. For example,
// "Ab" gives 41 00 62 00 00 00.
QByteArray PlainBytes(const QString& aText, bool aTerminator) {
    QByteArray bytes;
    bytes.reserve((aText.size() + 1) * 2);
    for (QChar c : aText) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    if (aTerminator)
        bytes.append(2, '\0');
    return bytes;
}

QString TextOfPlainBytes(const QByteArray& aBytes) {
    QString text;
    // Reads byte pairs low byte first and stops at the first zero unit, so terminated and
    // unterminated plaintexts give the same text. An odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < aBytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(aBytes[i]) |
                                                    (static_cast<unsigned char>(aBytes[i + 1]) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

QString Protect(const QByteArray& aPlain, const QByteArray& aEntropy) {
    QByteArray master;
    if (!GetMasterKey(true, master))
        return QString();
    unsigned char key[kMasterKeySize];
    if (!DeriveKey(master, aEntropy, key))
        return QString();
    // GCM adds no padding, so the ciphertext is exactly as long as the plaintext.
    QByteArray blob(1 + kNonceSize + aPlain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    out[0] = kBlobVersion;
    // Each blob gets a fresh random nonce, because the derived key is the same for the same
    // entropy and product.
    if (RAND_bytes(out + 1, kNonceSize) != 1)
        return QString();
    std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, out + 1) != 1)
        return QString();
    // The update is skipped for an empty plaintext. The blob is then only version, nonce and tag:
    // 29 bytes.
    if (!aPlain.isEmpty() && EVP_EncryptUpdate(ctx.get(), out + 1 + kNonceSize, &length,
                                               reinterpret_cast<const unsigned char*>(aPlain.constData()),
                                               static_cast<int>(aPlain.size())) != 1)
        return QString();
    int tail = 0;
    // The tag is written right after the ciphertext, at offset 13 + plaintext size.
    if (EVP_EncryptFinal_ex(ctx.get(), out + 1 + kNonceSize + length, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                            out + 1 + kNonceSize + aPlain.size()) != 1)
        return QString();
    return ProtectedBlobToText(blob);
}

bool Unprotect(const QString& aText, const QByteArray& aEntropy, QByteArray& aPlain) {
    QByteArray blob;
    // The shortest valid blob is 29 bytes, and the version byte is checked before any key is
    // loaded.
    if (!ProtectedTextToBlob(aText, blob) || blob.size() < 1 + kNonceSize + kTagSize ||
        static_cast<unsigned char>(blob[0]) != kBlobVersion)
        return false;
    QByteArray master;
    // false means unprotecting never creates a master key, so without one it fails.
    if (!GetMasterKey(false, master))
        return false;
    unsigned char key[kMasterKeySize];
    if (!DeriveKey(master, aEntropy, key))
        return false;
    const auto* in = reinterpret_cast<const unsigned char*>(blob.constData());
    const int cipherSize = static_cast<int>(blob.size()) - 1 - kNonceSize - kTagSize;
    std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, in + 1) != 1)
        return false;
    aPlain.resize(cipherSize);
    int length = 0;
    if (cipherSize > 0 && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(aPlain.data()),
                                            &length, in + 1 + kNonceSize, cipherSize) != 1)
        return false;
    // The expected tag must be set before the final call, which is where GCM checks it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                            const_cast<unsigned char*>(in + 1 + kNonceSize + cipherSize)) != 1)
        return false;
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(aPlain.data()) + length, &tail) !=
        1) {
        // A tag mismatch means a wrong key, wrong entropy or a changed byte, and the decrypted
        // bytes are cleared rather than returned.
        aPlain.clear();
        return false;
    }
    return true;
}

} // namespace

// Changing the product moves the key file and changes every derived key, so blobs made before no
// longer unprotect.
void SetDataProtectionProduct(const QString& aProduct) {
    std::lock_guard lock(gProductMutex);
    gProduct = aProduct;
}

QString DataProtectionProduct() {
    std::lock_guard lock(gProductMutex);
    return gProduct;
}

QString DataProtectionKeyFilePath() {
    // An empty or relative XDG_DATA_HOME is ignored, as the XDG base directory specification
    // requires.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QLatin1Char('/') + DataProtectionProduct() + QStringLiteral("/protect.key");
}

QByteArray FixedProtectionEntropy() {
    return QByteArray(reinterpret_cast<const char*>(kFixedEntropy), sizeof kFixedEntropy);
}

QString ProtectedBlobToText(const QByteArray& aBlob) {
    const QByteArray base64 = aBlob.toBase64();
    QString text;
    text.reserve(base64.size() + base64.size() / kLineLength * 2 + 2);
    for (qsizetype i = 0; i < base64.size(); i += kLineLength) {
        const QByteArray line = base64.mid(i, kLineLength);
        text.append(QString::fromLatin1(line));
        // CRLF follows only a full line. For example, 80 Base64 characters give 76, CRLF, then 4,
        // and exactly 76 end with CRLF.
        if (line.size() == kLineLength)
            text.append(QStringLiteral("\r\n"));
    }
    return text;
}

bool ProtectedTextToBlob(const QString& aText, QByteArray& aBlob) {
    QByteArray base64;
    base64.reserve(aText.size());
    for (QChar c : aText) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        // Non-ASCII characters fail rather than being cut down to a byte.
        if (c.unicode() > 127)
            return false;
        base64.append(static_cast<char>(c.unicode()));
    }
    // The writer always pads, and a length that is no multiple of four cannot be a whole blob.
    if (base64.isEmpty() || base64.size() % 4 != 0)
        return false;
    // Abort mode makes any character outside the Base64 alphabet fail the decode instead of being
    // skipped.
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    aBlob = *decoded;
    return true;
}

void StartPreparingDataProtection() {
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        StartInBackground("Preparing data protection", [] {
            // Loading the configuration and fetching and freeing the cipher and KDF here puts
            // their loading cost on the background thread.
            OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
            EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr));
            EVP_KDF_free(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
        });
    });
}

QString ProtectTextFixedEntropy(const QString& aText) {
    // Uses the fixed entropy with a terminating zero unit, unlike ProtectPasswordForZOLT.
    return Protect(PlainBytes(aText, true), FixedProtectionEntropy());
}

QString UnprotectTextFixedEntropy(const QString& aProtectedText) {
    return UnprotectTextWithEntropy(aProtectedText, 0, FixedProtectionEntropy());
}

QString ProtectTextWithEntropy(const QString& aText, uint32_t /*aFlags*/, const QByteArray& aEntropy) {
    return Protect(PlainBytes(aText, true), aEntropy);
}

QString UnprotectTextWithEntropy(const QString& aProtectedText, uint32_t /*aFlags*/,
                                 const QByteArray& aEntropy) {
    QByteArray plain;
    if (!Unprotect(aProtectedText, aEntropy, plain))
        return QString();
    return TextOfPlainBytes(plain);
}

QString ProtectPasswordForZOLT(const QString& aPassword) {
    // Without a terminator, the blob holds only the password's UTF-16LE units.
    return Protect(PlainBytes(aPassword, false), FixedProtectionEntropy());
}
