// Sentence starts for moving the speech by sentences: the next one after a position, and the one
// before the sentence holding it.

#include "speech/Sentences.h"

#include <gtest/gtest.h>

using vd::speech::nextSentenceStart;
using vd::speech::previousSentenceStart;

namespace {

// Sentences start at 0, 15, 33 and 47; a line end with nothing on it ends the text.
const QString kText =
    QStringLiteral("Alpha one two. Bravo three four? Charlie five! Delta six seven.\r\n");

TEST(Sentences, NextAndPreviousStartsFromAPosition) {
    struct Case {
        const char* name;
        const QString text;
        int position;
        int next;
        int previous;
    };
    const Case cases[] = {
        {"the first word", kText, 0, 15, 0},
        {"inside the first sentence", kText, 8, 15, 0},
        {"the second sentence's start", kText, 15, 33, 0},
        {"inside the third sentence", kText, 40, 47, 15},
        {"the last sentence: no next", kText, 50, -1, 33},
        {"past the text's end", kText, 200, -1, 33},
        {"one sentence", QStringLiteral("Only one sentence here"), 6, -1, 0},
        {"empty text", QString(), 0, -1, 0},
        {"spaces and line ends only", QStringLiteral(" \r\n \r\n"), 0, -1, 0},
        {"lines without stops", QStringLiteral("First line\r\nSecond line\r\n"), 0, 12, 0},
        // "Mr." and "Dr." end no sentence: the next one starts at "Then" (31).
        {"titles", QStringLiteral("Mr. Smith met Dr. Jones there. Then they left."), 0, 31, 0},
        // Chinese full stops, no spaces.
        {"Chinese", QStringLiteral("今天下雨。明天晴天。"), 1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextSentenceStart(c.text, c.position), c.next);
        EXPECT_EQ(previousSentenceStart(c.text, c.position), c.previous);
    }
}

} // namespace
