/*
 * Binds namespace lists to folders and answers questions about their items from the file system. A
 * ShellFolder is the virtual Desktop, a bound directory, or a failed folder whose enumeration,
 * attributes and binding all return its bind failure. Enumerators keep the folder alive and record
 * each item's folder and link bits through noteEnumerated into info_, keyed by the item's first
 * bytes. info and statInto add size, date and mode only when asked. compareKey builds per-item
 * keys from that cache and from cached collation keys, and compareKeys orders them, so a sort does
 * not ask the file system again for each comparison.
 */
#include "browser/shell/ShellFolder.h"

#include "browser/shell/ShellErrors.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QStorageInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::browser::shell {

namespace {

// Entries looked at to answer "has subfolders" before answering yes without looking further.
constexpr int kSubfolderScanLimit = 512;

// Built on first use and kept for the process: numeric mode puts "file2" before "file10", and with
// case ignored "b" and "B" collate equal.
QCollator& nameCollator() {
    static QCollator collator = [] {
        // The C locale's collation knows neither numbers nor case: names are then ordered as
        // in English, as a desktop file manager would.
        const QLocale system;
        QCollator c(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// stat follows links, so a link to a folder counts as one; any failure, or a target that is not a
// directory, gives false.
bool statFolder(const QByteArray& path) {
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when the folder has a subfolder among the first entries looked at, when it has more
// entries than are looked at, or when it cannot be read (its expansion then says why).
bool hasSubfolder(const QByteArray& path) {
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return true;
    bool found = false;
    int seen = 0;
    while (dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        // Only "." and ".." are skipped; other dot names count toward the limit and can be
        // subfolders.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        // Counting before the type test means the 513th real entry answers yes whatever it is, so
        // at most 512 entries are examined.
        if (++seen > kSubfolderScanLimit) {
            found = true;
            break;
        }
        if (e->d_type == DT_DIR) {
            found = true;
            break;
        }
        // A link, or a file system that reports no type, needs fstatat; flag 0 follows the link,
        // and the directory's descriptor spares building a full path.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(dir), n, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
                found = true;
                break;
            }
        }
    }
    ::closedir(dir);
    return found;
}

// The Desktop's order of item kinds; an Invalid kind ranks after all of them.
int rankOf(ItemKind kind) {
    switch (kind) {
    case ItemKind::Home:
        return 0;
    case ItemKind::Entry:
        return 1;
    case ItemKind::FileSystem:
        return 2;
    case ItemKind::Volume:
        return 3;
    case ItemKind::Invalid:
        break;
    }
    return 4;
}

template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Only the sign survives, in the low word: -7 becomes qint16 -1, then quint16 0xFFFF, so the code
// is 0x0000FFFF, non-negative and thus a success.
HResult comparisonResult(int r) {
    return HResult(quint16(qint16(r < 0 ? -1 : (r > 0 ? 1 : 0))));
}

// Copies only the first item's bytes; this copy is the key under which info_ keeps what is known
// of the item.
QByteArray firstItemBytes(ConstPidl item) {
    return QByteArray(reinterpret_cast<const char*>(item), PidlItemSize(item));
}

// A list that names an item: not null, not empty, of a kind the namespace knows.
bool isItem(ConstPidl pidl) {
    return pidl && PidlTotalSize(pidl) != 0 && PidlKind(pidl) != ItemKind::Invalid;
}

} // namespace

// Enumerates a directory as it is read.
class DirectoryEnum final : public EnumIdList {
public:
    // Owns the open directory, closed in the destructor, and holds the folder so noteEnumerated
    // has a target while the enumerator lives.
    DirectoryEnum(ShellFolderPtr folder, DIR* dir, quint32 flags)
        : folder_(std::move(folder)), dir_(dir), flags_(flags) {}
    ~DirectoryEnum() override { ::closedir(dir_); }

    HResult Next(Pidl& item) override {
        item = nullptr;
        for (;;) {
            // readdir returns null both at the end and on an error; only errno, cleared
            // beforehand, tells them apart.
            errno = 0;
            dirent* e = ::readdir(dir_);
            if (!e)
                return errno ? hresultFromErrno(errno) : S_FALSE;
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            if (n[0] == '.' && !(flags_ & SHCONTF_INCLUDEHIDDEN))
                continue;
            bool folder = e->d_type == DT_DIR;
            const bool link = e->d_type == DT_LNK;
            // Links are classed by their target: a link to a folder is listed as a folder, a
            // dangling link as a non-folder.
            if (link || e->d_type == DT_UNKNOWN) {
                struct stat st;
                folder = ::fstatat(::dirfd(dir_), n, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            if (!(flags_ & (folder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS)))
                continue;
            item = PidlMakeItem(ItemKind::Entry, QByteArray(n));
            if (!item)
                continue; // refused by the allocator: skip the item
            // Records folder and link but not size or date, so a name sort needs no stat while a
            // size or date sort still makes one.
            folder_->noteEnumerated(item, folder, link);
            return S_OK;
        }
    }

private:
    ShellFolderPtr folder_;
    DIR* dir_;
    quint32 flags_;
};

// The Desktop's items, gathered when its enumeration starts.
class DesktopEnum final : public EnumIdList {
public:
    // Every item is made and recorded here, in the order Home, the desktop directory's entries,
    // File System, then each mounted volume; Next only hands them out. Without SHCONTF_FOLDERS at
    // most the desktop directory's non-folders remain.
    DesktopEnum(ShellFolderPtr folder, quint32 flags) : folder_(std::move(folder)) {
        const bool folders = flags & SHCONTF_FOLDERS;
        if (folders)
            add(ItemKind::Home, {}, true);
        const QByteArray desktop = desktopDirectory();
        if (!desktop.isEmpty()) {
            if (DIR* dir = ::opendir(desktop.constData())) {
                while (dirent* e = ::readdir(dir)) {
                    const char* n = e->d_name;
                    if (n[0] == '.' && !(flags & SHCONTF_INCLUDEHIDDEN))
                        continue;
                    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                        continue;
                    struct stat st;
                    // Unlike DirectoryEnum, every entry is stat'ed here, following links, whatever
                    // d_type says.
                    const bool folder =
                        ::fstatat(::dirfd(dir), n, &st, 0) == 0 && S_ISDIR(st.st_mode);
                    if (flags & (folder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS))
                        add(ItemKind::Entry, QByteArray(n), folder, e->d_type == DT_LNK);
                }
                ::closedir(dir);
            }
        }
        if (folders) {
            add(ItemKind::FileSystem, {}, true);
            for (const QStorageInfo& v : refreshMountTable().volumes)
                add(ItemKind::Volume, QFile::encodeName(v.rootPath()), true);
        }
    }
    // Frees only lists not yet handed out: Next nulls each slot it gives away, since the caller
    // then owns that list.
    ~DesktopEnum() override {
        for (Pidl& p : items_)
            PidlFree(p);
    }
    HResult Next(Pidl& item) override {
        item = nullptr;
        if (next_ >= items_.size())
            return S_FALSE;
        item = items_[next_];
        items_[next_++] = nullptr;
        return S_OK;
    }

private:
    // An item the allocator refuses is dropped without notice; the rest are kept in order for
    // Next.
    void add(ItemKind kind, const QByteArray& payload, bool folder, bool link = false) {
        Pidl item = PidlMakeItem(kind, payload);
        if (!item)
            return;
        folder_->noteEnumerated(item, folder, link);
        items_.push_back(item);
    }
    ShellFolderPtr folder_;
    std::vector<Pidl> items_;
    std::size_t next_ = 0;
};

ShellFolder::ShellFolder(Kind kind, Pidl pidl, QByteArray path, HResult bindResult)
    : kind_(kind), pidl_(pidl), path_(std::move(path)), bindResult_(bindResult) {}

ShellFolder::~ShellFolder() = default;

ShellFolderPtr ShellFolder::makeFailed(HResult why) {
    return ShellFolderPtr(new ShellFolder(Kind::Failed, PidlAlloc(2), {}, why));
}

ShellFolderPtr ShellFolder::makeDesktop() {
    Pidl empty = PidlAlloc(2);
    return ShellFolderPtr(new ShellFolder(Kind::Desktop, empty, {}, S_OK));
}

// Desktop items are resolved from the root by PidlToPath, a Failed folder has no child paths, and
// a list naming the Desktop stands for this folder itself; otherwise the list's entries are
// appended to this folder's path.
QByteArray ShellFolder::childPath(ConstPidl pidlRel) const {
    if (!pidlRel || PidlTotalSize(pidlRel) == 0)
        return {};
    if (kind_ == Kind::Desktop)
        return PidlToPath(pidlRel);
    if (kind_ == Kind::Failed || PidlIsDesktop(pidlRel))
        return kind_ == Kind::Failed ? QByteArray() : path_;
    return appendEntries(path_, pidlRel);
}

// The enumerator is reset first, so every failure leaves the caller with null. shared_from_this
// needs the folder to be held by a ShellFolderPtr, as every factory here makes it.
HResult ShellFolder::EnumObjects(quint32 flags, std::unique_ptr<EnumIdList>& enumerator) {
    enumerator.reset();
    switch (kind_) {
    case Kind::Failed:
        return bindResult_;
    case Kind::Desktop:
        enumerator = std::make_unique<DesktopEnum>(shared_from_this(), flags);
        return S_OK;
    case Kind::Directory:
        break;
    }
    DIR* dir = ::opendir(path_.constData());
    if (!dir)
        return hresultFromErrno(errno);
    enumerator = std::make_unique<DirectoryEnum>(shared_from_this(), dir, flags);
    return S_OK;
}

// Sets kindKnown without statted, so a later lookup that needs size or date still stats; cached
// type, type name and sort key are kept.
void ShellFolder::noteEnumerated(ConstPidl item, bool folder, bool link) {
    ItemInfo& i = info_[firstItemBytes(item)];
    i.kindKnown = true;
    i.exists = true;
    i.folder = folder;
    i.link = link;
}

// withStat false is satisfied by kindKnown, true only by statted; so a name sort after enumeration
// reads only the cache, and a size sort stats each item once.
ShellFolder::ItemInfo& ShellFolder::info(ConstPidl item, bool withStat) {
    // Looked up without copying the item's bytes: sorting asks for every item many times.
    const QByteArray key =
        QByteArray::fromRawData(reinterpret_cast<const char*>(item), PidlItemSize(item));
    auto it = info_.find(key);
    if (it == info_.end())
        it = info_.emplace(firstItemBytes(item), ItemInfo()).first;
    ItemInfo& i = it->second;
    if (i.statted || (i.kindKnown && !withStat))
        return i;
    // Home, File System and Volume items are taken as existing folders without touching the file
    // system; an Invalid kind is taken as missing.
    if (PidlKind(item) != ItemKind::Entry) {
        i.statted = true;
        i.kindKnown = true;
        i.exists = PidlKind(item) != ItemKind::Invalid;
        i.folder = i.exists;
        i.mode = i.folder ? S_IFDIR : 0;
        return i;
    }
    // The facts describe the list's first item: it is split off, turned into a path, and freed
    // here.
    Pidl one = PidlItemAt(item, 1);
    const QByteArray path = childPath(one);
    PidlFree(one);
    statInto(path, i);
    return i;
}

// Every field, the cached type and type name included, is reset first, so a failed stat leaves no
// stale facts; the sort key is kept because the name has not changed.
int ShellFolder::statInto(const QByteArray& path, ItemInfo& i) {
    i.statted = true;
    i.kindKnown = true;
    i.exists = i.folder = i.link = false;
    i.mode = 0;
    i.size = i.modified = 0;
    i.type.reset();
    i.typeName.reset();
    struct stat st;
    if (path.isEmpty())
        return ENOENT;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    i.exists = true;
    i.link = S_ISLNK(st.st_mode);
    // A link whose target cannot be stat'ed exists, is a link, and keeps mode 0, which itemFacts
    // reads as not found.
    if (i.link && ::stat(path.constData(), &st) != 0)
        return 0; // dangling, or a loop of links: a link that is not a folder
    i.mode = st.st_mode & S_IFMT;
    i.folder = S_ISDIR(st.st_mode);
    i.size = i.folder ? 0 : qint64(st.st_size);
    // Seconds and nanoseconds joined into one count: 2 s and 5 ns give 2000000005.
    i.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return 0;
}

ShellFolder::ItemFacts ShellFolder::itemFacts(ConstPidl pidlRel) {
    ItemFacts facts;
    if (!isItem(pidlRel))
        return facts;
    const ItemInfo& i = info(pidlRel, true);
    facts.exists = i.exists;
    // mode stays 0 only for a missing item or a dangling link, so found is false for exactly
    // those.
    facts.found = i.exists && i.mode != 0;
    facts.folder = i.folder;
    facts.link = i.link;
    facts.size = i.size;
    facts.modifiedNs = i.modified;
    return facts;
}

QMimeType ShellFolder::itemType(ConstPidl pidlRel) {
    if (!isItem(pidlRel))
        return {};
    ItemInfo& i = info(pidlRel, true);
    // Computed once per item; a non-Entry or missing item caches an empty type, so it is not
    // looked up again.
    if (!i.type) {
        if (PidlKind(pidlRel) == ItemKind::Entry && i.exists) {
            Pidl one = PidlItemAt(pidlRel, 1);
            i.type = FileSystemItemType(childPath(one), i.mode);
            PidlFree(one);
        } else {
            i.type = QMimeType();
        }
    }
    return *i.type;
}

QString ShellFolder::itemTypeName(ConstPidl pidlRel) {
    if (!isItem(pidlRel))
        return {};
    ItemInfo& i = info(pidlRel, true);
    if (!i.typeName) {
        // Entries are named by their type; the Desktop's virtual items by ItemTypeName on their
        // fully qualified list, joined from this folder's own list.
        if (PidlKind(pidlRel) == ItemKind::Entry) {
            i.typeName = TypeDescription(itemType(pidlRel));
        } else {
            Pidl own = const_cast<Pidl>(pidl());
            Pidl rel = const_cast<Pidl>(pidlRel);
            const PidlPtr fq(PidlJoin(own, rel, false, false));
            i.typeName = fq ? ItemTypeName(fq.get()) : QString();
        }
    }
    return *i.typeName;
}

// attributes comes in as the bits asked for and goes out masked to them; it is cleared first, so
// every failure returns 0.
HResult ShellFolder::GetAttributesOf(ConstPidl pidlRel, quint32& attributes) {
    const quint32 asked = attributes;
    attributes = 0;
    if (kind_ == Kind::Failed)
        return bindResult_;
    const QByteArray path = childPath(pidlRel);
    // An empty path is accepted only when the Desktop is asked about itself; any other pathless
    // item is malformed.
    if (path.isEmpty() && !(isDesktop() && PidlIsDesktop(pidlRel)))
        return E_INVALIDARG;
    quint32 found = 0;
    const ItemKind kind = PidlKind(PidlLastItem(pidlRel));
    bool folder = false;
    if (kind == ItemKind::Entry) {
        // Asked afresh every time (the item may have changed); what is found about a single
        // item is kept for its texts and comparisons.
        ItemInfo scratch;
        // A one-item list's fresh stat replaces what info_ holds, so later facts and comparisons
        // see it; deeper lists use a scratch record that is dropped.
        ItemInfo& i = PidlItemCount(pidlRel) == 1 ? info_[firstItemBytes(pidlRel)] : scratch;
        const int error = statInto(path, i);
        if (!i.exists)
            return hresultFromErrno(error ? error : ENOENT);
        if (i.link)
            found |= SFGAO_LINK;
        folder = i.folder;
    } else {
        // Every non-Entry item is a folder; when it has a path, that path must still be a
        // directory.
        folder = true;
        if (!path.isEmpty() && !statFolder(path))
            return hresultFromErrno(errno ? errno : ENOENT);
    }
    if (!path.isEmpty())
        found |= SFGAO_FILESYSTEM;
    if (folder) {
        found |= SFGAO_FOLDER;
        // The folder is read only when SFGAO_HASSUBFOLDER is asked for; a pathless folder, the
        // Desktop itself, is always said to have subfolders.
        if ((asked & SFGAO_HASSUBFOLDER) && (path.isEmpty() || hasSubfolder(path)))
            found |= SFGAO_HASSUBFOLDER;
        // A share is a folder whose path exactly matches an entry of the network mounts.
        if ((asked & SFGAO_SHARE) && mounts().networkMounts.contains(path))
            found |= SFGAO_SHARE;
    }
    attributes = found & asked;
    return S_OK;
}

// The flags are ignored, so every form of the name is the same text; only the list's last item
// decides it.
HResult ShellFolder::GetDisplayNameOf(ConstPidl pidlRel, quint32, QString& name) {
    name.clear();
    if (!pidlRel || PidlTotalSize(pidlRel) == 0)
        return E_INVALIDARG;
    if (PidlIsDesktop(pidlRel)) {
        name = QStringLiteral("Desktop");
        return S_OK;
    }
    const ConstPidl last = PidlLastItem(pidlRel);
    switch (PidlKind(last)) {
    case ItemKind::Home:
        name = QStringLiteral("Home");
        return S_OK;
    case ItemKind::FileSystem:
        name = QStringLiteral("File System");
        return S_OK;
    case ItemKind::Volume:
        name = volumeLabel(PidlPayload(last));
        return S_OK;
    case ItemKind::Entry: {
        const QByteArray bytes = PidlPayload(last);
        if (!isEntryName(bytes))
            return E_INVALIDARG;
        name = pathText(bytes);
        return S_OK;
    }
    case ItemKind::Invalid:
        break;
    }
    return E_INVALIDARG;
}

// Made once and kept in the item's ItemInfo; a name that cannot be found is keyed as empty text.
const QCollatorSortKey& ShellFolder::nameSortKey(ConstPidl item, ItemInfo& i) {
    if (!i.sortKey) {
        QString name;
        GetDisplayNameOf(item, SHGDN_INFOLDER, name);
        i.sortKey = nameCollator().sortKey(name);
    }
    return *i.sortKey;
}

// Only columns 1 and 3 force a stat here; column 2's type name stats through itemTypeName anyway.
// The key's pointers refer to nodes of info_ and typeKeys_, which stay put as other entries are
// added.
ShellFolder::CompareKey ShellFolder::compareKey(int column, ConstPidl pidlRel) {
    CompareKey key;
    const ItemKind kind = pidlRel ? PidlKind(pidlRel) : ItemKind::Invalid;
    if (kind == ItemKind::Invalid)
        return key;
    key.valid = true;
    key.rank = rankOf(kind);
    key.item = pidlRel;
    // Size and date need the file system; the name order needs only what listing found.
    ItemInfo& i = info(pidlRel, column == 1 || column == 3);
    key.folder = i.folder;
    if (column == 1)
        key.number = i.size;
    else if (column == 3)
        key.number = i.modified;
    else if (column == 2)
        key.text = &typeSortKey(itemTypeName(pidlRel));
    // Sort keys are made once per item, so a sort costs one collation per name.
    key.name = &nameSortKey(pidlRel, i);
    return key;
}

// Order: kind rank, folders first, the number (0 on both sides outside columns 1 and 3), type
// name, collated name, then raw bytes, so two items compare equal only when their lists are
// byte-identical.
int ShellFolder::compareKeys(const CompareKey& a, const CompareKey& b) {
    if (!a.valid || !b.valid)
        return 0;
    if (const int r = threeWay(a.rank, b.rank))
        return r;
    if (a.folder != b.folder)
        return a.folder ? -1 : 1;
    if (const int r = threeWay(a.number, b.number))
        return r;
    if (a.text && b.text)
        if (const int r = a.text->compare(*b.text))
            return r;
    if (const int r = a.name->compare(*b.name))
        return r;
    // Names the same to the collation: the bytes decide, the first item's, then the rest's.
    const auto bytes = [](ConstPidl p, qsizetype size) {
        return QByteArray::fromRawData(reinterpret_cast<const char*>(p), size);
    };
    if (const int r =
            threeWay(bytes(a.item, PidlItemSize(a.item)), bytes(b.item, PidlItemSize(b.item))))
        return r;
    const ConstPidl n1 = PidlNextItem(a.item), n2 = PidlNextItem(b.item);
    const bool more1 = n1 && PidlItemSize(n1), more2 = n2 && PidlItemSize(n2);
    // A list that ends after its first item sorts before one that goes on.
    if (more1 != more2)
        return more1 ? 1 : -1;
    if (more1)
        return threeWay(bytes(n1, PidlTotalSize(n1)), bytes(n2, PidlTotalSize(n2)));
    return 0;
}

// A malformed list on either side fails with E_INVALIDARG; otherwise the order comes back inside a
// success code.
HResult ShellFolder::CompareIDs(int column, ConstPidl pidlRel1, ConstPidl pidlRel2) {
    const CompareKey a = compareKey(column, pidlRel1);
    const CompareKey b = compareKey(column, pidlRel2);
    if (!a.valid || !b.valid)
        return E_INVALIDARG;
    return comparisonResult(compareKeys(a, b));
}

// One key per distinct type name, shared by all items of that type; the map's nodes stay valid, so
// a CompareKey may point into it.
const QCollatorSortKey& ShellFolder::typeSortKey(const QString& typeName) {
    auto it = typeKeys_.find(typeName);
    if (it == typeKeys_.end())
        it = typeKeys_.emplace(typeName, nameCollator().sortKey(typeName)).first;
    return it->second;
}

// The relative list is joined to this folder's own; the joined list becomes the new folder's, or
// is freed when it names the Desktop, which always binds to the one shared Desktop folder.
HResult ShellFolder::BindToObject(ConstPidl pidlRel, ShellFolderPtr& folder) {
    folder.reset();
    if (kind_ == Kind::Failed)
        return bindResult_;
    if (!pidlRel || PidlTotalSize(pidlRel) == 0)
        return E_INVALIDARG;
    Pidl own = const_cast<Pidl>(pidl());
    Pidl rel = const_cast<Pidl>(pidlRel);
    Pidl fq = PidlJoin(own, rel, false, false);
    if (!fq)
        return E_OUTOFMEMORY;
    if (PidlIsDesktop(fq)) {
        PidlFree(fq);
        folder = DesktopFolder();
        return S_OK;
    }
    const QByteArray path = childPath(pidlRel);
    HResult result = S_OK;
    struct stat st;
    // stat follows links, so a link to a directory binds as a Directory. Any failure still yields
    // a folder, of kind Failed, that reports the result when read.
    if (path.isEmpty())
        result = E_INVALIDARG;
    else if (::stat(path.constData(), &st) != 0)
        result = hresultFromErrno(errno);
    else if (!S_ISDIR(st.st_mode))
        result = hresultFromErrno(ENOTDIR);
    folder = ShellFolderPtr(
        new ShellFolder(result == S_OK ? Kind::Directory : Kind::Failed, fq, path, result));
    return result;
}

HResult ShellFolder::GetDetailsOf(ConstPidl pidlRel, int column, ColumnDetails& details) {
    details = ColumnDetails();
    if (!hasDetails() || column != 0)
        return E_INVALIDARG;
    if (!pidlRel) {
        details.title = QStringLiteral("Name");
        details.chars = 25;
        return S_OK;
    }
    return GetDisplayNameOf(pidlRel, SHGDN_INFOLDER, details.title);
}

ShellFolderPtr DesktopFolder() {
    static const ShellFolderPtr desktop = ShellFolder::makeDesktop();
    return desktop;
}

// BindToObject leaves the result null only when it returns before making a folder: a failed
// parent, an empty list, or a failed join. The fallback keeps the parent's failure code when it
// has one.
ShellFolderPtr BindFolder(const ShellFolderPtr& folder, ConstPidl pidlRel) {
    ShellFolderPtr bound;
    folder->BindToObject(pidlRel, bound);
    if (!bound) {
        // Not even a failed folder could be made (no memory, a malformed list): a folder
        // that says so.
        bound =
            ShellFolder::makeFailed(folder->bindResult() < 0 ? folder->bindResult() : E_INVALIDARG);
    }
    return bound;
}

ShellFolderPtr BindParentFolder(ConstPidl pidlFQ, bool returnDesktop) {
    Pidl fq = const_cast<Pidl>(pidlFQ);
    // The parent is bound from the Desktop with its full list; the new folder keeps its own joined
    // copy, so the parent list is freed here.
    Pidl parent = PidlParent(fq, returnDesktop, false);
    if (!parent)
        return nullptr;
    ShellFolderPtr folder = BindFolder(DesktopFolder(), parent);
    PidlFree(parent);
    return folder;
}

// A null folder gives an empty name silently; a failing GetDisplayNameOf shows its message box
// before the empty name is returned.
QString ItemDisplayName(const ShellFolderPtr& folder, ConstPidl pidlRel, quint32 flags) {
    QString name;
    if (!folder)
        return name;
    const HResult r = folder->GetDisplayNameOf(pidlRel, flags, name);
    if (!CheckHResult(r))
        return {};
    return name;
}

} // namespace vd::browser::shell
