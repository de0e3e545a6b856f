#pragma once

// Files that are neither regular files nor folders: reading one may never end (a pipe nobody
// writes to) or never stop (/dev/zero), and writing one replaces nothing the user could keep.

#include <QString>

namespace vd {

enum class SpecialFile { None, Pipe, CharacterDevice, BlockDevice, Socket, Other };

// What `path` names, links followed; None for a regular file, a folder, or a path that names
// nothing.
SpecialFile specialFileAt(const QString& path);

} // namespace vd
