#pragma once

// The scripts the pane runs in its pages, shipped as files in the program's data folder.

#include <QString>

namespace vd::pane {

// The source of the script `name` in the data folder's pane/ folder ("walk.js", say), read at
// its first use and kept for the program's run; empty, with a warning, when it cannot be read.
// A script that takes arguments is a function expression: the caller appends the call, as in
// paneScript("walk.js") + "(true)".
QString paneScript(const QString& name);

} // namespace vd::pane
