/*
 * Keeps the sign-in data, language and session cookie under a per-product settings key, and moves
 * sign-in data out of an older fixed key. Passwords and the session cookie are stored only in
 * protected form, through the fixed-entropy protect and unprotect calls. An empty value is stored
 * and read back as empty without going through them. Loads report a missing key as nullopt or an
 * empty string, and saves silently do nothing when the key cannot be created.
 */
#include "Unit_SignInStore.h"

#include "settings/Unit_RegistryKey.h"
#include "winutil/Unit_DataProtection.h"

namespace {

const QString kRememberMe = QStringLiteral("RememberMe");
const QString kUsername = QStringLiteral("Username");
const QString kPassword = QStringLiteral("Password");
const QString kLanguageId = QStringLiteral("LanguageId");
const QString kSessionCookie = QStringLiteral("SessionCookie");

// An empty stored value short-cuts to an empty result instead of being unprotected.
QString Unprotect(const QString& aProtected) {
    return aProtected.isEmpty() ? QString() : UnprotectTextFixedEntropy(aProtected);
}

QString Protect(const QString& aText) {
    return aText.isEmpty() ? QString() : ProtectTextFixedEntropy(aText);
}

} // namespace

// For example, product Foo gives Software\Foo\Caller Lookup Setup.
TSignInStore::TSignInStore(const QString& aProduct)
    : mKeyPath(QStringLiteral("Software\\") + aProduct + QStringLiteral("\\Caller Lookup Setup")) {}

QString TSignInStore::LegacyKeyPath() {
    return QStringLiteral("Software\\Voxidra JX");
}

std::optional<TStoredSignInData> TSignInStore::TakeLegacySignInData() {
    std::optional<TStoredSignInData> data;
    if (auto key = TRegistryKey::Open(LegacyKeyPath())) {
        // Legacy data always counts as remembered.
        data = TStoredSignInData{true, key->ReadString(kUsername), Unprotect(key->ReadString(kPassword))};
        // The key handle is released before the key is deleted, so the data is read at most once
        // and then gone.
        key.reset();
        TRegistryKey::DeleteKey(LegacyKeyPath());
    }
    return data;
}

void TSignInStore::SaveLegacySignInData(const QString& aUsername, const QString& aPassword) {
    auto key = TRegistryKey::Create(LegacyKeyPath());
    if (!key)
        return;
    key->WriteString(kUsername, aUsername);
    key->WriteString(kPassword, Protect(aPassword));
}

std::optional<TStoredSignInData> TSignInStore::LoadStoredSignInData() const {
    const auto key = TRegistryKey::Open(mKeyPath);
    if (!key)
        return std::nullopt;
    return TStoredSignInData{key->ReadBool(kRememberMe), key->ReadString(kUsername),
                             Unprotect(key->ReadString(kPassword))};
}

void TSignInStore::SaveStoredSignInData(const TStoredSignInData& aData) {
    auto key = TRegistryKey::Create(mKeyPath);
    if (!key)
        return;
    key->WriteBool(kRememberMe, aData.mRememberMe);
    key->WriteString(kUsername, aData.mUsername);
    // Without remember-me the password is overwritten with an empty value, not left from an
    // earlier save.
    key->WriteString(kPassword, aData.mRememberMe ? Protect(aData.mPassword) : QString());
}

bool TSignInStore::ClearStoredSignInData() {
    // Returns false only when the key does not exist. The delete list also covers names this class
    // never writes.
    auto key = TRegistryKey::Open(mKeyPath);
    if (!key)
        return false;
    // The session cookie goes too: it is a credential, and the user asked for them to be cleared.
    for (const char* name :
         {"RememberMe", "Username", "Password", "Email", "RefreshToken", "Site", "SessionCookie"})
        key->DeleteValue(QString::fromLatin1(name));
    return true;
}

std::optional<uint16_t> TSignInStore::LoadLanguageId() const {
    const auto key = TRegistryKey::Open(mKeyPath);
    if (!key || !key->ValueExists(kLanguageId))
        return std::nullopt;
    const auto value = key->ReadInteger(kLanguageId);
    // A stored number outside 0 to 65535 is treated as no language rather than being truncated.
    if (!value || *value < 0 || *value > UINT16_MAX)
        return std::nullopt;
    return static_cast<uint16_t>(*value);
}

void TSignInStore::SaveLanguageId(uint16_t aLanguageId) {
    if (auto key = TRegistryKey::Create(mKeyPath))
        key->WriteInteger(kLanguageId, aLanguageId);
}

QString TSignInStore::LoadSessionCookie() const {
    const auto key = TRegistryKey::Open(mKeyPath);
    // A missing key and a missing cookie both give an empty string.
    return key ? Unprotect(key->ReadString(kSessionCookie)) : QString();
}

void TSignInStore::SaveSessionCookie(const QString& aSessionCookie) {
    if (auto key = TRegistryKey::Create(mKeyPath))
        key->WriteString(kSessionCookie, Protect(aSessionCookie));
}
