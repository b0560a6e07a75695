#include "winutil/Unit_WindowsHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifndef VOX_INSTALL_BINDIR
#define VOX_INSTALL_BINDIR "/usr/bin"
#endif

namespace {

QString ProcFile(qint64 aProcessId, const char* aName) {
    return QStringLiteral("/proc/%1/%2").arg(aProcessId).arg(QLatin1String(aName));
}

QByteArray ReadSmallFile(const QString& aPath) {
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(64 * 1024);
}

bool IsValidPackageName(const QString& aName) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9+.-]+$"));
    return pattern.match(aName).hasMatch();
}

// Creates the last folder of the path private to the user when it is missing.
bool EnsureFolder(const QString& aPath) {
    if (QFileInfo(aPath).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(aPath).absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(aPath).constData(), 0700) == 0 || errno == EEXIST;
}

int OpenWithDesktop(const QString& aTarget) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return SE_ERR_NOASSOC;
    return QProcess::startDetached(opener, {aTarget}) ? SHELL_OPEN_OK : SE_ERR_NOASSOC;
}

} // namespace

QByteArray SevenBitBytesOfText(QStringView aText) {
    QByteArray bytes;
    bytes.reserve(aText.size());
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        // A character outside the BMP is one character, so one question mark.
        if (c.isHighSurrogate() && i + 1 < aText.size() && aText[i + 1].isLowSurrogate())
            ++i;
        bytes.append(c.unicode() > 127 ? '?' : static_cast<char>(c.unicode()));
    }
    return bytes;
}

QString Md5HexOfText(const QString& aText) {
    return QString::fromLatin1(
        QCryptographicHash::hash(SevenBitBytesOfText(aText), QCryptographicHash::Md5).toHex().toUpper());
}

QString CurrentUserSidText() {
    return QString::number(::geteuid());
}

QString GetProcessImagePath(qint64 aProcessId) {
    if (aProcessId <= 0)
        return QString();
    const QByteArray link = QFile::encodeName(ProcFile(aProcessId, "exe"));
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return QString();
    QString path = QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n)));
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

QString ServiceUnitOfProcess(qint64 aProcessId) {
    if (aProcessId <= 0)
        return QString();
    const QList<QByteArray> lines = ReadSmallFile(ProcFile(aProcessId, "cgroup")).split('\n');
    for (const QByteArray& line : lines) {
        // cgroup v2 has one line "0::/path"; v1 has the systemd hierarchy "N:name=systemd:/path".
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        if (!(fields[0] == "0" && fields[1].isEmpty()) && fields[1] != "name=systemd")
            continue;
        const QByteArray path = line.mid(fields[0].size() + fields[1].size() + 2);
        const QList<QByteArray> parts = path.split('/');
        // The innermost unit decides; a user manager's own unit (user@N.service) holds session
        // processes, not a service.
        for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
            if (it->endsWith(".scope") || it->endsWith(".slice"))
                break;
            if (it->endsWith(".service")) {
                if (it->startsWith("user@"))
                    break;
                return QString::fromUtf8(*it);
            }
        }
    }
    return QString();
}

QString ServicePathOfProcess(qint64 aProcessId) {
    if (ServiceUnitOfProcess(aProcessId).isEmpty())
        return QString();
    return GetProcessImagePath(aProcessId);
}

quint64 GetProcessStartTime(qint64 aProcessId) {
    if (aProcessId <= 0)
        return 0;
    const QByteArray stat = ReadSmallFile(ProcFile(aProcessId, "stat"));
    // The command name in field 2 may hold blanks and parentheses; the fields after it start after the
    // last closing parenthesis, with field 3.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    constexpr int kStartTimeIndex = 22 - 3;
    if (fields.size() <= kStartTimeIndex)
        return 0;
    bool ok = false;
    const quint64 value = fields[kStartTimeIndex].toULongLong(&ok);
    return ok ? value : 0;
}

bool GetRealOsVersion(TOsVersionRecord& aVersion) {
    struct utsname name {};
    if (::uname(&name) != 0)
        return false;
    const QString release = QString::fromUtf8(name.release);
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(release);
    aVersion.dwMajorVersion = match.captured(1).toUInt();
    aVersion.dwMinorVersion = match.captured(2).toUInt();
    aVersion.dwBuildNumber = match.captured(3).toUInt();
    aVersion.szSystemName = QString::fromUtf8(name.sysname);
    aVersion.szRelease = release;
    return true;
}

int ShellOpenAndWaitForIdle(const QString& aFile, const QStringList& aArguments, qint64& aProcessId) {
    aProcessId = 0;
    if (aFile.isEmpty())
        return SE_ERR_FNF;
    const QUrl url(aFile);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return OpenWithDesktop(aFile);
    QString path = aFile;
    if (scheme == QLatin1String("file"))
        path = url.toLocalFile();
    else if (scheme.size() > 1)
        return SE_ERR_NOASSOC; // only web addresses and local files are opened
    QFileInfo info(path);
    if (!info.exists() && !path.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(path);
        if (!found.isEmpty())
            info = QFileInfo(found);
    }
    if (!info.exists())
        return SE_ERR_FNF;
    if (info.isFile() && info.isExecutable()) {
        qint64 pid = 0;
        if (!QProcess::startDetached(info.absoluteFilePath(), aArguments, info.absolutePath(), &pid))
            return SE_ERR_ACCESSDENIED;
        // Waiting until the program is ready for input has no equivalent here; callers that need its
        // window wait for it themselves.
        aProcessId = pid;
        return SHELL_OPEN_OK;
    }
    return OpenWithDesktop(info.absoluteFilePath());
}

int ShellOpenAndWaitForIdle(const QString& aFile, const QString& aParameters, qint64& aProcessId) {
    return ShellOpenAndWaitForIdle(aFile, QProcess::splitCommand(aParameters), aProcessId);
}

QString GetComputerNameOrDefault(const QString& aDefault) {
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
        return aDefault;
    return ComputerNameOfHostName(QString::fromLocal8Bit(buffer), aDefault);
}

QString ComputerNameOfHostName(const QString& aHostName, const QString& aDefault) {
    const QString name = aHostName.section(QLatin1Char('.'), 0, 0);
    return name.isEmpty() ? aDefault : name.left(15);
}

QString GetWindowsUserName(const QString& aDefault) {
    struct passwd entry {};
    struct passwd* result = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &result) != 0 || !result || !result->pw_name)
        return aDefault;
    const QString name = QString::fromLocal8Bit(result->pw_name).left(254);
    return name.isEmpty() ? aDefault : name;
}

QString GetSpecialFolderPath(int aCsidl) {
    QStandardPaths::StandardLocation location;
    switch (aCsidl) {
    case CSIDL_LOCAL_APPDATA:
        location = QStandardPaths::GenericDataLocation;
        break;
    case CSIDL_APPDATA:
        location = QStandardPaths::GenericConfigLocation;
        break;
    case CSIDL_PERSONAL:
        location = QStandardPaths::DocumentsLocation;
        break;
    case CSIDL_DESKTOPDIRECTORY:
        location = QStandardPaths::DesktopLocation;
        break;
    default:
        return QString();
    }
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty() || !EnsureFolder(path))
        return QString();
    return path;
}

QString GetUninstallDisplayVersion(const QString& aPackageName) {
    if (!IsValidPackageName(aPackageName))
        return QString();
    QProcess query;
    query.start(QStringLiteral("dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Status}\t${Version}"), QStringLiteral("--"),
                 aPackageName});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    const QString output = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    const QString status = output.section(QLatin1Char('\t'), 0, 0);
    if (!status.endsWith(QLatin1String(" installed")) || status.contains(QLatin1String("not-installed")))
        return QString();
    return output.section(QLatin1Char('\t'), 1);
}

QString GetUninstallDisplayIcon(const QString& aPackageName) {
    if (GetUninstallDisplayVersion(aPackageName).isEmpty())
        return QString();
    const QFileInfo program(QStringLiteral(VOX_INSTALL_BINDIR "/") + aPackageName);
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}
