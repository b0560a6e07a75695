#include "winutil/Unit_NetworkFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A mountinfo text of this machine's shape: a root, a local data disk, NFS and CIFS shares (one with
// a blank in its name), sshfs, GVFS and a local disk mounted later over the NFS point.
const char* const kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 8:2 / /mnt/nfsdata rw,relatime shared:2 - xfs /dev/sda2 rw\n"
    "31 22 0:40 / /mnt/nfs rw,relatime shared:3 - nfs4 server:/export rw,vers=4.2\n"
    "32 22 0:41 / /mnt/share\\040two rw,relatime - cifs //server/share rw\n"
    "33 22 0:42 / /home/jan/remote rw,nosuid,nodev - fuse.sshfs jan@host:/ rw\n"
    "34 22 0:43 / /run/user/1000/gvfs rw,nosuid,nodev master:9 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "35 22 0:44 / /mnt/stacked rw - nfs server:/a rw\n"
    "36 22 8:3 / /mnt/stacked rw - ext4 /dev/sda3 rw\n"
    "garbage line\n";

} // namespace

TEST(NetworkFileSystem, JudgesThePathByTheMountThatHoldsIt) {
    const auto mounts = ParseMountInfo(QString::fromLatin1(kMountInfo));
    ASSERT_EQ(mounts.size(), 8u);
    struct Case {
        const char* path;
        const char* mountPoint;
        bool network;
    };
    const Case cases[] = {
        {"/home/jan/a.xlsx", "/", false},
        {"/mnt/nfs/contacts.csv", "/mnt/nfs", true},
        {"/mnt/nfs", "/mnt/nfs", true},
        // Prefixes count on whole path components only.
        {"/mnt/nfsdata/contacts.csv", "/mnt/nfsdata", false},
        {"/mnt/share two/book.xls", "/mnt/share two", true},
        {"/mnt/share/book.xls", "/", false},
        {"/home/jan/remote/x.csv", "/home/jan/remote", true},
        {"/run/user/1000/gvfs/smb-share:server=s,share=d/x.csv", "/run/user/1000/gvfs", true},
        // The local disk mounted later hides the NFS share under it.
        {"/mnt/stacked/x.csv", "/mnt/stacked", false},
    };
    for (const Case& c : cases) {
        const auto mount = FindMountOfPath(mounts, QString::fromUtf8(c.path));
        ASSERT_TRUE(mount) << c.path;
        EXPECT_EQ(mount->MountPoint, QString::fromUtf8(c.mountPoint)) << c.path;
        EXPECT_EQ(IsNetworkFileSystemType(mount->FileSystemType), c.network) << c.path;
    }
}

TEST(NetworkFileSystem, KnowsTheNetworkTypesAndNotTheLocalOnes) {
    for (const char* type : {"nfs",
                             "nfs4",
                             "cifs",
                             "smb3",
                             "smbfs",
                             "fuse.sshfs",
                             "fuse.rclone",
                             "9p",
                             "ceph",
                             "fuse.smbnetfs",
                             "fuse.curlftpfs",
                             "fuse.ceph-fuse",
                             "fuse.mfs",
                             "fuse.juicefs",
                             "fuse.gcsfuse",
                             "beegfs",
                             "afs",
                             "coda",
                             "ocfs2",
                             "gfs2",
                             "fuse.glusterfs",
                             "fuse.kio-fuse",
                             "fuse.davfs",
                             "vboxsf",
                             "fuse.httpdirfs"})
        EXPECT_TRUE(IsNetworkFileSystemType(QString::fromLatin1(type))) << type;
    // Local disks, virtual file systems and FUSE clients that show local files in another way.
    for (const char* type : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "fuse", "fuseblk", "proc", "nfsd",
                             "rpc_pipefs", "fuse.gocryptfs", "fuse.encfs", "fuse.lxcfs", "fuse.squashfuse",
                             "fuse.fuse-overlayfs", "fuse.sshfs2", "autofs", ""})
        EXPECT_FALSE(IsNetworkFileSystemType(QString::fromLatin1(type))) << type;
    // What statfs(2) reports where mountinfo cannot be read: FUSE cannot be told apart there.
    for (const qint64 magic : {0x6969LL, 0xFF534D42LL, 0xFE534D42LL, 0x00C36400LL, 0x01021997LL})
        EXPECT_TRUE(IsNetworkFileSystemMagic(magic)) << std::hex << magic;
    for (const qint64 magic : {0xEF53LL, 0x58465342LL, 0x01021994LL, 0x65735546LL, 0x794C7630LL})
        EXPECT_FALSE(IsNetworkFileSystemMagic(magic)) << std::hex << magic;
}

TEST(NetworkFileSystem, DecodesEscapedBlanksTabsAndBackslashes) {
    EXPECT_EQ(DecodeMountInfoField(u"/a\\040b\\011c\\134d"), QStringLiteral("/a b\tc\\d"));
    EXPECT_EQ(DecodeMountInfoField(u"/end\\04"), QStringLiteral("/end\\04"));
}

TEST(NetworkFileSystem, ResolvesLinksAndMissingFilesBeforeJudging) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = CanonicalExistingPath(folder.path());
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("share")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/share"), root + QStringLiteral("/link")));
    const QString mountInfo = QStringLiteral("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                             "31 22 0:40 / ") +
                              root + QStringLiteral("/share rw - nfs server:/export rw\n");
    // Through a link, and for a file that is still to be made, the share's mount decides.
    EXPECT_TRUE(IsOnNetworkFileSystem(root + QStringLiteral("/link/book.xlsx"), mountInfo));
    EXPECT_TRUE(IsOnNetworkFileSystem(root + QStringLiteral("/share/new/deeper.csv"), mountInfo));
    EXPECT_FALSE(IsOnNetworkFileSystem(root + QStringLiteral("/book.xlsx"), mountInfo));
    EXPECT_FALSE(IsOnNetworkFileSystem(root + QStringLiteral("/book.xlsx")));
}
