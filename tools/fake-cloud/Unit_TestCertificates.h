#pragma once

// Certificates made in memory for tests and the fakes: a certificate authority that issues TLS server
// certificates and code-signing certificates. Keys are EC P-256, made fresh every time; nothing here
// is ever a secret worth keeping.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct TTestKeyPair {
    QByteArray mCertificatePem;
    QByteArray mPrivateKeyPem;
    // Writes <aBase>.pem and <aBase>.key (0600); false on an I/O error.
    bool WriteFiles(const QString& aBase) const;
};

class TTestCertificateAuthority {
public:
    explicit TTestCertificateAuthority(const QString& aCommonName);
    ~TTestCertificateAuthority();
    TTestCertificateAuthority(const TTestCertificateAuthority&) = delete;
    TTestCertificateAuthority& operator=(const TTestCertificateAuthority&) = delete;

    QByteArray CertificatePem() const;
    bool WriteCertificate(const QString& aPath) const;

    // A TLS server certificate. aSubjectAltNames as OpenSSL writes them: "IP:127.0.0.1", "DNS:localhost".
    // aValidFromDays and aValidToDays are relative to now (negative: in the past).
    TTestKeyPair IssueServerCertificate(const QString& aCommonName, const QStringList& aSubjectAltNames,
                                        int aValidFromDays = -1, int aValidToDays = 30) const;
    // A code-signing certificate; aCodeSigningUsage false leaves the extended key usage out.
    TTestKeyPair IssueSigningCertificate(const QString& aCommonName, bool aCodeSigningUsage = true) const;

private:
    // Signs a new certificate with the authority's key and hands back the pair; frees both.
    TTestKeyPair Finish(struct x509_st* aCert, struct evp_pkey_st* aKey) const;
    struct TImpl;
    std::unique_ptr<TImpl> mImpl;
};
