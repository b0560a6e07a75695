#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Protected texts: what the program keeps of a secret at rest, or hands to the local service, is
// AES-256-GCM under a key derived (HKDF-SHA256, the entropy as salt) from a per-user master key. The
// text form is the blob in Base64 with CRLF after every 76 characters. Every function returns the empty
// text on any failure (no key, wrong entropy, a changed byte) and never throws.

// Kept for callers that pass the Windows flags along; on this platform the local service runs in the
// user's session, so "local machine" scope uses the same per-user key.
inline constexpr uint32_t CRYPTPROTECT_LOCAL_MACHINE = 4;

// Where the master key lives and what the key derivation is bound to. The product name comes from the
// brand; set it once at start-up, before the first protect call.
void SetDataProtectionProduct(const QString& aProduct);
QString DataProtectionProduct();
// $XDG_DATA_HOME/<Product>/protect.key (~/.local/share when XDG_DATA_HOME is unset).
QString DataProtectionKeyFilePath();

// The fixed 8-byte entropy shared with the local service.
QByteArray FixedProtectionEntropy();

// Loads, on a thread of its own, what the first protection or unprotection would otherwise load itself:
// OpenSSL's configuration and its AES-GCM and HKDF. Call it early at start; the program's stored
// password is then unprotected while the sign-in window is built without waiting for them.
void StartPreparingDataProtection();

QString ProtectTextFixedEntropy(const QString& aText);
QString UnprotectTextFixedEntropy(const QString& aProtectedText);
QString ProtectTextWithEntropy(const QString& aText, uint32_t aFlags, const QByteArray& aEntropy);
QString UnprotectTextWithEntropy(const QString& aProtectedText, uint32_t aFlags, const QByteArray& aEntropy);
// The password as the local service reads it back: no terminating zero in the plain text. This is
// obfuscation for the transport's sake, not secrecy from the local service; the socket's peer check is
// what keeps it from others.
QString ProtectPasswordForZOLT(const QString& aPassword);

// The text form of a blob, and its reader (which ignores CR and LF and rejects anything not Base64).
QString ProtectedBlobToText(const QByteArray& aBlob);
bool ProtectedTextToBlob(const QString& aText, QByteArray& aBlob);
