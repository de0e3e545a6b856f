/*
 * Reads and builds item identifier lists: runs of items, each starting with a 16-bit little-endian
 * count that includes the count itself, ended by a zero count. Walkers step by each item's count
 * and stop at the terminator or at any count below 2, so a malformed list is never walked past its
 * bad item. Every new list comes from ShellMalloc, whose zero-filled blocks supply the two
 * terminator bytes, and goes back through PidlFree. The kind byte and payload follow the count in
 * the layout PidlMakeItem writes and PidlKind and PidlPayload read.
 */
#include "browser/shell/Pidl.h"

#include "browser/shell/ShellAllocator.h"

#include <QtEndian>
#include <cstring>

namespace vd::browser::shell {

namespace {
// kHeader is both the size of an item's count and the size of the terminating zero count.
constexpr quint32 kHeader = 2;
constexpr quint32 kKindBytes = 1;

quint16 countAt(ConstPidl p) {
    return qFromLittleEndian<quint16>(p);
}

void putCount(Pidl p, quint16 count) {
    qToLittleEndian<quint16>(count, p);
}

// An item count that can hold itself; 0 ends the list, 1 is malformed.
bool validCount(quint16 count) {
    // A count of 0 is the terminator, and a count of 1 cannot hold its own two bytes; both stop
    // every walk.
    return count >= kHeader;
}
} // namespace

quint16 PidlItemSize(ConstPidl list) {
    return list ? countAt(list) : 0;
}

ConstPidl PidlNextItem(ConstPidl list) {
    if (!list)
        return nullptr;
    const quint16 count = countAt(list);
    return validCount(count) ? list + count : nullptr;
}

quint16 PidlItemCount(ConstPidl list) {
    quint16 n = 0;
    for (ConstPidl p = list; p && validCount(countAt(p)); p += countAt(p))
        ++n;
    return n;
}

quint32 PidlTotalSize(ConstPidl list) {
    if (!list)
        return 0;
    quint32 sum = 0;
    for (ConstPidl p = list;; p += countAt(p)) {
        const quint16 count = countAt(p);
        if (count == 0)
            break;
        // Unlike PidlItemCount, a bad count makes the whole list malformed. For one item 04 00 01
        // 'a' followed by 00 00, the size is 4 + 2 = 6.
        if (!validCount(count))
            return 0;
        sum += count;
    }
    return sum + kHeader;
}

Pidl PidlAlloc(quint32 size) {
    return static_cast<Pidl>(ShellMalloc().Alloc(size));
}

Pidl PidlCopy(ConstPidl list) {
    const quint32 size = PidlTotalSize(list);
    if (size == 0)
        return nullptr;
    Pidl copy = PidlAlloc(size);
    if (copy)
        std::memcpy(copy, list, size);
    return copy;
}

Pidl PidlItemAt(ConstPidl list, int n) {
    if (n == 0 || n < -1)
        return nullptr;
    const int count = PidlItemCount(list);
    // An n past the end clamps to the last item; k is 0 only for an empty or null list, which gets
    // a new empty list.
    const int k = (n == -1 || n > count) ? count : n;
    if (k == 0)
        return PidlAlloc(kHeader);
    ConstPidl item = list;
    for (int i = 1; i < k; ++i)
        item += countAt(item);
    const quint16 size = countAt(item);
    // Two extra bytes for the terminator, which the allocator leaves zero.
    Pidl result = PidlAlloc(size + kHeader);
    if (result)
        std::memcpy(result, item, size); // the two bytes after it are already zero
    return result;
}

Pidl PidlParent(Pidl& list, bool returnDesktop, bool freeInput) {
    const int count = PidlItemCount(list);
    if (count == 0 && !returnDesktop)
        return nullptr;
    quint32 size = 0;
    ConstPidl p = list;
    // Sums the counts of all items but the last; an empty list leaves size 0 and yields just a
    // terminator.
    for (int i = 1; i < count; ++i) {
        size += countAt(p);
        p += countAt(p);
    }
    Pidl result = PidlAlloc(size + kHeader);
    if (!result)
        return nullptr;
    if (size)
        std::memcpy(result, list, size);
    if (freeInput)
        PidlFree(list);
    return result;
}

Pidl PidlJoin(Pidl& first, Pidl& second, bool freeFirst, bool freeSecond) {
    const auto itemBytes = [](ConstPidl l) -> quint32 {
        const quint32 total = PidlTotalSize(l);
        // Drops the terminator's two bytes; a null or malformed list contributes no items.
        return total > kHeader ? total - kHeader : 0;
    };
    const quint32 a = itemBytes(first);
    const quint32 b = itemBytes(second);
    Pidl result = PidlAlloc(a + b + kHeader);
    if (!result)
        return nullptr;
    if (a)
        std::memcpy(result, first, a);
    if (b)
        std::memcpy(result + a, second, b);
    if (freeFirst)
        PidlFree(first);
    if (freeSecond)
        PidlFree(second);
    return result;
}

bool PidlIsDesktop(ConstPidl list) {
    return list && countAt(list) == 0;
}

void PidlFree(Pidl& list) {
    if (!list)
        return;
    ShellMalloc().Free(list);
    list = nullptr;
}

Pidl PidlMakeItem(ItemKind kind, const QByteArray& payload) {
    const quint32 count = kHeader + kKindBytes + quint32(payload.size());
    // The count must fit in 16 bits, so payloads of up to 65532 bytes are accepted (2 + 1 + 65532
    // = 65535).
    if (count > 0xFFFF)
        return nullptr;
    Pidl item = PidlAlloc(count + kHeader);
    if (!item)
        return nullptr;
    putCount(item, quint16(count));
    item[kHeader] = quint8(kind);
    if (!payload.isEmpty())
        std::memcpy(item + kHeader + kKindBytes, payload.constData(), payload.size());
    return item;
}

ItemKind PidlKind(ConstPidl item) {
    // A count of at least 3 is needed to hold the kind byte; an unknown kind byte is Invalid too.
    if (!item || countAt(item) < kHeader + kKindBytes)
        return ItemKind::Invalid;
    const quint8 kind = item[kHeader];
    switch (ItemKind(kind)) {
    case ItemKind::Entry:
    case ItemKind::Home:
    case ItemKind::FileSystem:
    case ItemKind::Volume:
        return ItemKind(kind);
    case ItemKind::Invalid:
        break;
    }
    return ItemKind::Invalid;
}

QByteArray PidlPayload(ConstPidl item) {
    if (PidlKind(item) == ItemKind::Invalid)
        return {};
    const quint32 header = kHeader + kKindBytes;
    // The payload is everything after the kind byte up to the item's count; a count of 4 gives 1
    // byte.
    return QByteArray(reinterpret_cast<const char*>(item + header),
                      qsizetype(countAt(item) - header));
}

ConstPidl PidlLastItem(ConstPidl list) {
    if (!list)
        return nullptr;
    ConstPidl last = list;
    // On an empty list the loop never runs, and the list itself is returned.
    for (ConstPidl p = list; p && validCount(countAt(p)); p += countAt(p))
        last = p;
    return last;
}

bool isEntryName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

} // namespace vd::browser::shell
