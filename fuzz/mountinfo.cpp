// /proc/self/mountinfo as the kernel writes it, and as a broken or hostile text: every mount read has
// its fields decoded, and the mount found for a path covers that path on whole components.
#include "FuzzSupport.h"

#include "winutil/Unit_NetworkFileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString text = FuzzText(aData, aSize);
    const auto mounts = ParseMountInfo(text);
    for (const TMountEntry& mount : mounts) {
        (void)IsNetworkFileSystemType(mount.FileSystemType);
        if (mount.MountPoint.contains(QLatin1Char(' ')) && !text.contains(QLatin1String("\\040")))
            FuzzFinding("a blank inside a field that has none", mount.MountPoint);
        const QString path = mount.MountPoint + QStringLiteral("/x");
        const auto found = FindMountOfPath(mounts, path);
        if (!found)
            FuzzFinding("no mount for a path below a mount point", path);
        const QString& point = found->MountPoint;
        if (point != QLatin1String("/") && path != point && !path.startsWith(point + QLatin1Char('/')))
            FuzzFinding("a mount that does not cover the path", path + QStringLiteral(" in ") + point);
        if (point.size() < mount.MountPoint.size())
            FuzzFinding("a shorter mount point won over a longer one", path);
    }
    // Each field decodes to at most as many characters as it has.
    if (DecodeMountInfoField(text).size() > text.size())
        FuzzFinding("a decoded field grew", text);
    return 0;
}
