#pragma once

// The program's one code-signature checker.
//
// A signed file F has a detached CMS signature F.p7s (DER) beside it, made over the bytes of F with
// exactly one signer. F is valid when the signature verifies against the configured signing CA
// certificates only (never the system roots, no revocation check) and the signer certificate carries
// the code-signing extended key usage. The signer name is the signer certificate's subject common name
// and is compared exactly (letter case included).
//
// Whoever checks a file and then uses it should check an open descriptor and keep using that same
// descriptor (dlopen("/proc/self/fd/N"), or /proc/PID/exe for a running peer), so that the file cannot
// be swapped between the check and its use. The path forms exist for callers that only need an answer.
//
// Settings (process-wide, safe to read and change from any thread):
// - the CA file: a PEM file with one or more trusted signing CA certificates. Default: the file
//   "codesigning-ca.pem" in the executable's folder (the build puts its development CA there). It is
//   read at every check; its certificates are parsed again only when the setting or the file's bytes
//   change.
// - the accepted signer names: default the two development signing identities, see
//   DefaultAcceptedSignerNames().

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Outcome of one check. mSignerName is filled only when the signature itself verified.
struct TCodeSignatureCheck {
    bool mValid = false;
    QString mSignerName;
    QString mError; // why it is not valid, for logs; empty when valid
};

// --- Settings ---------------------------------------------------------------------------------------
QString CodeSigningCaFile();
// An empty text restores the default.
void SetCodeSigningCaFile(const QString& aCaFile);
QString DefaultCodeSigningCaFile();

QStringList AcceptedSignerNames();
void SetAcceptedSignerNames(const QStringList& aNames);
// The common names of the two development signing identities the build makes.
QStringList DefaultAcceptedSignerNames();

// The folder of the running executable, with a trailing '/' (needs no application object).
QString ExecutableFolderPath();

// --- Path forms ---------------------------------------------------------------------------------------
// True when aFileName's signature (aFileName + ".p7s") is valid.
bool VerifyFileSignature(const QString& aFileName);
// The signer's common name when the signature is valid, else the empty text.
QString GetFileSignerName(const QString& aFileName);
// Both in one pass: valid, and the signer is one of aAcceptedNames (exact comparison).
bool IsFileSignedByAccepted(const QString& aFileName,
                            const QStringList& aAcceptedNames = AcceptedSignerNames());

// --- Descriptor forms ------------------------------------------------------------------------------------
// Checks the bytes of the open descriptor aFd (read from offset 0 with pread, so its file position is
// left alone) against the detached signature in aSignatureFile. The verdict is kept for the file: a
// check of the same file (device and inode) of the same size and change time, against the same
// signature bytes and trusted CAs, is answered without reading the file again. Any write to the file
// changes its change time, so a file changed after its check is checked again.
TCodeSignatureCheck CheckDescriptorSignature(int aFd, const QString& aSignatureFile);
// Valid and signed by one of aAcceptedNames.
bool VerifyFileSignedBy(int aFd, const QString& aSignatureFile,
                        const QStringList& aAcceptedNames = AcceptedSignerNames());
// Path form of CheckDescriptorSignature: opens aFileName, checks it against aFileName + ".p7s".
TCodeSignatureCheck CheckFileSignature(const QString& aFileName);

// For a running peer: opens /proc/aPid/exe (close-on-exec) and checks it against the signature beside
// the executable's path. On success returns the open descriptor (the caller closes it) and, when
// aExecutablePath is given, the executable's path; on failure returns -1 and fills aCheck->mError.
int OpenProcessExecutableChecked(pid_t aPid, const QStringList& aAcceptedNames, TCodeSignatureCheck* aCheck,
                                 QString* aExecutablePath = nullptr);
// True when the running process aPid has an executable that is valid and signed by an accepted name.
bool IsProcessExecutableSignedBy(pid_t aPid, const QStringList& aAcceptedNames = AcceptedSignerNames());

// --- Diagnostics -----------------------------------------------------------------------------------------
// How many times a file's bytes were digested to check its signature since the program started (the
// checks that a kept verdict answered are not counted).
quint64 SignatureDigestCount();
