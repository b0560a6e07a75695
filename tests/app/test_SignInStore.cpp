/*
 * Tests the sign-in store over the registry-key layer and data protection, with the config and
 * data folders moved into a temporary home. It checks that the password is stored protected and
 * only with remember-me, that clearing removes only sign-in values, that legacy values are taken
 * over once, and that damaged protected values read as empty.
 */
#include "Unit_SignInStore.h"

#include "settings/Unit_RegistryKey.h"
#include "winutil/Unit_DataProtection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SignInStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        qputenv("XDG_CONFIG_HOME", mHome.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", mHome.filePath(QStringLiteral("data")).toUtf8());
        SetDataProtectionProduct(QStringLiteral("Tavrin"));
    }
    QTemporaryDir mHome;
    TSignInStore mStore{QStringLiteral("Tavrin")};
};

TEST_F(SignInStoreTest, PasswordIsStoredProtectedAndOnlyWithRememberMe) {
    EXPECT_FALSE(mStore.LoadStoredSignInData());
    mStore.SaveStoredSignInData({true, QStringLiteral("jan@example.com"), QStringLiteral("s3cret")});
    auto key = TRegistryKey::Open(mStore.KeyPath());
    ASSERT_TRUE(key);
    // The raw stored text must not contain the password, so it was protected before being written.
    EXPECT_FALSE(key->ReadString(QStringLiteral("Password")).contains(QLatin1String("s3cret")));
    key.reset();
    auto loaded = mStore.LoadStoredSignInData();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->mRememberMe);
    EXPECT_EQ(loaded->mUsername, QStringLiteral("jan@example.com"));
    EXPECT_EQ(loaded->mPassword, QStringLiteral("s3cret"));

    // Without remember-me the name is kept but no password is stored, and RememberMe is written as
    // "0".
    mStore.SaveStoredSignInData({false, QStringLiteral("jan@example.com"), QStringLiteral("s3cret")});
    loaded = mStore.LoadStoredSignInData();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->mRememberMe);
    EXPECT_TRUE(loaded->mPassword.isEmpty());
    EXPECT_EQ(TRegistryKey::Open(mStore.KeyPath())->ReadString(QStringLiteral("RememberMe")),
              QStringLiteral("0"));
}

TEST_F(SignInStoreTest, ClearingRemovesCredentialsAndCookieButOnlyWhenTheKeyExists) {
    // With no key present, clearing reports false.
    EXPECT_FALSE(mStore.ClearStoredSignInData());
    EXPECT_FALSE(TRegistryKey::KeyExists(mStore.KeyPath())) << "clearing never creates the key";

    mStore.SaveStoredSignInData({true, QStringLiteral("u"), QStringLiteral("p")});
    mStore.SaveSessionCookie(QStringLiteral("cookie"));
    mStore.SaveLanguageId(19);
    // Clearing removes the three sign-in values and the cookie but keeps the language id.
    EXPECT_TRUE(mStore.ClearStoredSignInData());
    const auto key = TRegistryKey::Open(mStore.KeyPath());
    ASSERT_TRUE(key);
    for (const char* name : {"RememberMe", "Username", "Password", "SessionCookie"})
        EXPECT_FALSE(key->ValueExists(QString::fromLatin1(name))) << name;
    EXPECT_EQ(mStore.LoadLanguageId(), 19) << "the language is not sign-in data";
}

TEST_F(SignInStoreTest, LegacyHandOverIsReadOnceWithRememberMe) {
    {
        // The inner scope releases the legacy key before the store reads it. The password is
        // protected with fixed entropy, as the legacy values are expected to be.
        auto legacy = TRegistryKey::Create(TSignInStore::LegacyKeyPath());
        ASSERT_TRUE(legacy);
        legacy->WriteString(QStringLiteral("Username"), QStringLiteral("old@example.com"));
        legacy->WriteString(QStringLiteral("Password"), ProtectTextFixedEntropy(QStringLiteral("pw")));
    }
    const auto data = mStore.TakeLegacySignInData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->mRememberMe);
    EXPECT_EQ(data->mUsername, QStringLiteral("old@example.com"));
    EXPECT_EQ(data->mPassword, QStringLiteral("pw"));
    // Taking the values deletes the legacy key, so a second take returns nothing.
    EXPECT_FALSE(TRegistryKey::KeyExists(TSignInStore::LegacyKeyPath()));
    EXPECT_FALSE(mStore.TakeLegacySignInData());
}

TEST_F(SignInStoreTest, DamagedProtectedValuesReadAsEmptyText) {
    mStore.SaveSessionCookie(QStringLiteral("cookie"));
    EXPECT_EQ(mStore.LoadSessionCookie(), QStringLiteral("cookie"));
    // Overwrites the cookie with text the protection did not produce; loading it gives empty text
    // instead of failing.
    TRegistryKey::Open(mStore.KeyPath())
        ->WriteString(QStringLiteral("SessionCookie"), QStringLiteral("bm90IGEgYmxvYg=="));
    EXPECT_TRUE(mStore.LoadSessionCookie().isEmpty());
    // No language id was saved in this test, so none is returned.
    EXPECT_FALSE(mStore.LoadLanguageId().has_value());
}

} // namespace
