#include "winutil/Unit_NetworkFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>

namespace {

bool IsOctalDigit(QChar aChar) {
    return aChar >= QLatin1Char('0') && aChar <= QLatin1Char('7');
}

} // namespace

QString DecodeMountInfoField(QStringView aField) {
    QString result;
    result.reserve(aField.size());
    for (qsizetype i = 0; i < aField.size(); ++i) {
        if (aField[i] == QLatin1Char('\\') && i + 3 < aField.size() && IsOctalDigit(aField[i + 1]) &&
            IsOctalDigit(aField[i + 2]) && IsOctalDigit(aField[i + 3])) {
            const int code = (aField[i + 1].unicode() - '0') * 64 + (aField[i + 2].unicode() - '0') * 8 +
                             (aField[i + 3].unicode() - '0');
            result += QChar(code);
            i += 3;
            continue;
        }
        result += aField[i];
    }
    return result;
}

std::vector<TMountEntry> ParseMountInfo(QStringView aText) {
    std::vector<TMountEntry> mounts;
    for (QStringView line : aText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const auto fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 7)
            continue;
        qsizetype separator = -1;
        for (qsizetype i = 6; i < fields.size(); ++i) {
            if (fields[i] == u"-") {
                separator = i;
                break;
            }
        }
        if (separator < 0 || separator + 1 >= fields.size())
            continue;
        mounts.push_back({DecodeMountInfoField(fields[4]), DecodeMountInfoField(fields[separator + 1])});
    }
    return mounts;
}

bool IsNetworkFileSystemType(QStringView aType) {
    static const char* const kTypes[] = {
        "nfs",           "nfs4",       "cifs",        "smb3",      "smbfs",       "ncpfs",
        "afs",           "ceph",       "glusterfs",   "9p",        "lustre",      "gpfs",
        "davfs",         "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.gvfsd-fuse",
        "fuse.glusterfs"};
    for (const char* type : kTypes)
        if (aType == QLatin1String(type))
            return true;
    return false;
}

std::optional<TMountEntry> FindMountOfPath(const std::vector<TMountEntry>& aMounts, const QString& aPath) {
    std::optional<TMountEntry> best;
    for (const TMountEntry& mount : aMounts) {
        const QString& point = mount.MountPoint;
        const bool covers = point == QLatin1String("/") || aPath == point ||
                            (aPath.startsWith(point) && aPath.size() > point.size() &&
                             aPath[point.size()] == QLatin1Char('/'));
        // ">=": a later mount on the same point hides the earlier one.
        if (covers && (!best || point.size() >= best->MountPoint.size()))
            best = mount;
    }
    return best;
}

QString CanonicalExistingPath(const QString& aPath) {
    QString path = QDir::cleanPath(QFileInfo(aPath).absoluteFilePath());
    while (true) {
        char resolved[PATH_MAX];
        if (::realpath(QFile::encodeName(path).constData(), resolved))
            return QFile::decodeName(resolved);
        if (path == QLatin1String("/") || path.isEmpty())
            return QStringLiteral("/");
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        path = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }
}

bool IsOnNetworkFileSystem(const QString& aPath, QStringView aMountInfo) {
    const auto mount = FindMountOfPath(ParseMountInfo(aMountInfo), CanonicalExistingPath(aPath));
    return mount && IsNetworkFileSystemType(mount->FileSystemType);
}

bool IsOnNetworkFileSystem(const QString& aPath) {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    // /proc files report no size: read to the end.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return IsOnNetworkFileSystem(aPath, QString::fromUtf8(file.readAll()));
}
