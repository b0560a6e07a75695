// Signs a file the way the program checks it: a detached CMS signature in DER beside the file
// (<file>.p7s), over the file's bytes as they are. More than one signer is possible so that tests can
// make signatures the checker must refuse.
//
//   vox-sign [--out <signature>] --cert <cert.pem> --key <key.pem> [--cert ... --key ...] <file>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Prints the message, then every error OpenSSL has queued, and gives the exit status 1 that main
// returns.
int Fail(const std::string& aMessage) {
    std::fprintf(stderr, "vox-sign: %s\n", aMessage.c_str());
    ERR_print_errors_fp(stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> certs;
    std::vector<std::string> keys;
    std::string out;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option takes the next argument only when one follows it; a trailing "--cert" with
        // nothing after falls through to the refusal below, since it starts with "--".
        if ((arg == "--cert" || arg == "--key" || arg == "--out") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--cert")
                certs.push_back(value);
            else if (arg == "--key")
                keys.push_back(value);
            else
                out = value;
        } else if (file.empty() && arg.rfind("--", 0) != 0) {
            // The first argument not starting with "--" is the file to sign; any second such
            // argument is refused.
            file = arg;
        } else {
            return Fail("unexpected argument " + arg);
        }
    }
    // Each --cert pairs with the --key at the same position, so the counts must match: two
    // certificates with one key is a usage error.
    if (file.empty() || certs.empty() || certs.size() != keys.size())
        return Fail("usage: vox-sign [--out <signature>] --cert <cert> --key <key> [...] <file>");
    if (out.empty())
        out = file + ".p7s";

    BIO* content = BIO_new_file(file.c_str(), "rb");
    if (!content)
        return Fail("cannot read " + file);
    // CMS_PARTIAL starts an empty signature that signers are added to one by one; CMS_BINARY keeps
    // line endings untranslated, so the digest covers the file's bytes as they are.
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr,
                                    CMS_BINARY | CMS_DETACHED | CMS_PARTIAL | CMS_NOSMIMECAP);
    if (!cms)
        return Fail("cannot start the signature");
    for (size_t i = 0; i < certs.size(); ++i) {
        BIO* certBio = BIO_new_file(certs[i].c_str(), "r");
        BIO* keyBio = BIO_new_file(keys[i].c_str(), "r");
        X509* cert = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
        EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(certBio);
        BIO_free(keyBio);
        if (!cert || !key)
            return Fail("cannot read " + certs[i] + " or " + keys[i]);
        // The add1 call takes its own references to the certificate and key, which is why the
        // local ones are freed after it.
        if (!CMS_add1_signer(cms, cert, key, EVP_sha256(), CMS_BINARY | CMS_NOSMIMECAP))
            return Fail("cannot add the signer " + certs[i]);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // Reads the content to its end and computes every signer's digest and signature.
    if (!CMS_final(cms, content, nullptr, CMS_BINARY | CMS_DETACHED))
        return Fail("cannot sign " + file);
    BIO_free(content);

    // Writing to "<out>.tmp" and renaming it only after a full write keeps a failed run from
    // leaving a partial signature at out.
    const std::string temporary = out + ".tmp";
    BIO* output = BIO_new_file(temporary.c_str(), "wb");
    if (!output || !i2d_CMS_bio(output, cms))
        return Fail("cannot write " + out);
    BIO_free(output);
    CMS_ContentInfo_free(cms);
    if (std::rename(temporary.c_str(), out.c_str()) != 0)
        return Fail("cannot write " + out);
    return 0;
}
