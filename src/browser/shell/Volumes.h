#pragma once

// Mounted volumes: which mounts a user would know as volumes, which are network shares, labels.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStorageInfo>
#include <QString>

namespace vd::browser::shell {

// Whether a mount is a volume a user would recognise: a disk or removable medium or a network
// share, not the root, not a pseudo file system, not the system's own mounts.
bool isUserVolume(const QByteArray& fsType, const QByteArray& mountPoint, const QByteArray& device);
bool isNetworkFileSystem(const QByteArray& fsType);

// The volumes a user would recognise and the mount points of network shares.
struct MountTable {
    QList<QStorageInfo> volumes;
    QSet<QByteArray> networkMounts;
};
// Reads the mount table afresh, as when the Desktop is listed.
const MountTable& refreshMountTable();
// The mount table as last read (read at first use): not read again for every item.
const MountTable& mounts();

// A volume's name: its label, else the last name of its mount point.
QString volumeLabel(const QByteArray& mount);

} // namespace vd::browser::shell
