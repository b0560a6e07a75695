/*
 * Checks the configuration helpers in this file: turning step names into enum values and back,
 * reading name=value pairs from command-line arguments, the starting values of several record
 * types, and finding files and folders by name regardless of letter case. Most tests run a table
 * of cases and compare each result with a literal. The two folder tests build their files inside a
 * QTemporaryDir, which is removed when the test ends.
 */
#include "records/Unit_BareFileName.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ConfigurationTypes, StepNamesMatchExactlyInLowerCase) {
    EXPECT_EQ(ConfigurationStepFromName(QStringLiteral("scripttype")),
              eVoxidra2014ConfigurationStepScriptType);
    EXPECT_EQ(ConfigurationStepFromName(QStringLiteral("ScriptType")),
              eVoxidra2014ConfigurationStepUndefined);
    EXPECT_EQ(ConfigurationStepFromName(QStringLiteral("unknown")), eVoxidra2014ConfigurationStepUndefined);
    EXPECT_EQ(ConfigurationStepFromName(QString()), eVoxidra2014ConfigurationStepUndefined);
    // The loop expects every enum value below Undefined to have a name that maps back to it.
    // Undefined marks the end of the steps and is also the answer for any unknown or mis-cased
    // name.
    for (int i = 0; i < eVoxidra2014ConfigurationStepUndefined; ++i) {
        const auto step = static_cast<TVoxidra2014ConfigurationStepEnum>(i);
        EXPECT_EQ(ConfigurationStepFromName(ConfigurationStepName(step)), step) << i;
    }
    EXPECT_EQ(ConfigurationStepName(eVoxidra2014ConfigurationStepScriptOpenWebpage),
              QStringLiteral("scriptopenwebpage"));
}

TEST(ConfigurationTypes, CommandLineValues) {
    const QStringList arguments = {QStringLiteral("/USERNAME=jan"), QStringLiteral("password=x"),
                                   QStringLiteral("=orphan"),       QStringLiteral("empty="),
                                   QStringLiteral("noequals"),      QStringLiteral("-username=second")};
    struct Case {
        const char* mName;
        bool mCaseSensitive;
        bool mPrefix;
        const char* mExpected;
    };
    // Each argument starts with a slash or a dash. With prefix allowed these still match. Without
    // it, no argument matches username, so the default comes back.
    const Case cases[] = {
        {"username", false, true, "jan"}, // prefix and case folded; the first match wins
        {"username", false, false, "<default>"},
        {"USERNAME", true, true, "jan"},
        {"username", true, true, "second"}, // case-sensitive: only -username matches
        {"password", false, true, "x"},
        {"empty", false, false, ""},          // an empty value is not the default
        {"orphan", false, true, "<default>"}, // "=orphan" has an empty name
        {"noequals", false, true, "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCommandLineValue(arguments, QString::fromLatin1(c.mName), QStringLiteral("<default>"),
                                      c.mCaseSensitive, c.mPrefix),
                  QString::fromLatin1(c.mExpected))
            << c.mName << " cs=" << c.mCaseSensitive << " prefix=" << c.mPrefix;
}

TEST(ConfigurationTypes, FreshRecordsHaveTheirInitialValues) {
    TZOLTIntegrationProgressInfoRecord progress;
    // Setting 50 before the call shows that the initializer overwrites a field that already holds
    // a value.
    progress.ProgressInfoProgress = 50;
    InitZOLTIntegrationProgressInfoRecord(progress);
    EXPECT_EQ(progress.ProgressInfoProgress, -1);
    EXPECT_EQ(progress.ProgressInfoPercentage, -1.0);
    EXPECT_EQ(progress.ReceivedTime, 0);

    // These three records are checked straight after construction, with no init call, so their
    // defaults come from their own member initializers. Enabled and CloudSync start differently in
    // each of them.
    TVoxidra2014CommunicationEventReplicatorInfoRecord listed;
    EXPECT_EQ(listed.RecordCount, -1);
    EXPECT_FALSE(listed.Enabled);
    TVoxidra2014CommunicationCommandReplicatorInfoRecord working;
    EXPECT_TRUE(working.Enabled);
    EXPECT_FALSE(working.CloudSync);
    TVoxidra2014CommunicationIntegrationBaseRecord base;
    EXPECT_TRUE(base.Enabled);
    EXPECT_TRUE(base.CloudSync);
}

TEST(BareFileNames, OnlyBareNamesAreLookedUpAndLetterCaseIsIgnored) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkdir(QStringLiteral("scripts"));
    const QString folder = root.filePath(QStringLiteral("scripts"));
    QFile(folder + QStringLiteral("/Outlook.XML")).open(QIODevice::WriteOnly);
    QFile(root.filePath(QStringLiteral("secret.xml"))).open(QIODevice::WriteOnly);

    EXPECT_EQ(FindBareFileIgnoringCase(folder, QStringLiteral("outlook.xml")),
              folder + QStringLiteral("/Outlook.XML"));
    EXPECT_EQ(FindBareFileIgnoringCase(folder, QStringLiteral("Outlook.XML")),
              folder + QStringLiteral("/Outlook.XML"));
    // Every one of these names gives an empty result: the parent and current folder names, the
    // empty name, names with a forward or back slash, and a missing file. secret.xml does exist
    // one level up, so a lookup that followed .. would find it.
    for (const char* name : {"../secret.xml", "..", ".", "", "sub/x.xml", "..\\secret.xml", "missing.xml"})
        EXPECT_TRUE(FindBareFileIgnoringCase(folder, QString::fromLatin1(name)).isEmpty()) << name;
    // A full path to an existing file is refused too, because it is not a bare name.
    EXPECT_TRUE(FindBareFileIgnoringCase(folder, root.filePath(QStringLiteral("secret.xml"))).isEmpty());
}

TEST(BareFileNames, FoldersBesideTheProgramAreFoundIgnoringCase) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkdir(QStringLiteral("Scripts"));
    QDir(root.path()).mkdir(QStringLiteral("APPLICATIONS"));
    QFile(root.filePath(QStringLiteral("presets"))).open(QIODevice::WriteOnly); // a file, not a folder
    const struct {
        const char* mName;
        const char* mFound;
    } cases[] = {
        {"scripts", "Scripts"}, {"Scripts", "Scripts"}, {"applications", "APPLICATIONS"},
        {"presets", "presets"}, {"missing", "missing"},
    };
    // A name that matches no folder, or only matches a plain file, comes back unchanged, joined to
    // the root.
    for (const auto& c : cases)
        EXPECT_EQ(FindFolderIgnoringCase(root.path(), QString::fromLatin1(c.mName)),
                  root.filePath(QString::fromLatin1(c.mFound)))
            << c.mName;
}

} // namespace
