#pragma once

// Folders of the namespace: the virtual Desktop at the root (Home, the desktop folder's
// entries, the file system, mounted volumes) and the file system's directories below it.
// Paths are raw bytes, as the file system stores names, so that names that are not valid
// UTF-8 still lead to the right file.

#include "browser/shell/ItemTypes.h"
#include "browser/shell/Pidl.h"
#include "browser/shell/ShellPaths.h"
#include "browser/shell/ShellTypes.h"
#include "browser/shell/Volumes.h"

#include <QByteArray>
#include <QCollatorSortKey>
#include <QHash>
#include <QMimeType>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vd::browser::shell {

class ShellFolder;
using ShellFolderPtr = std::shared_ptr<ShellFolder>;

// Walks a folder's items, one relative list at a time.
class EnumIdList {
public:
    virtual ~EnumIdList() = default;
    // S_OK with a new one-item list (the caller frees it), S_FALSE at the end, or a failure.
    virtual HResult Next(Pidl& item) = 0;
};

class ShellFolder : public std::enable_shared_from_this<ShellFolder> {
public:
    ~ShellFolder();
    ShellFolder(const ShellFolder&) = delete;
    ShellFolder& operator=(const ShellFolder&) = delete;

    bool isDesktop() const { return kind_ == Kind::Desktop; }
    // The folder's own fully qualified list.
    ConstPidl pidl() const { return pidl_.get(); }
    // The folder's path; empty for the Desktop.
    const QByteArray& path() const { return path_; }
    // Why the folder could not be bound (a failure code), or S_OK.
    HResult bindResult() const { return bindResult_; }

    // The folder's items that `flags` (SHCONTF) asks for; a folder that cannot be read, or
    // could not be bound, returns the failure.
    HResult EnumObjects(quint32 flags, std::unique_ptr<EnumIdList>& enumerator);
    // `attributes` asks for SFGAO bits and comes back with those that hold for the item.
    // SFGAO_HASSUBFOLDER looks at a bounded number of entries: a huge folder is not read
    // whole, and is said to have subfolders when none were found in the part looked at.
    HResult GetAttributesOf(ConstPidl pidlRel, quint32& attributes);
    HResult GetDisplayNameOf(ConstPidl pidlRel, quint32 flags, QString& name);
    // Orders two items by a column (0 name, 1 size, 2 type, 3 date modified): folders before
    // files, then the column, then names in natural, case-insensitive order. The result is in
    // the low word of a success code (negative, zero or positive); a failure code for a
    // malformed list.
    HResult CompareIDs(int column, ConstPidl pidlRel1, ConstPidl pidlRel2);
    // What CompareIDs compares of one item for one column, made once per item: a sort of many
    // items then compares keys and looks nothing up. CompareIDs compares these very keys, so
    // both give one order. A key holds on to the item and to what the folder knows of it: it
    // lasts while both do and the folder asks the file system nothing new about the item.
    struct CompareKey {
        bool valid = false; // false for a malformed list
        int rank = 0;
        bool folder = false;
        qint64 number = 0;                      // size or date
        const QCollatorSortKey* text = nullptr; // type name
        const QCollatorSortKey* name = nullptr;
        ConstPidl item = nullptr;
    };
    CompareKey compareKey(int column, ConstPidl pidlRel);
    // Negative, zero or positive; zero when either key is not valid.
    static int compareKeys(const CompareKey& a, const CompareKey& b);
    HResult BindToObject(ConstPidl pidlRel, ShellFolderPtr& folder);

    // A column as a folder describes it: its title, alignment (0 left, 1 right, 2 centre) and
    // suggested width in characters.
    struct ColumnDetails {
        QString title;
        int format = 0;
        int chars = 0;
    };
    // Whether the folder describes its own columns: the Desktop does (one, its names); the
    // file system's folders leave their columns to the list.
    bool hasDetails() const { return isDesktop(); }
    // Column `column`'s description with no item, or the item's text in that column.
    HResult GetDetailsOf(ConstPidl pidlRel, int column, ColumnDetails& details);

    // The path of an item of this folder; empty when it has none.
    QByteArray childPath(ConstPidl pidlRel) const;

    // What the folder knows of one of its items, asking the file system only when nothing is
    // known yet: GetAttributesOf, a comparison or an earlier call records what it finds, so
    // that a list of ten thousand files looks at each file once.
    struct ItemFacts {
        bool exists = false;
        bool found = false; // the item itself, or a link's target, is there (size and date)
        bool folder = false;
        bool link = false;
        qint64 size = 0;       // bytes; 0 for a folder
        qint64 modifiedNs = 0; // nanoseconds since the epoch, UTC
    };
    ItemFacts itemFacts(ConstPidl pidlRel);
    // The item's type (see FileSystemItemType) and its name, found once per item.
    QMimeType itemType(ConstPidl pidlRel);
    QString itemTypeName(ConstPidl pidlRel);

    // The Desktop, the root of the namespace.
    static ShellFolderPtr makeDesktop();
    // A folder that could not be bound: reading it reports `why`.
    static ShellFolderPtr makeFailed(HResult why);

private:
    enum class Kind { Desktop, Directory, Failed };
    struct ItemInfo {
        bool kindKnown = false; // folder and link
        bool statted = false;   // and size and date
        bool exists = false;
        bool folder = false;
        bool link = false;
        quint32 mode = 0; // file type bits (a link's target's); 0 for a dangling link
        qint64 size = 0;
        qint64 modified = 0;
        std::optional<QMimeType> type;
        std::optional<QString> typeName;
        std::optional<QCollatorSortKey> sortKey;
    };
    friend class DirectoryEnum;
    friend class DesktopEnum;

    ShellFolder(Kind kind, Pidl pidl, QByteArray path, HResult bindResult);
    ItemInfo& info(ConstPidl item, bool withStat);
    // Fills `info` from the path's lstat (and stat through a link); 0, or why it failed.
    static int statInto(const QByteArray& path, ItemInfo& info);
    void noteEnumerated(ConstPidl item, bool folder, bool link);
    const QCollatorSortKey& nameSortKey(ConstPidl item, ItemInfo& info);
    const QCollatorSortKey& typeSortKey(const QString& typeName);

    Kind kind_;
    PidlPtr pidl_;
    QByteArray path_;
    HResult bindResult_;
    // What the folder knows about its items, by item bytes: filled while enumerating, and on
    // demand, so that sorting does not ask the file system again for every comparison.
    struct BytesHash {
        std::size_t operator()(const QByteArray& b) const { return qHash(b); }
    };
    // Node-based, so that references to entries stay valid while others are added.
    std::unordered_map<QByteArray, ItemInfo, BytesHash> info_;
    // Collation keys of the type names met, shared by the items of one type.
    struct TextHash {
        std::size_t operator()(const QString& s) const { return qHash(s); }
    };
    std::unordered_map<QString, QCollatorSortKey, TextHash> typeKeys_;
};

// The Desktop folder, made once.
ShellFolderPtr DesktopFolder();
// The folder of an item relative to `folder`. An item that cannot be bound gives a folder
// that reports the failure when it is read, never some other folder's contents.
ShellFolderPtr BindFolder(const ShellFolderPtr& folder, ConstPidl pidlRel);
// The folder that contains the item; null only when no parent list could be made.
ShellFolderPtr BindParentFolder(ConstPidl pidlFQ, bool returnDesktop = true);
// The item's display name in its folder; empty when that fails (the failure is shown).
QString ItemDisplayName(const ShellFolderPtr& folder, ConstPidl pidlRel, quint32 flags);

} // namespace vd::browser::shell
