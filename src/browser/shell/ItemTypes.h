#pragma once

// Item types: what kind of file an item is, and the type's description as the desktop names it.

#include "browser/shell/ShellTypes.h"

#include <QByteArray>
#include <QMimeType>
#include <QString>

namespace vd::browser::shell {

// The item's type, as the desktop names it ("PDF document", "folder"); empty on failure.
QString ItemTypeName(ConstPidl pidlFQ);
// The type of a file-system item from its file type bits (`mode`, those of a link's target;
// 0 for a link whose target is gone): folders, special files and dangling links by what
// they are, a regular file by its name, and by its contents only when its name allows
// several types or none.
QMimeType FileSystemItemType(const QByteArray& path, quint32 mode);
// A type's description ("PDF document"), looked up once per type.
QString TypeDescription(const QMimeType& type);

} // namespace vd::browser::shell
