#pragma once

// The metadata block some Markdown files open with, for site generators and documentation tools
// (YAML between "---" lines, TOML between "+++" lines): it is not part of the text a reader
// sees or hears.

#include <QString>

namespace vd {

// `markdown` without its opening metadata block. A block is taken only when it is closed and
// every line in it reads as metadata (keys with values, list items, comments, indented lines):
// a thematic break ("---") that opens a text stays.
QString withoutFrontMatter(const QString& markdown);

} // namespace vd
