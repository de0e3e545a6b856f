// A Markdown file's source as the reader renders it: the metadata block it may open with is left
// out (a text that merely opens with a rule, or a block that is not metadata, is kept whole), and
// raw HTML outside code becomes the text it shows.

#include "common/MarkdownSource.h"

#include <gtest/gtest.h>

namespace {

// A block is left out only when it opens the text, is closed by "---", "..." or "+++", and holds
// metadata lines. It may sit after a byte-order mark and use CRLF line ends. The cut ends at the
// closing line's own line break, so a blank line after the block stays, as "\n# systemd\n" shows.
// Text between two rules, keys of the wrong kind, an unclosed block, a block that does not start
// the text, empty input and a lone opening line all come back unchanged.
TEST(MarkdownSource, OnlyAClosedBlockOfMetadataIsLeftOut) {
    const struct {
        const char* name;
        QString markdown;
        QString shown;
    } cases[] = {
        {"yaml",
         QStringLiteral("---\ntitle: systemd\nlayout: default\nSPDX-License-Identifier: "
                        "LGPL-2.1-or-later\n---\n\n# systemd\n"),
         QStringLiteral("\n# systemd\n")},
        {"yaml with lists, nesting, comments and a byte-order mark",
         QStringLiteral(
             "\uFEFF---\r\ntags:\r\n  - a\r\n- b\r\n# note\r\n\"quoted key\": 1\r\n...\r\n"
             "Text"),
         QStringLiteral("Text")},
        {"toml", QStringLiteral("+++\ntitle = \"Hugo\"\n[params]\ndraft = false\n+++\nBody"),
         QStringLiteral("Body")},
        {"a rule, then a setext heading: text, kept",
         QStringLiteral("---\nSome words here\n---\nmore"),
         QStringLiteral("---\nSome words here\n---\nmore")},
        {"never closed", QStringLiteral("---\ntitle: x\n\n# Heading\n"),
         QStringLiteral("---\ntitle: x\n\n# Heading\n")},
        {"not at the start", QStringLiteral("# A\n---\ntitle: x\n---\n"),
         QStringLiteral("# A\n---\ntitle: x\n---\n")},
        {"toml keys in a yaml block", QStringLiteral("---\ntitle = x\n---\nB"),
         QStringLiteral("---\ntitle = x\n---\nB")},
        {"empty", QString(), QString()},
        {"only the opening line", QStringLiteral("---"), QStringLiteral("---")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vd::withoutFrontMatter(c.markdown), c.shown);
    }
}

// An image becomes its alt text with Markdown characters escaped, so build *status* gives build
// \*status\*, and an image without alt gives nothing. Scripts, styles and comments go with their
// content but keep the line breaks inside them: the sample leaves one from the comment and two
// from the style block, giving "ab\nc\n\n\n\nd". <br> becomes a space. Code spans, fenced blocks
// and indented code blocks keep their tags, while a list continuation or lazy paragraph line loses
// them. Comparisons, autolinks and escaped brackets are not tags and stay.
TEST(MarkdownSource, RawHtmlOutsideCodeBecomesTheTextItShows) {
    const struct {
        const char* name;
        QString markdown;
        QString shown;
    } cases[] = {
        {"a centred logo: its alt text, never its address",
         QStringLiteral("<p align=\"center\"><img src=\"https://x.org/zstd_logo86.png\" "
                        "alt=\"Zstandard\"></p>\n\nText"),
         QStringLiteral("Zstandard\n\nText")},
        {"badges in links, alt in single quotes or none",
         QStringLiteral("<a href=\"https://ci\"><img alt='build *status*' src=x></a> "
                        "<img src=\"https://y\"/>"),
         QStringLiteral("build \\*status\\* ")},
        {"scripts, styles and comments go with their content, over lines too",
         QStringLiteral("a<script>alert('<b>')</script>b<!-- hidden\nstill -->c\n<style>\np{}\n"
                        "</style>\nd"),
         QStringLiteral("ab\nc\n\n\n\nd")},
        {"line breaks and inline tags", QStringLiteral("one<br>two <b>bold</b> <kbd>Ctrl</kbd>"),
         QStringLiteral("one two bold Ctrl")},
        {"code keeps its tags",
         QStringLiteral("Use `<img src=a>` here\n```html\n<p>kept</p>\n```\n<p>gone</p>"),
         QStringLiteral("Use `<img src=a>` here\n```html\n<p>kept</p>\n```\ngone")},
        {"an indented code block keeps its tags; an indented list line does not",
         QStringLiteral("Example:\n\n    <p>kept</p>\n    <br>\n\n- item\n\n    <b>list</b> text\n"
                        "\nPara\n    <i>joined</i>"),
         QStringLiteral("Example:\n\n    <p>kept</p>\n    <br>\n\n- item\n\n    list text\n"
                        "\nPara\n    joined")},
        {"what is not a tag stays",
         QStringLiteral("a < b, <https://example.org>, <me@example.org>, \\<i> and 3<4"),
         QStringLiteral("a < b, <https://example.org>, <me@example.org>, \\<i> and 3<4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vd::withHtmlAsText(c.markdown), c.shown);
    }
}

} // namespace
