/*
 * Checks the settings store behind TRegistryKey, where a backslash key path under Software maps to
 * one .conf file in the configuration folder. The fixture points XDG_CONFIG_HOME at a fresh
 * temporary folder for each test. The test then takes one key through mapping, creation, writing,
 * permission checks, reading, deleting a value and removing the whole key.
 */
#include "settings/Unit_RegistryKey.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        qputenv("XDG_CONFIG_HOME", mHome.path().toUtf8());
    }
    QTemporaryDir mHome;
    const QString mKey = QStringLiteral("Software\\Tavrin\\Caller Lookup Setup");
};

TEST_F(RegistryKeyTest, KeyPathsBecomePrivateFilesUnderTheConfigFolder) {
    EXPECT_EQ(TRegistryKey::FileOfKey(mKey),
              mHome.path() + QStringLiteral("/Tavrin/Caller Lookup Setup.conf"));
    EXPECT_EQ(TRegistryKey::FileOfKey(QStringLiteral("Software\\Voxidra JX")),
              mHome.path() + QStringLiteral("/Voxidra JX.conf"));
    // Only one or two parts below Software are accepted. Deeper paths, .. and a forward slash
    // inside a part all give an empty file name.
    EXPECT_EQ(TRegistryKey::FileOfKey(QStringLiteral("Software\\a\\b\\c")), QString());
    EXPECT_EQ(TRegistryKey::FileOfKey(QStringLiteral("Software\\..\\x")), QString());
    EXPECT_EQ(TRegistryKey::FileOfKey(QStringLiteral("Software\\a/b\\x")), QString());

    EXPECT_FALSE(TRegistryKey::KeyExists(mKey));
    EXPECT_EQ(TRegistryKey::Open(mKey), nullptr) << "opening never creates";
    {
        auto key = TRegistryKey::Create(mKey);
        ASSERT_NE(key, nullptr);
        key->WriteString(QStringLiteral("Username"), QStringLiteral("jan@example.com"));
        key->WriteBool(QStringLiteral("RememberMe"), true);
        key->WriteInteger(QStringLiteral("LanguageId"), 19);
        // A slash in a value name places the value in a subkey, which SubKeyExists reports later.
        key->WriteString(QStringLiteral("TestScriptValues/DDI"), QStringLiteral("200"));
    }
    ASSERT_TRUE(TRegistryKey::KeyExists(mKey));
    const QFileInfo file(TRegistryKey::FileOfKey(mKey));
    // Neither group nor others may read or write the file, and others may neither list nor enter
    // its folder.
    EXPECT_EQ(file.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              0);
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFile::ExeOther | QFile::ReadOther), 0);

    auto key = TRegistryKey::Open(mKey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadString(QStringLiteral("Username")), QStringLiteral("jan@example.com"));
    EXPECT_TRUE(key->ReadBool(QStringLiteral("RememberMe")));
    EXPECT_EQ(key->ReadInteger(QStringLiteral("LanguageId")), 19);
    EXPECT_FALSE(key->ReadInteger(QStringLiteral("Missing")).has_value());
    EXPECT_TRUE(key->SubKeyExists(QStringLiteral("TestScriptValues")));
    EXPECT_EQ(key->ReadString(QStringLiteral("TestScriptValues/DDI")), QStringLiteral("200"));
    key->DeleteValue(QStringLiteral("Username"));
    EXPECT_FALSE(key->ValueExists(QStringLiteral("Username")));
    // The open key is released before DeleteKey removes its file.
    key.reset();
    EXPECT_TRUE(TRegistryKey::DeleteKey(mKey));
    EXPECT_FALSE(TRegistryKey::KeyExists(mKey));
}

} // namespace
