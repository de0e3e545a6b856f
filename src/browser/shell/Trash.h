#pragma once

// Moving an item to the user's wastebasket, laid out as the freedesktop.org Trash
// specification says, so that the desktop's trash tools list and restore it.

#include "browser/shell/ShellTypes.h"

#include <QByteArray>

namespace vd::browser::shell {

// The home wastebasket: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
QByteArray homeTrashPath();

// Moves the item at the absolute `path` (a link as the link itself) into the wastebasket of its
// volume: the home wastebasket, made where it is missing, for an item on the same volume, or
// the volume's own ($top/.Trash-$uid) for an item on another one. Writes its .trashinfo (the
// original path percent-encoded, the deletion date) before the move, and takes the info file
// back when the move fails. Nothing is moved anywhere else: a wastebasket that cannot be made
// or written, or a folder where a volume is mounted, gives a code that says so.
HResult moveToTrash(const QByteArray& path);

} // namespace vd::browser::shell
