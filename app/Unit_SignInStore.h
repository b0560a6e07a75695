#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What the tool keeps per user about signing in, in the key "Software\<Product>\Caller Lookup Setup",
// and the hand-over key "Software\Voxidra JX" that the client program writes. Passwords and the session
// cookie are stored protected; a value that is missing or does not unprotect reads as the empty text.
// Failures are silent: the store is a convenience, never a reason to stop signing in.
struct TStoredSignInData {
    bool mRememberMe = false;
    QString mUsername;
    QString mPassword;
};

class TSignInStore {
public:
    explicit TSignInStore(const QString& aProduct);

    QString KeyPath() const { return mKeyPath; }
    static QString LegacyKeyPath();

    // The hand-over credentials, when the legacy key exists; the key is deleted once read.
    std::optional<TStoredSignInData> TakeLegacySignInData();
    // Hands the credentials to the client program, which reads them from the legacy key; failures are
    // ignored.
    void SaveLegacySignInData(const QString& aUsername, const QString& aPassword);
    // The stored credentials, when the tool's key exists.
    std::optional<TStoredSignInData> LoadStoredSignInData() const;
    // The password is stored only with remember-me on; otherwise the empty text.
    void SaveStoredSignInData(const TStoredSignInData& aData);
    // Removes the stored credentials and session cookie; false (and nothing changed) when the key does
    // not exist.
    bool ClearStoredSignInData();

    std::optional<uint16_t> LoadLanguageId() const;
    void SaveLanguageId(uint16_t aLanguageId);
    QString LoadSessionCookie() const;
    void SaveSessionCookie(const QString& aSessionCookie);

private:
    QString mKeyPath;
};
