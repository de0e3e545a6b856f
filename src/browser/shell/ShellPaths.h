#pragma once

// Item paths: identifier lists to file-system paths and back; paths as text and as URLs.

#include "browser/shell/ShellTypes.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace vd::browser::shell {

// Paths are raw bytes, as the file system stores names, so that names that are not valid
// UTF-8 still lead to the right file.

// The file-system path of a fully qualified list: the whole path, whatever its length. The
// Desktop's path is the desktop folder's (empty when there is none); empty when the item has
// no path or the list is malformed.
QByteArray PidlToPath(ConstPidl pidlFQ);
// The folder that holds the item at the absolute `path` ("/" for an item at the root).
QByteArray parentPath(const QByteArray& path);
// A new fully qualified list for an absolute path: under the home folder through Home, else
// through File System. Null for a relative or malformed path or when the allocator refuses.
Pidl PidlFromPath(const QByteArray& path);
// A path as text for showing (bytes that are not UTF-8 show as replacement characters).
QString pathText(const QByteArray& path);
// True when the path survives the trip to text and back, so that services that only take
// text act on this very file.
bool pathIsText(const QByteArray& path);
// A file URL that keeps every byte of the path.
QUrl fileUrl(const QByteArray& path);

// The desktop folder whose entries the Desktop shows: the XDG desktop folder when it exists
// and is not the home folder itself; empty otherwise.
QByteArray desktopDirectory();

// Appends the entries of `list` to `path`; empty when an item is not an entry.
QByteArray appendEntries(QByteArray path, ConstPidl list);

} // namespace vd::browser::shell
