#pragma once

// Where the program's data files are.

#include <QString>

namespace vd {

// The program's installed data folder (share/varedida beside bin/), ending with a separator.
// The build tree has the same layout, so this works uninstalled too.
QString dataDir();

// Overrides the data folder (tests); an empty string restores the default lookup.
void setDataDirForTesting(const QString& dir);

} // namespace vd
