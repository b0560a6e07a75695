/*
 * Finds, starts and sets up the sibling programs on a dpkg-based Linux desktop.
 * TDpkgInstalledPrograms runs dpkg-query and reads the package's desktop entry for the Exec
 * program. TSocketSiblingInstance finds a running exporter by connecting to its socket and
 * checking that the listener belongs to this user. TXdgAutostart writes autostart desktop entries.
 * ExecValue and EntryString quote a program one way, and FirstExecArgument reads it back in
 * reverse. RootOwnedProgram decides whether a path may be handed to StartElevated.
 */
#include "Unit_SiblingPrograms.h"

#include "Unit_SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// dpkg-query answers at once; a database that hangs must not hang the window with it.
constexpr int kQueryTimeoutMs = 3000;

// The value of a desktop entry's string key, as the entry's own escapes write it.
QString EntryString(const QString& aText) {
    // Only backslash, newline, tab and carriage return are escaped, so a backslash already in the
    // text is doubled: a\b becomes a\\b.
    QString out;
    for (const QChar c : aText) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The first argument of an Exec value: quotes and their escapes undone, field codes never part of it.
QString FirstExecArgument(const QString& aExec) {
    QString value;
    for (qsizetype i = 0; i < aExec.size(); ++i) {
        // The string escapes come first.
        if (aExec[i] == u'\\' && i + 1 < aExec.size()) {
            const QChar next = aExec[++i];
            value += next == u'n'   ? QChar(u'\n')
                     : next == u't' ? QChar(u'\t')
                     : next == u'r' ? QChar(u'\r')
                                    : next;
        } else {
            value += aExec[i];
        }
    }
    // Without a leading quote the argument ends at the first space, so /opt/my app/run gives
    // /opt/my.
    value = value.trimmed();
    if (!value.startsWith(u'"'))
        return value.section(u' ', 0, 0);
    // Second pass over a quoted value: a backslash keeps the next character as it is, and the
    // first unescaped quote ends the argument. Trace from ExecValue: "/a\\$" gives "/a\$" after
    // the first pass and /a$ here.
    QString argument;
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size())
            argument += value[++i];
        else if (value[i] == u'"')
            return argument;
        else
            argument += value[i];
    }
    return QString(); // no closing quote
}

QString DesktopEntryExec(const QString& aFile) {
    // An entry that cannot be opened, or has no Exec key in its [Desktop Entry] group, gives an
    // empty result.
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    // Each group header sets the flag again, so an Exec line under any other group, such as a
    // desktop action, is skipped. Only the first Exec line of the main group counts.
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return FirstExecArgument(line.mid(5));
    }
    return QString();
}

bool FillAddress(const QString& aPath, sockaddr_un& aAddress) {
    const QByteArray path = QFile::encodeName(aPath);
    // The zeroing comes first, so the copied path always ends with a zero byte. That is why a path
    // of exactly sun_path's size is refused as well.
    std::memset(&aAddress, 0, sizeof(aAddress));
    aAddress.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof(aAddress.sun_path)))
        return false;
    std::memcpy(aAddress.sun_path, path.constData(), path.size());
    return true;
}

// Only root may change it, and it is not writable by a group or by others.
bool RootOnly(const QByteArray& aPath, bool aDirectory) {
    struct stat info {};
    // lstat does not follow a link, so a link itself is never taken as the folder or file it
    // points to.
    if (::lstat(aPath.constData(), &info) != 0)
        return false;
    // A file must be a regular file with at least one execute bit set. A folder only needs to be a
    // directory.
    if (aDirectory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode) || (info.st_mode & 0111) == 0)
        return false;
    return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

bool TSystemShell::StartDetached(const QString& aProgram, const QStringList& aArguments,
                                 const QString& aWorkingDirectory) {
    // Returns whether the process could be started. The started program's own result is never
    // seen.
    return QProcess::startDetached(aProgram, aArguments, aWorkingDirectory);
}

// The program is passed to pkexec as its first argument, and "/" is the working directory.
bool TSystemShell::StartElevated(const QString& aProgram, const QStringList& aArguments) {
    // pkexec needs an absolute program; the caller has checked it.
    return QProcess::startDetached(QStringLiteral("pkexec"), QStringList{aProgram} + aArguments,
                                   QStringLiteral("/"));
}

// ---------------------------------------------------------------------------------------------------

TDpkgInstalledPrograms::TDpkgInstalledPrograms(const QString& aAdminDirectory)
    : mAdminDirectory(aAdminDirectory) {}

QString TDpkgInstalledPrograms::Query(const QStringList& aArguments) const {
    QStringList arguments;
    // An empty setting leaves the option out, so dpkg-query uses the system's database.
    if (!mAdminDirectory.isEmpty())
        arguments << QStringLiteral("--admindir=") + mAdminDirectory;
    arguments << aArguments;
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), arguments);
    // On a timeout the process is killed and waited for again so that it is reaped, and the answer
    // counts as empty.
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished(kQueryTimeoutMs);
        return QString();
    }
    // A crash or a nonzero exit, such as an unknown package, gives the same empty answer as a
    // timeout.
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    return QString::fromUtf8(query.readAllStandardOutput());
}

QString TDpkgInstalledPrograms::Version(const QString& aPackage) {
    // A name that dpkg would read as an option or a pattern names no package of ours.
    if (aPackage.isEmpty() || aPackage.startsWith(u'-') || aPackage.contains(u'*') || aPackage.contains(u'?'))
        return QString();
    const QString answer = Query(
        {QStringLiteral("-W"), QStringLiteral("-f=${Status}\\t${Version}"), QStringLiteral("--"), aPackage});
    // The status field has three words, and only a last word of "installed" counts. "install ok
    // installed\t1.2-3" gives 1.2-3; "deinstall ok config-files\t1.2-3" gives nothing.
    const QString status = answer.section(u'\t', 0, 0);
    // Removed packages keep their version in the database until purged.
    if (!status.endsWith(QLatin1String(" installed")))
        return QString();
    return answer.section(u'\t', 1).trimmed();
}

QString TDpkgInstalledPrograms::Executable(const QString& aPackage) {
    // The Version check also rejects option-like or pattern names before they reach the -L query
    // below.
    if (Version(aPackage).isEmpty())
        return QString();
    const QString files = Query({QStringLiteral("-L"), QStringLiteral("--"), aPackage});
    for (const QString& line : files.split(u'\n', Qt::SkipEmptyParts)) {
        const QFileInfo entry(line.trimmed());
        // Only a .desktop file whose parent folder is named applications is read, and the first
        // one with a usable Exec wins.
        if (entry.suffix() != u"desktop" || entry.dir().dirName() != u"applications")
            continue;
        const QString program = DesktopEntryExec(entry.filePath());
        if (program.isEmpty())
            continue;
        // A bare name is looked up on PATH. When it is not found there, the result is empty.
        return QDir::isAbsolutePath(program) ? program : QStandardPaths::findExecutable(program);
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------------

TSocketSiblingInstance::TSocketSiblingInstance(const QString& aSocketPath)
    : mSocketPath(aSocketPath) {}

QString TSocketSiblingInstance::SocketPathFor(const QString& aWindowClass) {
    // With no runtime folder the path is empty, and FillAddress then refuses it, so IsRunning is
    // false and RequestQuit fails.
    const QString folder = TSingleInstance::RuntimeDirectory();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + TSingleInstance::KeyFor(aWindowClass, QString()) +
           QStringLiteral(".sock");
}

int TSocketSiblingInstance::ConnectToOurs() const {
    sockaddr_un address{};
    if (!FillAddress(mSocketPath, address))
        return -1;
    // On success the caller owns the returned descriptor and must close it. Every failure path
    // here closes it before returning -1.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    // The listener's credentials, as the kernel recorded them when it began to listen.
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // A socket whose listener runs under another user id counts as no sibling at all.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool TSocketSiblingInstance::IsRunning() {
    const int fd = ConnectToOurs();
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool TSocketSiblingInstance::RequestQuit() {
    const int fd = ConnectToOurs();
    if (fd < 0)
        return false;
    // Five bytes are sent, without the array's terminating zero. MSG_NOSIGNAL turns a peer that
    // already closed into a failed send instead of SIGPIPE.
    static const char kQuit[] = "quit\n";
    const bool sent =
        ::send(fd, kQuit, sizeof(kQuit) - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(kQuit) - 1);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    return sent;
}

// ---------------------------------------------------------------------------------------------------

QString TXdgAutostart::FileFor(const QString& aName) {
    // An unset or relative XDG_CONFIG_HOME falls back to ~/.config.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    QString stem;
    // Anything but ASCII letters, digits, "-" and "." becomes "_", so "My Tool" gives
    // My_Tool.desktop.
    for (const QChar c : aName)
        stem += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'.' ? c : QChar(u'_');
    return folder + QStringLiteral("/autostart/") + stem + QStringLiteral(".desktop");
}

QString TXdgAutostart::ExecValue(const QString& aProgram) {
    // Always quoted, with the four characters that keep a meaning inside quotes escaped; a "%" would
    // be read as a field code.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : aProgram) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // A "%" is doubled so that it stays a literal percent. A program path /opt/x$ becomes
        // "/opt/x\$" here.
        quoted += c == u'%' ? QStringLiteral("%%") : QString(c);
    }
    quoted += u'"';
    // The quoted value then gets the entry's string escapes, so "/opt/x\$" is stored as
    // "/opt/x\\$".
    return EntryString(quoted);
}

bool TXdgAutostart::Set(const QString& aName, const QString& aProgram) {
    const QString path = FileFor(aName);
    // Creates the autostart folder when it is missing; when it cannot be created, nothing is
    // written.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + EntryString(aName) +
                         QStringLiteral("\nExec=") + ExecValue(aProgram) +
                         QStringLiteral("\nTerminal=false\n");
    file.write(text.toUtf8());
    return file.commit();
}

void TXdgAutostart::Remove(const QString& aName) {
    // The result is ignored, so removing an entry that does not exist is not an error.
    QFile::remove(FileFor(aName));
}

// ---------------------------------------------------------------------------------------------------

QStringList UpdaterArguments(const QString& aApplication, const QString& aDownloadUrl, uint16_t aLanguageId,
                             const QString& aVersion) {
    // Seven arguments, each a single list element, so a value with spaces stays one argument.
    return {QStringLiteral("/applicationname=") + aApplication,
            QStringLiteral("/applicationwindowname=") + QLatin1String(kToolWindowClass),
            QStringLiteral("/downloadurl=") + aDownloadUrl,
            QStringLiteral("/languageid=") + QString::number(aLanguageId),
            QStringLiteral("/servicename=") + QLatin1String(kUpdateServiceName),
            QStringLiteral("/showupdater"),
            QStringLiteral("/version=") + aVersion};
}

QStringList ClientInstallerArguments(const QString& aClientApplication, const QString& aDownloadUrl,
                                     uint16_t aLanguageId, const QString& aVersion) {
    return {QStringLiteral("/applicationname=") + aClientApplication,
            QStringLiteral("/downloadurl=") + aDownloadUrl,
            QStringLiteral("/languageid=") + QString::number(aLanguageId),
            QStringLiteral("/version=") + aVersion};
}

bool IsUpdateDownloadUrl(const QString& aUrl) {
    const QUrl url(aUrl, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() && url.userInfo().isEmpty();
}

QString RootOwnedProgram(const QString& aPath) {
    // The canonical path has every link resolved and is empty when the file does not exist.
    const QString resolved = QFileInfo(aPath).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    const QByteArray path = QFile::encodeName(resolved);
    if (!RootOnly(path, false))
        return QString();
    // Walks up one folder at a time and checks each one. /usr/bin/tool checks /usr/bin, then /usr,
    // then /, and the loop ends once the folder is "/".
    for (QByteArray folder = path; folder.size() > 1;) {
        const qsizetype slash = folder.lastIndexOf('/');
        folder = slash <= 0 ? QByteArray("/") : folder.left(slash);
        if (!RootOnly(folder, true))
            return QString();
    }
    return resolved;
}
