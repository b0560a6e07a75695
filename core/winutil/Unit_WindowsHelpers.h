#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <sys/types.h>

// Small stateless look-ups over the operating system that several parts share. None of them throws;
// a failure gives the empty text or zero.

// The text as 7-bit bytes for a digest: every character above 127 is one '?', a character outside the
// BMP (a surrogate pair) too.
QByteArray SevenBitBytesOfText(QStringView aText);
// MD5 of SevenBitBytesOfText, 32 upper-case hex digits.
QString Md5HexOfText(const QString& aText);

// The user key the local service knows this user by: the effective uid in decimal.
QString CurrentUserSidText();

// The executable of the process, without the " (deleted)" mark of a replaced file; empty when unknown.
QString GetProcessImagePath(qint64 aProcessId);
// The systemd service unit (system or user manager) that the process runs in, e.g.
// "zoltupdateservice.service"; empty for a process in a session scope or outside systemd.
QString ServiceUnitOfProcess(qint64 aProcessId);
// The executable of the service running in that process; empty for a process that is no service.
QString ServicePathOfProcess(qint64 aProcessId);
// Field 22 of /proc/PID/stat (clock ticks after boot); 0 when unknown. With the process id it names a
// process once: a reused id gets another start time.
quint64 GetProcessStartTime(qint64 aProcessId);

struct TOsVersionRecord {
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
    uint32_t dwBuildNumber = 0;
    QString szSystemName; // "Linux"
    QString szRelease;    // the kernel's release text as it reports it
};
// Fills the record from the running kernel; false (record unchanged) when that cannot be read.
bool GetRealOsVersion(TOsVersionRecord& aVersion);

// Instance codes as the shell reports them: 32 and above mean success.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr int SHELL_OPEN_OK = 42;

// Opens a program, a document or an http(s) address. A program is started directly with the argument
// list (never through a shell); documents and addresses go to xdg-open and report process id 0. The
// process id of a started program is written to aProcessId (0 when none).
int ShellOpenAndWaitForIdle(const QString& aFile, const QStringList& aArguments, qint64& aProcessId);
// The text form: the parameters are split into arguments the way a command line is, so callers that
// fill caller data into an argument pattern must split the pattern first and use the list form.
int ShellOpenAndWaitForIdle(const QString& aFile, const QString& aParameters, qint64& aProcessId);

QString GetComputerNameOrDefault(const QString& aDefault);
// The name Windows would give a computer of that host name: up to the first dot, at most 15
// characters; aDefault when nothing is left.
QString ComputerNameOfHostName(const QString& aHostName, const QString& aDefault);
QString GetWindowsUserName(const QString& aDefault);

// Shell folder ids the program asks for.
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
// The folder's path, created (0700) when missing; empty for an id without an equivalent here.
QString GetSpecialFolderPath(int aCsidl);

// The installed version of a package (its Debian package name); empty when not installed.
QString GetUninstallDisplayVersion(const QString& aPackageName);
// The program a package installs under the fixed install folder of this build, when the package is
// installed and the file is there; empty otherwise. Never a path taken from outside.
QString GetUninstallDisplayIcon(const QString& aPackageName);
