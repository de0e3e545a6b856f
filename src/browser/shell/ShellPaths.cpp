// Item paths: identifier lists to file-system paths and back; paths as text and as URLs.
#include "browser/shell/ShellPaths.h"

#include "browser/shell/Pidl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vd::browser::shell {

namespace {

// The home folder as raw bytes in the file-system encoding, so it can be compared byte for byte
// with paths.
QByteArray homePath() {
    return QFile::encodeName(QDir::homePath());
}

// An empty base gives an empty result, so one failed step empties every later join. A base that
// already ends in '/' gets no second slash: "/" + "etc" gives "/etc", and "/home/a" + "b" gives
// "/home/a/b".
QByteArray joinPath(const QByteArray& base, const QByteArray& name) {
    if (base.isEmpty())
        return {};
    return base.endsWith('/') ? base + name : base + '/' + name;
}

// The path of the list's first item seen from the Desktop.
QByteArray topLevelPath(ConstPidl item) {
    // Home maps to the home folder and File System to the root. A Volume counts only when its
    // payload is absolute. An Entry is a name inside the desktop folder, and it gives empty when
    // there is no desktop folder, because joinPath keeps an empty base empty.
    switch (PidlKind(item)) {
    case ItemKind::Home:
        return homePath();
    case ItemKind::FileSystem:
        return QByteArrayLiteral("/");
    case ItemKind::Volume: {
        const QByteArray mount = PidlPayload(item);
        return mount.startsWith('/') ? mount : QByteArray();
    }
    case ItemKind::Entry: {
        const QByteArray name = PidlPayload(item);
        return isEntryName(name) ? joinPath(desktopDirectory(), name) : QByteArray();
    }
    case ItemKind::Invalid:
        break;
    }
    return {};
}

} // namespace

// Walks up to a null pointer or the zero-size terminator. An empty list returns `path` unchanged.
// A single non-entry item or bad name empties the whole result rather than giving a partial path.
QByteArray appendEntries(QByteArray path, ConstPidl list) {
    for (ConstPidl p = list; p && PidlItemSize(p) != 0; p = PidlNextItem(p)) {
        if (PidlKind(p) != ItemKind::Entry)
            return {};
        const QByteArray name = PidlPayload(p);
        if (!isEntryName(name))
            return {};
        path = joinPath(path, name);
    }
    return path;
}

// "/a/b" gives "/a". For "/a" the slash is at 0, and a path with no slash gives -1; both of these,
// and "/" itself, give "/".
QByteArray parentPath(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Only the first item needs topLevelPath to find a base. Every later item must be an entry and is
// appended to that base.
QByteArray PidlToPath(ConstPidl pidlFQ) {
    if (!pidlFQ || PidlTotalSize(pidlFQ) == 0)
        return {};
    if (PidlIsDesktop(pidlFQ))
        return desktopDirectory();
    const QByteArray base = topLevelPath(pidlFQ);
    if (base.isEmpty())
        return {};
    return appendEntries(base, PidlNextItem(pidlFQ));
}

// `home.size() > 1` keeps a home of "/" from claiming every path. The `+ '/'` means the home
// folder itself goes through File System. With home "/home/a", "/home/a/docs/x" gives Home,
// "docs", "x", while "/home/a" gives File System, "home", "a". "/" gives only the File System
// item, because its single empty name is skipped.
Pidl PidlFromPath(const QByteArray& path) {
    if (!path.startsWith('/'))
        return nullptr;
    const QByteArray home = homePath();
    const bool underHome = home.size() > 1 && path.startsWith(home + '/');
    Pidl list = PidlMakeItem(underHome ? ItemKind::Home : ItemKind::FileSystem);
    const QByteArray rest = underHome ? path.mid(home.size() + 1) : path.mid(1);
    for (const QByteArray& name : rest.split('/')) {
        // Only the first PidlMakeItem can leave `list` null here; after that, `list` is always a
        // join that was checked.
        if (!list)
            return nullptr;
        if (name.isEmpty())
            continue; // "//" and a trailing slash
        if (!isEntryName(name)) {
            PidlFree(list);
            return nullptr;
        }
        Pidl item = PidlMakeItem(ItemKind::Entry, name);
        if (!item) {
            PidlFree(list);
            return nullptr;
        }
        // When the join fails, both pieces are freed here. When it succeeds, neither is freed here
        // and `list` becomes the joined list.
        Pidl joined = PidlJoin(list, item, true, true);
        if (!joined) {
            PidlFree(list);
            PidlFree(item);
            return nullptr;
        }
        list = joined;
    }
    return list;
}

QString pathText(const QByteArray& path) {
    return QFile::decodeName(path);
}

// A byte sequence that is not valid in the file-system encoding decodes to a replacement
// character, so it re-encodes to different bytes and this returns false.
bool pathIsText(const QByteArray& path) {
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

QUrl fileUrl(const QByteArray& path) {
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + path.toPercentEncoding("/"));
}

QByteArray desktopDirectory() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir())
        return {};
    // Canonical paths resolve symlinks, so a desktop location that is only a link to home is still
    // treated as home.
    if (QDir(desktop).canonicalPath() == QDir(QDir::homePath()).canonicalPath())
        return {};
    return QFile::encodeName(desktop);
}

} // namespace vd::browser::shell
