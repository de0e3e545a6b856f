#pragma once

// Item identifier lists: their arithmetic, and the items this namespace puts in them.

#include "browser/shell/ShellTypes.h"

#include <QByteArray>
#include <memory>

namespace vd::browser::shell {

// Byte count of the list's first item; 0 for a null list.
quint16 PidlItemSize(ConstPidl list);
// The second item; null when the first item's count is 0 (or is not a valid count).
ConstPidl PidlNextItem(ConstPidl list);
// Number of items before the terminator.
quint16 PidlItemCount(ConstPidl list);
// Sum of the item counts plus 2 for the terminator; 0 for a null list or a malformed one
// (an item count of 1 cannot even hold itself).
quint32 PidlTotalSize(ConstPidl list);
// A new zero-filled block; null when the allocator refuses.
Pidl PidlAlloc(quint32 size);
// A new copy of the whole list; null for a null list or when the allocator refuses.
Pidl PidlCopy(ConstPidl list);
// A new one-item list holding item n (1-based; -1 or more than the count: the last item; on
// the empty list a new empty list). Null when the allocator refuses or n is 0 or below -1.
Pidl PidlItemAt(ConstPidl list, int n);
// A new list of all items but the last. For the empty list: null, or a new empty list when
// `returnDesktop` is set. With `freeInput`, `list` is freed (and set to null) once the result
// has been made.
Pidl PidlParent(Pidl& list, bool returnDesktop, bool freeInput);
// A new list with the items of `first` followed by those of `second` (null counts as empty).
// Each non-null input whose flag is set is freed (and set to null) once the result has been
// made.
Pidl PidlJoin(Pidl& first, Pidl& second, bool freeFirst, bool freeSecond);
// True when the list is non-null and empty (the Desktop).
bool PidlIsDesktop(ConstPidl list);
// Frees the list through the shell allocator and sets the variable to null.
void PidlFree(Pidl& list);

// Frees a list when it goes out of scope.
struct PidlDeleter {
    void operator()(quint8* list) const {
        Pidl p = list;
        PidlFree(p);
    }
};
using PidlPtr = std::unique_ptr<quint8, PidlDeleter>;

// What an item of this namespace names. An item holds its count, one kind byte and the kind's
// payload: the raw bytes of a file name for an entry (names that are not valid UTF-8 keep
// their bytes), the mount point for a volume, nothing for the others.
enum class ItemKind : quint8 {
    Invalid = 0,
    Entry = 1,      // a file or folder inside its parent folder
    Home = 2,       // the user's home folder
    FileSystem = 3, // the root of the file system
    Volume = 4,     // a mounted volume, by its mount point
};

// A new one-item list; null when the allocator refuses or the payload is too long.
Pidl PidlMakeItem(ItemKind kind, const QByteArray& payload = {});
// The kind of the list's first item; Invalid for a null, empty or malformed item.
ItemKind PidlKind(ConstPidl item);
// The payload of the list's first item.
QByteArray PidlPayload(ConstPidl item);
// The list's last item (the list itself when it has one item or none).
ConstPidl PidlLastItem(ConstPidl list);
// True when `name` may name an entry inside a folder: not empty, not "." or "..", no slash or
// NUL. Items are only made by this namespace, but a malformed one never leads elsewhere.
bool isEntryName(const QByteArray& name);

} // namespace vd::browser::shell
