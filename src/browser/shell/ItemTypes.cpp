// Item types: what kind of file an item is, and the type's description as the desktop names it.
#include "browser/shell/ItemTypes.h"

#include "browser/shell/Pidl.h"
#include "browser/shell/ShellPaths.h"

#include <QHash>
#include <QMimeDatabase>
#include <sys/stat.h>

namespace vd::browser::shell {

QString ItemTypeName(ConstPidl pidlFQ) {
    static QMimeDatabase db;
    const ItemKind kind = PidlKind(PidlLastItem(pidlFQ));
    // Desktop, home and file-system root are described as folders, and volumes as mount points,
    // without touching the file system.
    if (PidlIsDesktop(pidlFQ) || kind == ItemKind::Home || kind == ItemKind::FileSystem)
        return TypeDescription(db.mimeTypeForName(QStringLiteral("inode/directory")));
    if (kind == ItemKind::Volume)
        return TypeDescription(db.mimeTypeForName(QStringLiteral("inode/mount-point")));
    const QByteArray path = PidlToPath(pidlFQ);
    struct stat st;
    if (path.isEmpty())
        return {};
    // When stat fails but lstat succeeds, the item is a link whose target is gone and is described
    // as a link; a missing entry gives an empty string.
    if (::stat(path.constData(), &st) != 0) {
        if (::lstat(path.constData(), &st) == 0)
            return TypeDescription(FileSystemItemType(path, 0));
        return {};
    }
    return TypeDescription(FileSystemItemType(path, st.st_mode & S_IFMT));
}

QMimeType FileSystemItemType(const QByteArray& path, quint32 mode) {
    static QMimeDatabase db;
    const char* special = nullptr;
    // Mode 0 marks a dangling link, and the file type bits pick out the other special files; only
    // regular files reach the name test below.
    if (mode == 0)
        special = "inode/symlink";
    else if (S_ISDIR(mode))
        special = "inode/directory";
    else if (S_ISFIFO(mode))
        special = "inode/fifo";
    else if (S_ISCHR(mode))
        special = "inode/chardevice";
    else if (S_ISBLK(mode))
        special = "inode/blockdevice";
    else if (S_ISSOCK(mode))
        special = "inode/socket";
    if (special)
        return db.mimeTypeForName(QString::fromLatin1(special));
    // The name decides when it allows one type only; otherwise the contents do, and only of a
    // regular file reached under its own name.
    const QString name = pathText(path.mid(path.lastIndexOf('/') + 1));
    const QList<QMimeType> byName = db.mimeTypesForFileName(name);
    // A single name match decides alone; for example, a .pdf name gives the PDF type without
    // opening the file.
    if (byName.size() == 1)
        return byName.first();
    // With several name matches or none, the contents are read only when pathIsText accepts the
    // path. Otherwise the first name match is used, or octet-stream when there is none.
    if (pathIsText(path))
        return db.mimeTypeForFile(pathText(path));
    return byName.isEmpty() ? db.mimeTypeForName(QStringLiteral("application/octet-stream"))
                            : byName.first();
}

QString TypeDescription(const QMimeType& type) {
    // Cached per type name, so each type's comment is fetched only once.
    static QHash<QString, QString> descriptions;
    if (!type.isValid())
        return {};
    auto it = descriptions.constFind(type.name());
    if (it == descriptions.constEnd())
        it = descriptions.insert(type.name(), type.comment());
    return *it;
}

} // namespace vd::browser::shell
