// The metadata block a Markdown file may open with is left out of what is shown and read; a text
// that merely opens with a rule, or a block that is not metadata, is kept whole.

#include "common/FrontMatter.h"

#include <gtest/gtest.h>

namespace {

TEST(FrontMatter, OnlyAClosedBlockOfMetadataIsLeftOut) {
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

} // namespace
