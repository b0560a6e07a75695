/*
 * Checks system helpers against what the running Linux system reports for the same fact. Processes
 * and uptime are checked against /proc and sysconf, the user and host against the id and uname
 * tools, installed versions against the package database, and folders against XDG_DATA_HOME.
 * SystemAnswer and UptimeTicks compute the reference values, and each test compares helper answers
 * with them or with fixed tables. Child processes are waited for at most 30 seconds.
 */
#include "winutil/Unit_WindowsHelpers.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The digest is upper-case hex, and each character outside ASCII is hashed as one '?'. The table
// pins exact digests for the empty text, for "abc" and for "?" itself.
TEST(WindowsHelpers, Md5HexOfTextCountsNonAsciiAsQuestionMark) {
    const struct {
        QString text;
        const char* digest;
    } cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("?"), "D1457B72C3FB323A2671125AEF3EAB5D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5HexOfText(c.text), QLatin1String(c.digest)) << qPrintable(c.text);
    EXPECT_EQ(Md5HexOfText(QStringLiteral("caf\u00E9 \u20AC")), Md5HexOfText(QStringLiteral("caf? ?")));
    EXPECT_EQ(Md5HexOfText(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                             "b")),
              Md5HexOfText(QStringLiteral("a?b")));
}

// What a system tool says, without its line end.
QString SystemAnswer(const QString& aProgram, const QStringList& aArguments) {
    QProcess process;
    process.start(aProgram, aArguments);
    // A tool that times out or exits non-zero gives a visible marker such as <id failed>, not an
    // empty text that an empty helper answer would match.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(aProgram);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The kernel's uptime in clock ticks, the unit of a process's start time.
double UptimeTicks() {
    QFile file(QStringLiteral("/proc/uptime"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The first field of /proc/uptime is seconds since boot; with 100 ticks per second, 12345.67
    // seconds becomes 1234567 ticks.
    return file.readAll().split(' ').value(0).toDouble() * static_cast<double>(::sysconf(_SC_CLK_TCK));
}

TEST(WindowsHelpers, UserAndProcessLookups) {
    // The user's id text is the effective uid in decimal, and the image path is the fully resolved
    // path of the running executable.
    EXPECT_EQ(CurrentUserSidText(), QString::number(::geteuid()));
    EXPECT_EQ(GetProcessImagePath(::getpid()),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    EXPECT_EQ(GetProcessImagePath(0), QString());
    EXPECT_EQ(GetWindowsUserName(QStringLiteral("fallback")),
              SystemAnswer(QStringLiteral("id"), {QStringLiteral("-un")}));
    // This computer's name is the one its host name gives.
    EXPECT_EQ(GetComputerNameOrDefault(QStringLiteral("fallback")),
              ComputerNameOfHostName(SystemAnswer(QStringLiteral("uname"), {QStringLiteral("-n")}),
                                     QStringLiteral("fallback")));
}

// A computer is named as Windows names it: the host name up to its first dot, at most 15 characters. A
// test machine's short host name shows neither rule, so the host names are given here.
TEST(WindowsHelpers, TheComputerNameOfAHostName) {
    struct Case {
        const char* mHostName;
        const char* mExpected;
    };
    // A leading dot leaves nothing before it, so that name and the empty one both give the
    // fallback; the 15-character cut holds for a longer name and leaves an exactly 15-character
    // name whole.
    const Case cases[] = {
        {"workstation-of-jan-jansen.office.example.com", "workstation-of-"},
        {"pc-07.local", "pc-07"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno"},
        {"abcdefghijklmno", "abcdefghijklmno"},
        {"pc", "pc"},
        {".example.com", "fallback"},
        {"", "fallback"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputerNameOfHostName(QString::fromLatin1(c.mHostName), QStringLiteral("fallback")),
                  QString::fromLatin1(c.mExpected))
            << c.mHostName;
}

// Uptime is read just before and just after the child starts, so the child's start time, in ticks
// since boot, must fall between the two readings.
TEST(WindowsHelpers, AProcessStartsWhenTheKernelsClockSaysItStarted) {
    const double before = UptimeTicks();
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted(30000));
    const double after = UptimeTicks();
    const quint64 started = GetProcessStartTime(child.processId());
    child.kill();
    child.waitForFinished(30000);
    // Uptime has a hundredth of a second; a tick either way is rounding.
    EXPECT_GE(static_cast<double>(started), before - 1);
    EXPECT_LE(static_cast<double>(started), after + 1);
    EXPECT_LE(GetProcessStartTime(::getpid()), started) << "this test started before its child";
    EXPECT_EQ(GetProcessStartTime(0), 0u);
}

TEST(WindowsHelpers, ProcessThatIsNoServiceHasNoServicePath) {
    // A test runs in a session or a container, never as a service unit of its own.
    if (!ServiceUnitOfProcess(::getpid()).isEmpty())
        GTEST_SKIP() << "this test process runs inside a service unit";
    EXPECT_EQ(ServicePathOfProcess(::getpid()), QString());
    EXPECT_EQ(ServicePathOfProcess(0), QString());
    EXPECT_EQ(ServicePathOfProcess(999999999), QString());
}

TEST(WindowsHelpers, RealOsVersionComesFromTheKernel) {
    TOsVersionRecord version;
    // Besides the name Linux, the major number must exceed 2 and the release text must begin with
    // it and a dot, e.g. major 6 with release 6.8.0.
    ASSERT_TRUE(GetRealOsVersion(version));
    EXPECT_EQ(version.szSystemName, QStringLiteral("Linux"));
    EXPECT_GT(version.dwMajorVersion, 2u);
    EXPECT_TRUE(version.szRelease.startsWith(QString::number(version.dwMajorVersion) + QLatin1Char('.')));
}

TEST(WindowsHelpers, ShellOpenOfAMissingFileFailsAtOnce) {
    qint64 pid = 123;
    // Results below 32 count as failure and 32 or more as success; a failed open also sets the pid
    // to 0, here overwriting 123.
    EXPECT_LT(ShellOpenAndWaitForIdle(QStringLiteral("/nonexistent/program"), QString(), pid), 32);
    EXPECT_EQ(pid, 0);
    EXPECT_LT(ShellOpenAndWaitForIdle(QString(), QString(), pid), 32);
    EXPECT_LT(ShellOpenAndWaitForIdle(QStringLiteral("javascript:alert(1)"), QString(), pid), 32);
}

TEST(WindowsHelpers, ShellOpenPassesArgumentsWithoutAShell) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.path() + QStringLiteral("/echo-args.sh");
    const QString output = folder.path() + QStringLiteral("/args.txt");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes one argument per line to args.tmp and renames it to args.txt
        // afterwards, so args.txt only appears once it is complete.
        file.write(
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
            "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    }
    // Owner-only read, write and execute, so the file can be run through its #! line.
    ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0700), 0);
    // Caller data with shell syntax must arrive as plain arguments.
    const QStringList arguments = {QStringLiteral("one two"), QStringLiteral("; touch pwned"),
                                   QStringLiteral("$(id)")};
    qint64 pid = 0;
    EXPECT_GE(ShellOpenAndWaitForIdle(script, arguments, pid), 32);
    EXPECT_GT(pid, 0);
    // Polls up to 100 times at 50 ms, five seconds in all, because the script may still be running
    // when the open call returns.
    for (int i = 0; i < 100 && !QFileInfo::exists(output); ++i)
        QThread::msleep(50);
    QFile result(output);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // Three lines come back exactly as given: the space inside the first argument is kept and
    // $(id) is not expanded.
    EXPECT_EQ(QString::fromUtf8(result.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), arguments);
    // The touch inside the second argument never ran, neither in the temporary folder nor in the
    // working folder.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
}

TEST(WindowsHelpers, SpecialFoldersAreCreatedPrivate) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QString data = home.path() + QStringLiteral("/share");
    // The share folder does not exist yet, so the helper must create it, and the mode check below
    // sees the mode it chose.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA), data);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(data).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // An unknown folder id yields an empty path.
    EXPECT_EQ(GetSpecialFolderPath(0x7777), QString());
    qputenv("XDG_DATA_HOME", oldData);
}

TEST(WindowsHelpers, InstalledVersionsComeFromThePackageDatabase) {
    // The package tool's own package is expected to be installed, so its version text is
    // non-empty.
    EXPECT_FALSE(GetUninstallDisplayVersion(QStringLiteral("dpkg")).isEmpty());
    EXPECT_EQ(GetUninstallDisplayVersion(QStringLiteral("no-such-package-vox")), QString());
    // A name that is no package name never reaches the package tool as an option.
    EXPECT_EQ(GetUninstallDisplayVersion(QStringLiteral("--help")), QString());
    EXPECT_EQ(GetUninstallDisplayIcon(QStringLiteral("no-such-package-vox")), QString());
}

} // namespace
