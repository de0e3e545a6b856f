/*
 * Maps items and file types to theme icon names, and those names to shared integer indexes.
 * iconNameFor picks a name from the item's kind, its mount point, or what stat reports about its
 * path. iconIndexOfName adds a fallback name and asks IconCache::indexFor, which loads each theme
 * icon once and appends it to both image lists, so one index means the same icon in each. The
 * singleton's constructor settles the icon theme and stores the generic document as index 0 before
 * any other lookup. ImageList draws overlay emblems on demand and caches them per index and
 * overlay.
 */
#include "browser/shell/IconCache.h"

#include "browser/shell/ItemTypes.h"
#include "browser/shell/Pidl.h"
#include "browser/shell/ShellPaths.h"
#include "browser/shell/Volumes.h"

#include <QPainter>
#include <QStorageInfo>
#include <sys/stat.h>

namespace vd::browser::shell {

namespace {
const QString kGenericIcon = QStringLiteral("text-x-generic");

// Themes known to carry full-colour icons for places, devices and file types, tried in this
// order when the desktop's own theme (or the lack of one) has no folder icon.
const char* const kThemes[] = {"Adwaita", "breeze", "gnome", "elementary", "Tango", "hicolor"};

// The theme's icon for a type, or the generic icon of its family; folders are folders.
QString iconNameForType(const QMimeType& type) {
    // Keyed by type name; whether the theme has the type's own icon is checked only on that type's
    // first lookup.
    static QHash<QString, QString> iconOfType;
    if (!type.isValid())
        return {};
    if (type.name() == QLatin1String("inode/directory"))
        return QStringLiteral("folder");
    auto it = iconOfType.constFind(type.name());
    if (it == iconOfType.constEnd())
        it = iconOfType.insert(type.name(), QIcon::hasThemeIcon(type.iconName())
                                                ? type.iconName()
                                                : type.genericIconName());
    return *it;
}

QString iconNameFor(ConstPidl pidlFQ, quint32 flags) {
    // SHGFI_OPENICON changes only the name chosen for folders found through the path lookup below.
    const bool open = flags & SHGFI_OPENICON;
    const QString folder = open ? QStringLiteral("folder-open") : QStringLiteral("folder");
    if (PidlIsDesktop(pidlFQ))
        return QStringLiteral("user-desktop");
    const ConstPidl last = PidlLastItem(pidlFQ);
    switch (PidlKind(last)) {
    case ItemKind::Home:
        // Only a Home item at the top of the list gets the home icon; a deeper one falls through
        // to the path lookup.
        if (PidlItemCount(pidlFQ) == 1)
            return QStringLiteral("user-home");
        break;
    case ItemKind::FileSystem:
        return QStringLiteral("drive-harddisk");
    case ItemKind::Volume: {
        const QByteArray mount = PidlPayload(last);
        const QStorageInfo info(pathText(mount));
        // A network file system wins over location. Otherwise a mount under /media/ or
        // /run/media/, such as /run/media/disk, counts as removable, and any other mount as a hard
        // disk.
        if (isNetworkFileSystem(info.fileSystemType()))
            return QStringLiteral("folder-remote");
        if (mount.startsWith("/media/") || mount.startsWith("/run/media/"))
            return QStringLiteral("drive-removable-media");
        return QStringLiteral("drive-harddisk");
    }
    case ItemKind::Entry:
        break;
    case ItemKind::Invalid:
        return {};
    }
    const QByteArray path = PidlToPath(pidlFQ);
    if (path.isEmpty())
        return {};
    struct stat st;
    // stat follows links, so a link shows its target's icon; masking with S_IFMT passes only the
    // file type bits.
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? folder
                                   : iconNameForType(FileSystemItemType(path, st.st_mode & S_IFMT));
    // stat failed but lstat worked, so the entry is a link with no target; mode 0 gives it the
    // link type.
    if (::lstat(path.constData(), &st) == 0)
        return iconNameForType(FileSystemItemType(path, 0)); // a link whose target is gone
    return {};
}
} // namespace

QIcon ImageList::icon(int index) const {
    // An out-of-range index shows index 0, and an empty list gives a null icon.
    if (index < 0 || index >= icons_.size())
        index = 0;
    return icons_.isEmpty() ? QIcon() : icons_[index];
}

QIcon ImageList::icon(int index, quint32 overlayState) const {
    const quint32 overlay = (overlayState & kOverlayMask) >> 8;
    if (overlay == 0)
        return icon(index);
    // The overlay goes in the high 32 bits and the index in the low ones: overlay 2 on index 5
    // gives (2 << 32) | 5. Overlay 1 gets the shared emblem, and every other number gets the link
    // emblem.
    const quint64 key = (quint64(overlay) << 32) | quint32(index);
    auto it = overlaid_.constFind(key);
    if (it != overlaid_.constEnd())
        return *it;
    const QString emblem =
        overlay == 1 ? QStringLiteral("emblem-shared") : QStringLiteral("emblem-symbolic-link");
    QPixmap base = icon(index).pixmap(size_);
    {
        // The painter lives in its own block so it has finished with the pixmap before QIcon
        // copies it.
        QPainter p(&base);
        // The emblem is half the icon size, but at least 8 pixels (8 for the 16 px list, 16 for
        // the 32 px one), drawn flush with the bottom-left corner.
        const int s = std::max(8, size_ / 2);
        p.drawPixmap(0, size_ - s, QIcon::fromTheme(emblem).pixmap(s));
    }
    QIcon result(base);
    overlaid_.insert(key, result);
    return result;
}

IconCache::IconCache() {
    // The theme is chosen before the first icon is looked up, so that no index ever stands
    // for an icon of the wrong theme.
    const QString folder = QStringLiteral("folder");
    // The desktop theme is kept when it has a folder icon. Otherwise the listed themes are tried
    // in order and the first that has one stays; if none has one, the last one tried remains set.
    if (!QIcon::hasThemeIcon(folder)) {
        for (const char* theme : kThemes) {
            QIcon::setThemeName(QString::fromLatin1(theme));
            if (QIcon::hasThemeIcon(folder))
                break;
        }
    }
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    // Index 0 is the generic document, the answer for items without an icon of their own.
    indexFor(kGenericIcon);
}

IconCache& IconCache::instance() {
    static IconCache cache;
    return cache;
}

int IconCache::indexFor(const QString& iconName, const QString& fallback) {
    // An empty name stands for the generic document.
    const QString name = iconName.isEmpty() ? kGenericIcon : iconName;
    auto it = indexes_.constFind(name);
    if (it != indexes_.constEnd())
        return *it;
    QIcon icon = QIcon::fromTheme(name);
    // A name the theme lacks shares its fallback's index, and that pairing is stored so the theme
    // is asked only once per name.
    if (icon.isNull() && !fallback.isEmpty() && fallback != name)
        return indexes_[name] = indexFor(fallback);
    // Without a usable fallback, a missing icon maps to 0; only the very first entry, made by the
    // constructor, can store a null icon.
    if (icon.isNull() && !small_.icons_.isEmpty())
        return indexes_[name] = 0;
    // Both lists receive the same QIcon at the same index, so their indexes agree; each renders at
    // its own size when drawn.
    const int index = int(small_.icons_.size());
    small_.icons_ << icon;
    large_.icons_ << icon;
    indexes_.insert(name, index);
    return index;
}

void IconCache::warmUp() {
    for (const char* name : {"folder", "folder-open", "user-home", "user-desktop", "drive-harddisk",
                             "drive-removable-media", "folder-remote", "text-x-generic",
                             "text-html", "x-office-document"})
        indexFor(QString::fromLatin1(name), kGenericIcon);
}

// The argument is ignored; reaching the singleton here settles the theme before the browser asks
// for any icon.
bool FileIconInit(bool) {
    IconCache::instance().warmUp();
    return true;
}

namespace {
int iconIndexOfName(const QString& name) {
    if (name.isEmpty())
        return 0;
    // Folder, user and drive names fall back to the folder icon, and everything else to the
    // generic document; for example, drive-removable-media missing from the theme gets the
    // folder's index.
    const QString fallback = name.startsWith(QStringLiteral("folder")) ||
                                     name.startsWith(QStringLiteral("user-")) ||
                                     name.startsWith(QStringLiteral("drive-"))
                                 ? QStringLiteral("folder")
                                 : kGenericIcon;
    return IconCache::instance().indexFor(name, fallback);
}
} // namespace

int ItemIconIndex(ConstPidl pidlFQ, quint32 flags) {
    return iconIndexOfName(iconNameFor(pidlFQ, flags));
}

int TypeIconIndex(const QMimeType& type) {
    return iconIndexOfName(iconNameForType(type));
}

const ImageList* SystemImageList(quint32 flags) {
    IconCache& cache = IconCache::instance();
    // Any flags without SHGFI_SMALLICON select the large list.
    return (flags & SHGFI_SMALLICON) ? &cache.small() : &cache.large();
}

} // namespace vd::browser::shell
