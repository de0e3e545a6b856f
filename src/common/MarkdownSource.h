#pragma once

// A Markdown file's text as a reader shows and speaks it. Two things in the source are not for
// the reader: the metadata block some files open with, for site generators and documentation
// tools (YAML between "---" lines, TOML between "+++" lines), and the raw HTML that READMEs use
// for centred logos, badges and line breaks, which would otherwise show (and be read) as tags
// and addresses.

#include <QString>

namespace vd {

// `markdown` without its opening metadata block. A block is taken only when it is closed and
// every line in it reads as metadata (keys with values, list items, comments, indented lines):
// a thematic break ("---") that opens a text stays.
QString withoutFrontMatter(const QString& markdown);

// `markdown` with its raw HTML, outside code, turned into the text it shows: an image becomes
// its alt text, a line break a space; scripts, styles and comments go with their content; every
// other tag goes and its content stays. Code blocks (fenced or indented) and code spans are kept
// as written.
QString withHtmlAsText(const QString& markdown);

// Both: the source the reader renders (with HTML rendering off).
QString readableMarkdown(const QString& markdown);

} // namespace vd
