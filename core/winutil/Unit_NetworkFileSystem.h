#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Whether a path lies on a file system that another computer serves. The Windows version refused
// paths on mapped network drives and UNC paths; here the mount that holds the path is looked up in
// /proc/self/mountinfo and judged by its file-system type.

struct TMountEntry {
    QString MountPoint;
    QString FileSystemType;
};

// The mounts of a mountinfo text in its order (later mounts cover earlier ones on the same point);
// lines that do not have the form are skipped.
std::vector<TMountEntry> ParseMountInfo(QStringView aText);

// A mountinfo field with its octal escapes (\040 for a blank, \011, \012, \134) undone.
QString DecodeMountInfoField(QStringView aField);

// nfs, cifs, sshfs and their kin, as mountinfo names them; local and virtual file systems are not.
bool IsNetworkFileSystemType(QStringView aType);
// The same for the kind statfs(2) reports (f_type); FUSE clients cannot be told apart by it.
bool IsNetworkFileSystemMagic(qint64 aMagic);

// The mount holding an absolute, canonical path: the longest mount point that is a prefix of it on
// whole path components, the later one of equal points.
std::optional<TMountEntry> FindMountOfPath(const std::vector<TMountEntry>& aMounts, const QString& aPath);

// aPath made absolute with its links resolved; for a path that does not exist, its nearest existing
// folder, which is where it would be made.
QString CanonicalExistingPath(const QString& aPath);

// True when the canonical form of aPath lies on a network file system of aMountInfo.
bool IsOnNetworkFileSystem(const QString& aPath, QStringView aMountInfo);
// The same against the mounts this process sees now; where /proc/self/mountinfo cannot be read, by
// the kind of file system statfs(2) reports for the path.
bool IsOnNetworkFileSystem(const QString& aPath);
