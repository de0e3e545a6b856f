// Mounted volumes: which mounts a user would know as volumes, which are network shares, labels.
#include "browser/shell/Volumes.h"

#include "browser/shell/ShellPaths.h"

#include <QFile>

namespace vd::browser::shell {

namespace {

// Types that isUserVolume always rejects, before it looks at the device or mount point. The set is
// built once, on first call.
const QSet<QByteArray>& pseudoFileSystems() {
    static const QSet<QByteArray> types = {
        "proc",        "sysfs",           "tmpfs",      "devtmpfs", "devpts",    "overlay",
        "squashfs",    "cgroup",          "cgroup2",    "mqueue",   "debugfs",   "tracefs",
        "securityfs",  "pstore",          "bpf",        "configfs", "fusectl",   "hugetlbfs",
        "autofs",      "binfmt_misc",     "efivarfs",   "ramfs",    "nsfs",      "rpc_pipefs",
        "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs", "nfsd",     "selinuxfs", "none"};
    return types;
}

// Read when the Desktop is listed (and at first use), not for every item.
MountTable& mountTable() {
    // The one table that refreshMountTable replaces and mounts returns. Callers holding a
    // reference see new contents after a refresh.
    static MountTable table;
    return table;
}

} // namespace

const MountTable& refreshMountTable() {
    // Built apart and moved in whole, so the shared table never shows a half-read state.
    MountTable fresh;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QByteArray mount = QFile::encodeName(v.rootPath());
        // A network mount point is recorded even when QStorageInfo reports the volume as invalid
        // or isUserVolume rejects it.
        if (isNetworkFileSystem(v.fileSystemType()))
            fresh.networkMounts.insert(mount);
        if (v.isValid() && isUserVolume(v.fileSystemType(), mount, v.device()))
            fresh.volumes << v;
    }
    mountTable() = std::move(fresh);
    return mountTable();
}

const MountTable& mounts() {
    // Set before the read, so mounts reads the table at most once. Only refreshMountTable reads it
    // again.
    static bool read = false;
    if (!read) {
        read = true;
        refreshMountTable();
    }
    return mountTable();
}

bool isNetworkFileSystem(const QByteArray& fsType) {
    static const QSet<QByteArray> network = {"nfs",   "nfs4",       "cifs",      "smb3",
                                             "smbfs", "fuse.sshfs", "afs",       "ncpfs",
                                             "9p",    "ceph",       "glusterfs", "davfs"};
    return network.contains(fsType);
}

bool isUserVolume(const QByteArray& fsType, const QByteArray& mountPoint,
                  const QByteArray& device) {
    // The root and pseudo types are ruled out first. The network check comes before the device
    // check because a share's device is not a /dev node.
    if (mountPoint.isEmpty() || mountPoint == "/" || pseudoFileSystems().contains(fsType))
        return false;
    if (isNetworkFileSystem(fsType))
        return true;
    if (!device.startsWith("/dev/"))
        return false;
    static const QByteArray systemPlaces[] = {"/proc", "/sys",  "/dev",     "/run",
                                              "/boot", "/snap", "/var/lib", "/efi"};
    // Removable media under /run/media are kept even though /run is a system place.
    const bool removableMedia = mountPoint.startsWith("/run/media/");
    // Only exact matches or prefixes followed by '/' are excluded, so "/bootdata" stays while
    // "/boot/efi" goes.
    for (const QByteArray& place : systemPlaces)
        if (!removableMedia && (mountPoint == place || mountPoint.startsWith(place + '/')))
            return false;
    return true;
}

QString volumeLabel(const QByteArray& mount) {
    const QStorageInfo info(QFile::decodeName(mount));
    if (!info.name().isEmpty())
        return info.name();
    // "/mnt/usb" gives "usb". A mount point that ends in '/' has an empty last name and shows
    // whole.
    const QByteArray last = mount.mid(mount.lastIndexOf('/') + 1);
    return last.isEmpty() ? pathText(mount) : pathText(last);
}

} // namespace vd::browser::shell
