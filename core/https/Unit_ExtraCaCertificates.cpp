/*
 * Adds the certificates of a PEM file to an OpenSSL trust store. AddExtraCaToSslContext wraps this
 * as a libcurl SSL context callback and turns zero added certificates into a refused connection.
 */
#include "Unit_ExtraCaCertificates.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

int AddExtraCaCertificates(X509_STORE* aStore, const QString& aCaFile) {
    if (!aStore || aCaFile.isEmpty())
        return 0;
    BIO* bio = BIO_new_file(QFile::encodeName(aCaFile).constData(), "r");
    if (!bio)
        return 0;
    int count = 0;
    // Reads one certificate after another until PEM_read_bio_X509 returns null. A certificate the
    // store refuses is not counted, and each one is freed because the store holds its own
    // reference.
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(aStore, cert) == 1)
            ++count;
        X509_free(cert);
    }
    BIO_free(bio);
    // The end of the file leaves its own error behind; it must not reach the next TLS call.
    ERR_clear_error();
    return count;
}

CURLcode AddExtraCaToSslContext(CURL*, void* aSslCtx, void* aCaFile) {
    const QString* caFile = static_cast<const QString*>(aCaFile);
    if (!caFile || caFile->isEmpty())
        return CURLE_OK;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(aSslCtx));
    return AddExtraCaCertificates(store, *caFile) > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}
