/*
 * Tests the Linux ports to sibling programs: starting the updater through pkexec, accepting update
 * addresses, choosing which programs may be elevated, writing and removing an autostart entry,
 * reading the dpkg database, and finding an exporter through its Unix socket. Each test builds
 * real files, links, scripts or environment variables in a temporary home, then checks what the
 * code returns or writes there. The exporter test also needs a helper program named by the
 * VOX_FAKE_DOSSIFLOW variable.
 */
#include "Unit_SiblingPrograms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Waits for a file a started program writes (renamed into place when complete); empty after 10 s.
QStringList WaitForLines(const QString& aPath) {
    // Polls every 10 ms for up to 10 s. If the file never appears, the open fails and the empty
    // result makes the comparison fail rather than hang.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(aPath) && waited.elapsed() < 10000)
        QThread::msleep(10);
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the last line feed.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// ASSERT_TRUE inside a void helper only returns from this helper; the calling test goes on.
void WriteExecutable(const QString& aPath, const QByteArray& aText) {
    QFile file(aPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aText);
    // Owner read, write and execute, so the script can be run.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class SiblingPortsTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, removed with the fixture; a failed creation stops
    // the test before any path is used.
    void SetUp() override { ASSERT_TRUE(mHome.isValid()); }
    QTemporaryDir mHome;
};

TEST_F(SiblingPortsTest, TheUpdaterGetsExactlyItsSevenArgumentsThroughPkexecWithNoShellInBetween) {
    // A pkexec first on PATH that records what it was asked to run.
    const QString bin = mHome.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString out = mHome.filePath(QStringLiteral("argv"));
    // The fake pkexec prints every argument on its own line into a .tmp file and then renames it,
    // so WaitForLines never reads a half-written list. The recorded paths sit inside single
    // quotes.
    WriteExecutable(bin + QStringLiteral("/pkexec"),
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(out) + ".tmp' && mv '" +
                        QFile::encodeName(out) + ".tmp' '" + QFile::encodeName(out) + "'\n");
    const QByteArray path = qgetenv("PATH");
    // Put first so it is found before any real pkexec, and restored right after the start so later
    // tests see the old PATH. The start can return before the script has run, hence the wait
    // below.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const bool started = TSystemShell().StartElevated(
        QStringLiteral("/usr/bin/true"),
        UpdaterArguments(QStringLiteral("Tavrin Quibo Plus Configuration Tool"),
                         QStringLiteral("https://127.0.0.1:8443/u.pkg?a=1&b=\"2\""), 19,
                         QStringLiteral("5.3.1")));
    qputenv("PATH", path);
    ASSERT_TRUE(started);
    // The program path followed by seven arguments, each arriving as one line exactly as given.
    // The quotes and & in the address come through unchanged, as no shell parsing took place.
    EXPECT_EQ(WaitForLines(out), (QStringList{
                                     QStringLiteral("/usr/bin/true"),
                                     QStringLiteral("/applicationname=Tavrin Quibo Plus Configuration Tool"),
                                     QStringLiteral("/applicationwindowname=Configuration2014_$$#QRV#$$"),
                                     QStringLiteral("/downloadurl=https://127.0.0.1:8443/u.pkg?a=1&b=\"2\""),
                                     QStringLiteral("/languageid=19"),
                                     QStringLiteral("/servicename=ZoltUpdateService"),
                                     QStringLiteral("/showupdater"),
                                     QStringLiteral("/version=5.3.1"),
                                 }));
}

TEST(SiblingRulesTest, OnlyHttpsAddressesWithAHostGoToTheUpdater) {
    // Only https, in any case, with a host and no user information is accepted. An empty text, a
    // missing scheme, http, file and an empty host are refused.
    const std::pair<const char*, bool> cases[] = {
        {"https://dl.voxidra.com/u.pkg", true},
        {"https://127.0.0.1:8443/u.pkg", true},
        {"http://dl.voxidra.com/u.pkg", false},
        {"file:///tmp/u.pkg", false},
        {"", false},
        {"https:///u.pkg", false},
        {"https://user:pw@dl.example/u", false},
        {"HTTPS://dl.voxidra.com/u.pkg", true},
        {"dl.voxidra.com/u.pkg", false},
    };
    for (const auto& [url, accepted] : cases)
        EXPECT_EQ(IsUpdateDownloadUrl(QString::fromLatin1(url)), accepted) << url;
}

TEST_F(SiblingPortsTest, OnlyAProgramRootAloneCanChangeMayBeElevated) {
    const QString own = mHome.filePath(QStringLiteral("own"));
    WriteExecutable(own, "#!/bin/sh\n");
    const QString link = mHome.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/true"), link));
    const QString linkToOwn = mHome.filePath(QStringLiteral("link-to-own"));
    ASSERT_TRUE(QFile::link(own, linkToOwn));
    // RootOwnedProgram returns the path with links followed when the target passes, and an empty
    // text otherwise. A file or link target in the test's own folder, a missing path, a
    // non-executable file and a directory all give empty text.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/usr/bin/true"), QStringLiteral("/usr/bin/true")},
        // A link in the user's folder is followed: what runs is the root-owned file.
        {link, QStringLiteral("/usr/bin/true")},
        {own, QString()},
        {linkToOwn, QString()},
        {mHome.filePath(QStringLiteral("missing")), QString()},
        // Root's, but not a program.
        {QStringLiteral("/etc/passwd"), QString()},
        {QStringLiteral("/usr/bin"), QString()},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(RootOwnedProgram(path), expected) << path.toStdString();
}

TEST(SiblingRulesTest, TheAutostartEntryQuotesTheProgramAsDesktopEntriesRead) {
    // Every value is wrapped in double quotes, so a space stays inside one argument. A real line
    // feed in the path comes out as the two characters backslash and n.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/tavrin/Dossiflow", R"("/opt/tavrin/Dossiflow")"},
        {"/opt/Tavrin Quibo/Dossiflow", R"("/opt/Tavrin Quibo/Dossiflow")"},
        // $, `, " and \ escaped inside the quotes, and that escape's backslash escaped once more as
        // the entry's strings require; % doubled, or it would be a field code.
        {"/opt/$HOME/`x`/Dossiflow", R"("/opt/\\$HOME/\\`x\\`/Dossiflow")"},
        {"/opt/a\"b/Dossiflow", R"("/opt/a\\"b/Dossiflow")"},
        {"/opt/a\\b/Dossiflow", R"("/opt/a\\\\b/Dossiflow")"},
        {"/opt/100%/Dossiflow", R"("/opt/100%%/Dossiflow")"},
        {"/opt/a\nb", R"("/opt/a\nb")"},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(TXdgAutostart::ExecValue(QString::fromUtf8(path)), QString::fromUtf8(exec)) << path;
}

TEST_F(SiblingPortsTest, TheAutostartEntryIsWrittenAndRemoved) {
    // Moves the configuration folder into the temporary home, so the entry lands under
    // config/autostart there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mHome.filePath(QStringLiteral("config"))));
    TXdgAutostart autostart;
    const QString name = QStringLiteral("Tavrin Quibo Plus Dossiflow");
    const QString file = TXdgAutostart::FileFor(name);
    // Spaces in the name become underscores, and .desktop is appended.
    EXPECT_EQ(file, mHome.filePath(QStringLiteral("config/autostart/Tavrin_Quibo_Plus_Dossiflow.desktop")));
    ASSERT_TRUE(autostart.Set(name, QStringLiteral("/opt/Tavrin Quibo/Dossiflow")));
    QFile entry(file);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte, with the Exec value quoted as ExecValue would
    // quote it.
    EXPECT_EQ(entry.readAll(), "[Desktop Entry]\nType=Application\nName=Tavrin Quibo Plus Dossiflow\n"
                               "Exec=\"/opt/Tavrin Quibo/Dossiflow\"\nTerminal=false\n");
    entry.close();
    autostart.Remove(name);
    EXPECT_FALSE(QFile::exists(file));
    autostart.Remove(name); // nothing there: nothing happens
}

TEST_F(SiblingPortsTest, ThePackageDatabaseGivesTheInstalledVersionAndTheDesktopEntrysProgram) {
    const QString database = mHome.filePath(QStringLiteral("dpkg"));
    ASSERT_TRUE(QDir().mkpath(database + QStringLiteral("/info")));
    const QString applications = mHome.filePath(QStringLiteral("usr/share/applications"));
    ASSERT_TRUE(QDir().mkpath(applications));
    auto write = [](const QString& aPath, const QByteArray& aText) {
        QFile file(aPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aText);
    };
    const QByteArray fields =
        "Maintainer: Voxidra <dev@voxidra.example>\nArchitecture: amd64\nDescription: x\n";
    // Three stanzas separated by blank lines. Only the package whose status reads "install ok
    // installed" counts, so the one left with config files has no version.
    write(database + QStringLiteral("/status"),
          "Package: tavrin-tool\nStatus: install ok installed\nVersion: 5.2\n" + fields +
              "\nPackage: tavrin-client\nStatus: install ok installed\nVersion: 3.0-1\n" + fields +
              "\nPackage: tavrin-gone\nStatus: deinstall ok config-files\nVersion: 1.0\n" + fields);
    const QString client = mHome.filePath(QStringLiteral("opt/Tavrin Client/client"));
    // The package's .list names its files, and that is how its desktop entry is found.
    write(database + QStringLiteral("/info/tavrin-client.list"),
          QFile::encodeName(mHome.filePath(QStringLiteral("opt/Tavrin Client"))) + "\n" +
              QFile::encodeName(applications + QStringLiteral("/tavrin-client.desktop")) + "\n");
    // An action group with another Exec comes first. Only the [Desktop Entry] group's Exec may be
    // used, with the quotes taken off and the %U field code dropped.
    write(applications + QStringLiteral("/tavrin-client.desktop"),
          "[Desktop Action New]\nExec=/wrong\n[Desktop Entry]\nName=Client\nExec=\"" +
              QFile::encodeName(client) + "\" %U\n");

    TDpkgInstalledPrograms programs(database);
    // An empty name, an option-like name and a pattern give empty text, just like an unknown
    // package.
    const std::pair<const char*, const char*> versions[] = {
        {"tavrin-tool", "5.2"}, {"tavrin-client", "3.0-1"}, {"tavrin-gone", ""}, {"unknown", ""}, {"", ""},
        {"--help", ""},         {"tavrin-*", ""},
    };
    for (const auto& [package, version] : versions)
        EXPECT_EQ(programs.Version(QString::fromLatin1(package)), QString::fromLatin1(version)) << package;
    EXPECT_EQ(programs.Executable(QStringLiteral("tavrin-client")), client);
    EXPECT_EQ(programs.Executable(QStringLiteral("tavrin-tool")), QString()) << "no desktop entry";
    EXPECT_EQ(programs.Executable(QStringLiteral("tavrin-gone")), QString());
}

// Before the helper runs nothing listens, so the instance is not running and a quit request
// reaches no one.
TEST_F(SiblingPortsTest, TheExporterIsFoundThroughItsSocketAndEndsOnQuit) {
    const QString socket = mHome.filePath(QStringLiteral("exporter.sock"));
    const QString log = mHome.filePath(QStringLiteral("exporter.log"));
    TSocketSiblingInstance exporter(socket);
    EXPECT_FALSE(exporter.IsRunning());
    EXPECT_FALSE(exporter.RequestQuit());

    const QString fake = qEnvironmentVariable("VOX_FAKE_DOSSIFLOW");
    // Stops here when the helper program is not named in the environment.
    ASSERT_FALSE(fake.isEmpty());
    QProcess process;
    process.start(fake, {QStringLiteral("--socket"), socket, QStringLiteral("--log"), log});
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Polls for up to 10 s while the helper creates its socket.
    while (!exporter.IsRunning() && waited.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(exporter.IsRunning());

    // The helper must end by itself within 10 s after the request, after which the socket no
    // longer answers.
    EXPECT_TRUE(exporter.RequestQuit());
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_FALSE(exporter.IsRunning());
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The log shows the helper started, listened and received the quit, in that order.
    EXPECT_EQ(written.readAll(), "started\nlistening\nquit\n");
}

} // namespace
