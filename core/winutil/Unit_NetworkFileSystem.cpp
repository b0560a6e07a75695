#include "winutil/Unit_NetworkFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <sys/vfs.h>
#include <type_traits>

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
    // The type field as the kernel writes it: the kernel's own clients by their names, FUSE clients as
    // "fuse." and the name the client gives (most give their program's name).
    static const char* const kTypes[] = {
        // Kernel clients: NFS (nfs-common), SMB (cifs-utils; smbfs and smb3 as older and newer
        // kernels name it), NetWare, AFS (kAFS and openafs-client), Coda, Ceph, 9P, and the cluster
        // file systems whose disks other computers write at the same time (OCFS2, GFS2), with
        // those Debian does not ship but sites install (Lustre, GPFS, BeeGFS, OrangeFS).
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "ncp", "afs", "openafs", "coda", "ceph", "9p",
        "ocfs2", "gfs2", "lustre", "gpfs", "beegfs", "orangefs", "pvfs2",
        // Shared folders of the host of a virtual machine (VirtualBox, VMware's open-vm-tools, and
        // virtio-fs) live on another computer as far as this one is concerned.
        "vboxsf", "vmhgfs", "virtiofs", "fuse.vmhgfs-fuse",
        // WebDAV through davfs2, which mounts with the kernel's Coda or FUSE driver.
        "davfs", "fuse.davfs", "fuse.davfs2",
        // FUSE clients Debian ships: sshfs, rclone, s3fs, smbnetfs, curlftpfs, httpfs2, httpdirfs,
        // GVFS (gvfs-fuse) and KDE's kio-fuse, GlusterFS, ceph-fuse and rbd-fuse, MooseFS (mfsmount),
        // LizardFS, the FUSE OpenAFS client, XRootD, GNUnet, erfs, nbdfuse (libnbd-bin), and obexfs
        // (a phone's files over Bluetooth); and those sites install from elsewhere (JuiceFS, gcsfuse, S3QL,
        // goofys,
        // CernVM-FS, XtreemFS, SeaweedFS, Quobyte, blobfuse).
        "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.smbnetfs", "fuse.curlftpfs", "fuse.httpfs2",
        "fuse.httpdirfs", "fuse.gvfsd-fuse", "fuse.gvfs-fuse-daemon", "fuse.kio-fuse", "fuse.glusterfs",
        "fuse.ceph-fuse", "fuse.ceph", "fuse.rbd-fuse", "fuse.mfs", "fuse.mfsmount", "fuse.lizardfs",
        "fuse.afsd", "fuse.afsd.fuse", "fuse.openafs", "fuse.httpfs2-ssl", "fuse.httpfs2-mt",
        "fuse.httpfs2-ssl-mt", "fuse.nbdfuse", "fuse.xrootdfs", "fuse.gnunet-fuse", "fuse.erfs",
        "fuse.obexfs", "fuse.juicefs", "fuse.gcsfuse", "fuse.s3ql", "fuse.goofys", "fuse.cvmfs2",
        "fuse.xtreemfs", "fuse.seaweedfs", "fuse.weed", "fuse.quobyte", "fuse.blobfuse", "fuse.blobfuse2"};
    for (const char* type : kTypes)
        if (aType == QLatin1String(type))
            return true;
    return false;
}

bool IsNetworkFileSystemMagic(qint64 aMagic) {
    // The kernel's numbers for the clients above (linux/magic.h and the clients' own headers). FUSE
    // has one number for every client, local or not, so it cannot be told here.
    static const qint64 kMagics[] = {
        0x6969,     // NFS
        0xFF534D42, // CIFS
        0xFE534D42, // SMB 2 and 3
        0x517B,     // smbfs
        0x564C,     // NetWare
        0x5346414F, // AFS
        0x6B414653, // kAFS
        0x73757245, // Coda
        0x00C36400, // Ceph
        0x01021997, // 9P
        0x7461636F, // OCFS2
        0x01161970, // GFS2
        0x0BD00BD0, // Lustre
        0x47504653, // GPFS
        0x19830326, // BeeGFS
        0x20030528, // OrangeFS
        0x786F4256, // VirtualBox shared folders
    };
    return std::find(std::begin(kMagics), std::end(kMagics), aMagic) != std::end(kMagics);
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
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        if (!text.isEmpty())
            return IsOnNetworkFileSystem(aPath, QString::fromUtf8(text));
    }
    // Without /proc (a sandbox or container that does not mount it) the kernel still tells the kind
    // of file system that holds the path; only FUSE clients go unrecognised then.
    struct statfs about {};
    if (::statfs(QFile::encodeName(CanonicalExistingPath(aPath)).constData(), &about) != 0)
        return false;
    return IsNetworkFileSystemMagic(
        static_cast<qint64>(static_cast<std::make_unsigned_t<decltype(about.f_type)>>(about.f_type)));
}
