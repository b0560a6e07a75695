#pragma once
// The program's extra CA file (HttpsExtraCaFile, PEM) added to a TLS connection's trust store, for every
// libcurl request the program makes itself. It adds trust and takes none away: the system's roots stay.

#include <curl/curl.h>

#include <QString>

#include <openssl/types.h>

// Adds the certificates of the PEM file aCaFile to aStore; how many were added (0 when the file cannot
// be read or holds none).
int AddExtraCaCertificates(X509_STORE* aStore, const QString& aCaFile);

// For CURLOPT_SSL_CTX_FUNCTION, with CURLOPT_SSL_CTX_DATA pointing at the QString path of the extra CA
// file (it must live until the request ends). An empty path adds nothing; a file that cannot be read
// or holds no certificate refuses the connection, so that a mistyped setting shows at once.
CURLcode AddExtraCaToSslContext(CURL* aCurl, void* aSslCtx, void* aCaFile);
