/*
 * Checks loading the program settings. With no file given, each checked field has its built-in
 * value. A file named by a /settings= argument overrides values key by key, including comma lists
 * and a [VendorHosts] group. The second test reads the README and requires its settings section to
 * name, in backticks, every key that ProgramSettingsKeys returns.
 */
#include "settings/Unit_ProgramSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProgramSettings, DefaultsWithoutAFileAndValuesFromTheOneGiven) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // XDG_CONFIG_HOME is pointed at an empty temporary folder so the defaults do not depend on
    // files belonging to the user running the test.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());

    const TProgramSettings defaults = LoadProgramSettings(QStringLiteral("Tavrin"), {});
    EXPECT_TRUE(defaults.mSignInApiBase.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(defaults.mSignInApiBase.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(defaults.mHttpsCaFile.isEmpty());

    const QString file = home.filePath(QStringLiteral("demo.conf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("SignInApiBase=https://127.0.0.1:4443/signin\nHttpsCaFile=/tmp/ca.pem\n"
              "AcceptedSignerNames=\"Dev Signer A\", Dev Signer B\nToolSocket=/tmp/t.sock\n"
              "MacroFilesHost=127.0.0.1:4444\nOAuthRelayHost=127.0.0.1:4445\n"
              "VendorConnectTo=\"a.example:443:127.0.0.1:4446\", b.example:443:127.0.0.1:4446\n"
              "OpenDentalDeveloperKey=Fake0Developer1\n"
              "[VendorHosts]\nHubSpotApi=127.0.0.1:4446\nKleosIdentity=\n");
    out.close();
    const TProgramSettings loaded =
        LoadProgramSettings(QStringLiteral("Tavrin"), {QStringLiteral("/settings=") + file});
    // The sign-in base gains a trailing slash because the file's value lacks one. The list keys
    // accept both quoted and unquoted items containing blanks.
    EXPECT_EQ(loaded.mSignInApiBase, QStringLiteral("https://127.0.0.1:4443/signin/"));
    EXPECT_EQ(loaded.mHttpsCaFile, QStringLiteral("/tmp/ca.pem"));
    EXPECT_EQ(loaded.mAcceptedSignerNames, (QStringList{"Dev Signer A", "Dev Signer B"}));
    EXPECT_EQ(loaded.mToolSocketPath, QStringLiteral("/tmp/t.sock"));
    // A key missing from the file keeps its built-in value, which for the service socket is empty.
    EXPECT_TRUE(loaded.mServiceSocketPath.isEmpty());
    EXPECT_EQ(loaded.mMacroFilesHost, QStringLiteral("127.0.0.1:4444"));
    EXPECT_EQ(defaults.mMacroFilesHost, QStringLiteral("files.voxidra.com"));
    EXPECT_EQ(loaded.mOAuthRelayHost, QStringLiteral("127.0.0.1:4445"));
    EXPECT_EQ(loaded.mVendorConnectTo,
              (QStringList{"a.example:443:127.0.0.1:4446", "b.example:443:127.0.0.1:4446"}));
    // An empty host leaves the built-in one.
    EXPECT_EQ(loaded.mVendorHosts, (QMap<QString, QString>{{"HubSpotApi", "127.0.0.1:4446"}}));
    EXPECT_EQ(loaded.mOpenDentalDeveloperKey, QStringLiteral("Fake0Developer1"));
}

// Whoever installs or packages the program learns its settings from the README alone.
TEST(ProgramSettings, TheReadmeListsEveryKeyTheProgramReads) {
    QFile readme(QStringLiteral(VOX_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("\n## Settings of the program\n"));
    ASSERT_GE(start, 0) << "the README has no settings section";
    // The section runs up to the next level-two heading, or to the end of the README when there is
    // none.
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    const QString section = text.mid(start, end < 0 ? -1 : end - start);
    const QStringList keys = ProgramSettingsKeys();
    EXPECT_TRUE(keys.contains(QStringLiteral("MacroFilesHost")));
    EXPECT_TRUE(keys.contains(QStringLiteral("[VendorHosts]")));
    // Wrapping each key in backticks stops it from matching merely as part of a longer word.
    for (const QString& key : keys)
        EXPECT_TRUE(section.contains(QLatin1Char('`') + key + QLatin1Char('`'))) << key.toStdString();
}

} // namespace
