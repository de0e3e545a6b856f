#pragma once

// The program-wide icon cache: items get integer indexes into a small (16 px) and a large
// (32 px) image list that share their indexes. Icons come from the desktop's icon theme by
// name and are loaded once per name, so a folder of ten thousand PDFs costs one icon.

#include "browser/shell/ShellTypes.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMimeType>
#include <QString>

namespace vd::browser::shell {

// One size of the shared icons. Controls show icons from it and never destroy it.
class ImageList {
public:
    explicit ImageList(int size) : size_(size) {}
    int iconSize() const { return size_; }
    int count() const { return int(icons_.size()); }
    // The icon at an index; index 0 (the generic document) for an index out of range.
    QIcon icon(int index) const;
    // The icon with an overlay image (n as stored in an item state, see kOverlayMask) drawn
    // in its lower left corner; made once per index and overlay.
    QIcon icon(int index, quint32 overlayState) const;

private:
    friend class IconCache;
    int size_;
    QList<QIcon> icons_;
    mutable QHash<quint64, QIcon> overlaid_;
};

class IconCache {
public:
    static IconCache& instance();
    // The index of a theme icon, loading it at first use; `fallback` when the theme has no
    // icon of that name.
    int indexFor(const QString& iconName, const QString& fallback = {});
    const ImageList& small() const { return small_; }
    const ImageList& large() const { return large_; }
    // Loads the icons every browser shows. (The theme, the desktop's own when it has the icons
    // a file browser needs, else one that has them, is chosen when the cache is made.)
    void warmUp();

private:
    IconCache();
    ImageList small_{16};
    ImageList large_{32};
    QHash<QString, int> indexes_;
};

// Readies the icon cache before the browser opens. Always succeeds.
bool FileIconInit(bool restoreCache);
// The icon index of an item (SHGFI_SMALLICON, SHGFI_OPENICON); 0 when there is none.
int ItemIconIndex(ConstPidl pidlFQ, quint32 flags);
// The small icon index of a file-system item of this type (FileSystemItemType): the index
// ItemIconIndex gives the item, without asking the file system again.
int TypeIconIndex(const QMimeType& type);
// The shared list of small (SHGFI_SMALLICON) or large icons.
const ImageList* SystemImageList(quint32 flags);

} // namespace vd::browser::shell
