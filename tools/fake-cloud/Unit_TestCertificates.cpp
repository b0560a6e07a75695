/*
 * Makes a throwaway certificate authority in memory and issues TLS server and signing certificates
 * signed by it, each with its own fresh EC P-256 key. Every certificate follows the same steps:
 * NewCert builds an unsigned base with a random serial and a validity window, the issuer name and
 * extensions are added, and Finish adds the authority key identifier, signs with the authority's
 * key under SHA-256 and turns both certificate and key into PEM. The authority's key and
 * certificate live in TImpl for the object's lifetime, and leaf objects are freed as soon as their
 * PEM exists.
 */
#include "Unit_TestCertificates.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        throw std::runtime_error("cannot make a key");
    return key;
}

// The memory BIO owns the bytes that data points to, so they are copied into the QByteArray before
// BIO_free releases them.
QByteArray CertPem(X509* aCert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, aCert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, n);
    BIO_free(bio);
    return pem;
}

QByteArray KeyPem(EVP_PKEY* aKey) {
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase are given, so the key is written as unencrypted PEM.
    PEM_write_bio_PrivateKey(bio, aKey, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, n);
    BIO_free(bio);
    return pem;
}

// The context names both issuer and subject so that values such as "hash" (from the subject's
// public key) and "keyid" (from the issuer's subject key identifier) can be computed; nodb means
// no configuration sections can be referenced.
void AddExtension(X509* aCert, X509* aIssuer, int aNid, const QByteArray& aValue) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, aIssuer, aCert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, aNid, aValue.constData());
    if (!ext)
        throw std::runtime_error("bad certificate extension");
    X509_add_ext(aCert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* NewCert(const QString& aCommonName, EVP_PKEY* aKey, int aFromDays, int aToDays) {
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that may carry
    // extensions.
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the 128-bit serial a positive DER integer.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    // Offsets are in seconds from now: aFromDays -1 gives -86400, so the certificate is valid from
    // a day ago.
    X509_gmtime_adj(X509_getm_notBefore(cert), static_cast<long>(aFromDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), static_cast<long>(aToDays) * 86400);
    X509_set_pubkey(cert, aKey);
    const QByteArray cn = aCommonName.toUtf8();
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    // The certificate is still unsigned and has no issuer; the caller owns it and must free it.
    return cert;
}

// True only when the open succeeds and every byte was written; the file closes when QFile goes out
// of scope.
bool WriteFile(const QString& aPath, const QByteArray& aData, bool aPrivate) {
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (aPrivate)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(aData) == aData.size();
}

} // namespace

// Owns the authority's key and certificate and frees both on destruction.
struct TTestCertificateAuthority::TImpl {
    EVP_PKEY* mKey = nullptr;
    X509* mCert = nullptr;
    ~TImpl() {
        X509_free(mCert);
        EVP_PKEY_free(mKey);
    }
};

// Because of &&, the key file is written only after the certificate file was written in full.
bool TTestKeyPair::WriteFiles(const QString& aBase) const {
    return WriteFile(aBase + QStringLiteral(".pem"), mCertificatePem, false) &&
           WriteFile(aBase + QStringLiteral(".key"), mPrivateKeyPem, true);
}

TTestCertificateAuthority::TTestCertificateAuthority(const QString& aCommonName)
    : mImpl(std::make_unique<TImpl>()) {
    mImpl->mKey = NewKey();
    mImpl->mCert = NewCert(aCommonName, mImpl->mKey, -1, 3650);
    // Self-signed: the issuer name is the certificate's own subject.
    X509_set_issuer_name(mImpl->mCert, X509_get_subject_name(mImpl->mCert));
    AddExtension(mImpl->mCert, mImpl->mCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(mImpl->mCert, mImpl->mCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // This identifier is what the "keyid" in Finish copies into each issued certificate's
    // authority key identifier.
    AddExtension(mImpl->mCert, mImpl->mCert, NID_subject_key_identifier, "hash");
    X509_sign(mImpl->mCert, mImpl->mKey, EVP_sha256());
}

TTestCertificateAuthority::~TTestCertificateAuthority() = default;

QByteArray TTestCertificateAuthority::CertificatePem() const {
    return CertPem(mImpl->mCert);
}

bool TTestCertificateAuthority::WriteCertificate(const QString& aPath) const {
    return WriteFile(aPath, CertificatePem(), false);
}

// Takes ownership of aCert and aKey; the identifier is added before signing because the signature
// covers the extensions.
TTestKeyPair TTestCertificateAuthority::Finish(X509* aCert, EVP_PKEY* aKey) const {
    AddExtension(aCert, mImpl->mCert, NID_authority_key_identifier, "keyid");
    X509_sign(aCert, mImpl->mKey, EVP_sha256());
    TTestKeyPair pair{CertPem(aCert), KeyPem(aKey)};
    X509_free(aCert);
    EVP_PKEY_free(aKey);
    return pair;
}

TTestKeyPair TTestCertificateAuthority::IssueServerCertificate(const QString& aCommonName,
                                                               const QStringList& aSubjectAltNames,
                                                               int aValidFromDays, int aValidToDays) const {
    EVP_PKEY* key = NewKey();
    X509* cert = NewCert(aCommonName, key, aValidFromDays, aValidToDays);
    X509_set_issuer_name(cert, X509_get_subject_name(mImpl->mCert));
    AddExtension(cert, mImpl->mCert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, mImpl->mCert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(cert, mImpl->mCert, NID_ext_key_usage, "serverAuth");
    if (!aSubjectAltNames.isEmpty())
        AddExtension(cert, mImpl->mCert, NID_subject_alt_name,
                     aSubjectAltNames.join(QLatin1Char(',')).toUtf8());
    return Finish(cert, key);
}

TTestKeyPair TTestCertificateAuthority::IssueSigningCertificate(const QString& aCommonName,
                                                                bool aCodeSigningUsage) const {
    EVP_PKEY* key = NewKey();
    // Valid from a day ago to 30 days ahead, with no way to change it.
    X509* cert = NewCert(aCommonName, key, -1, 30);
    X509_set_issuer_name(cert, X509_get_subject_name(mImpl->mCert));
    AddExtension(cert, mImpl->mCert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, mImpl->mCert, NID_key_usage, "critical,digitalSignature");
    // With aCodeSigningUsage false the extended key usage is emailProtection instead of
    // codeSigning.
    AddExtension(cert, mImpl->mCert, NID_ext_key_usage,
                 aCodeSigningUsage ? "codeSigning" : "emailProtection");
    return Finish(cert, key);
}
