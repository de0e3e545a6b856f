// Subtitle lines from timed words: sentences as lines, the voice's markup left out, the
// formats' times.

#include "speech/platform/Subtitles.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vd::speech::platform;

namespace {

// Every word of `text` (runs of letters, digits and apostrophes), one second apart, skipping
// markup tags.
std::vector<TimedWord> wordsOf(const QString& text) {
    // Words are timed 0 s, 1 s, 2 s and so on. A word starts at a letter, a digit or '&' and runs
    // on through letters, digits, apostrophes, '&' and ';', so "Fish &amp; chips." gives Fish,
    // &amp; and chips.
    std::vector<TimedWord> words;
    bool inTag = false;
    for (int i = 0; i < text.size();) {
        if (text[i] == QLatin1Char('<'))
            inTag = true;
        // Everything from '<' to '>' is skipped, as is any character that cannot start a word,
        // such as an apostrophe or punctuation.
        if (inTag || !(text[i].isLetterOrNumber() || text[i] == QLatin1Char('&'))) {
            if (text[i] == QLatin1Char('>'))
                inTag = false;
            ++i;
            continue;
        }
        int end = i;
        while (end < text.size() &&
               (text[end].isLetterOrNumber() || text[end] == QLatin1Char('\'') ||
                text[end] == QLatin1Char('&') || text[end] == QLatin1Char(';')))
            ++end;
        // Each entry is built from its time in microseconds, its source position and its length.
        words.push_back({qint64(words.size()) * 1000000, i, end - i});
        i = end;
    }
    return words;
}

} // namespace

TEST(Subtitles, LinesAreSentencesOfTheTextAsRead) {
    struct Case {
        const char* what;
        QString text;
        bool markup;
        QStringList lines;
    };
    const Case cases[] = {
        {"sentences and a line break",
         QStringLiteral("One two. Three four!\nFive six? Seven"),
         false,
         {QStringLiteral("One two."), QStringLiteral("Three four!"), QStringLiteral("Five six?"),
          QStringLiteral("Seven")}},
        {"closing quotes stay with their sentence",
         QStringLiteral("He said \"stop.\" Then left."),
         false,
         {QStringLiteral("He said \"stop.\""), QStringLiteral("Then left.")}},
        {"markup left out, entities decoded",
         QStringLiteral("<rate speed=\"2\">Fish &amp; chips.</rate> <bookmark mark=\"a.b\"/>Tea "
                        "<emph>now</emph>."),
         true,
         {QStringLiteral("Fish & chips."), QStringLiteral("Tea now.")}},
        {"text that is not markup keeps its angle brackets",
         QStringLiteral("Is a <b> tag. Yes."),
         false,
         {QStringLiteral("Is a <b> tag."), QStringLiteral("Yes.")}},
        {"what opens a sentence stays with it",
         QStringLiteral("\"Quoted,\" he said. (Aside.) ¿Qué?"),
         false,
         {QStringLiteral("\"Quoted,\" he said."), QStringLiteral("(Aside.)"),
          QStringLiteral("¿Qué?")}},
        {"titles and abbreviations end no sentence",
         QStringLiteral("Dr. Smith met Mr. Jones at 5 p.m. on Jan. 3rd. They talked, e.g. about "
                        "U.S. politics. It rained."),
         false,
         {QStringLiteral("Dr. Smith met Mr. Jones at 5 p.m. on Jan. 3rd."),
          QStringLiteral("They talked, e.g. about U.S. politics."), QStringLiteral("It rained.")}},
        {"a full stop inside a number or an address ends nothing",
         QStringLiteral("Version 2.5 is at example.org now. Get it."),
         false,
         {QStringLiteral("Version 2.5 is at example.org now."), QStringLiteral("Get it.")}},
        {"Japanese full stops",
         QStringLiteral("日本語です。次の文。"),
         false,
         {QStringLiteral("日本語です。"), QStringLiteral("次の文。")}},
    };
    // A total of 99,000,000 µs lies past every word's time in these cases. Only the line texts are
    // compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto words = wordsOf(c.text);
        QStringList got;
        for (const SubtitleLine& line : subtitleLines(c.text, c.markup, words, 99000000))
            got << line.text;
        EXPECT_EQ(got, c.lines);
    }
}

TEST(Subtitles, ALongSentenceIsCutAtAWordAndLinesFollowEachOther) {
    QString text;
    // One hundred words with no sentence end force cuts at word boundaries.
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    const auto words = wordsOf(text);
    const auto lines = subtitleLines(text, false, words, 123456789);
    ASSERT_GT(lines.size(), 3u);
    size_t next = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // No line is longer than 170 characters. The lines cover every word exactly once and in
        // order.
        EXPECT_LE(lines[i].text.size(), 170);
        EXPECT_EQ(lines[i].firstWord, next);
        // A line starts at its first word's time and ends where the next line starts, or at the
        // total duration for the last line.
        EXPECT_EQ(lines[i].startUSecs, words[next].usecs);
        EXPECT_EQ(lines[i].endUSecs,
                  i + 1 < lines.size() ? lines[i + 1].startUSecs : qint64(123456789));
        next = lines[i].lastWord + 1;
    }
    EXPECT_EQ(next, words.size());
}

TEST(Subtitles, FormatsWriteTimesAsTheirPlayersReadThem) {
    const QString text = QStringLiteral("Hi there. Bye.");
    // Over an hour in, to show the hours of SRT and the minutes of LRC past 60.
    const std::vector<TimedWord> words = {
        {3723004000, 0, 2}, {3723504000, 3, 5}, {3725010000, 10, 3}};
    EXPECT_EQ(subtitles(SubtitleFormat::Srt, text, false, words, 3726000000),
              QStringLiteral("1\n01:02:03,004 --> 01:02:05,010\nHi there.\n\n"
                             "2\n01:02:05,010 --> 01:02:06,000\nBye.\n\n"));
    EXPECT_EQ(subtitles(SubtitleFormat::Lrc, text, false, words, 3726000000),
              QStringLiteral("[62:03.00]Hi there.\n[62:05.01]Bye.\n"));
    // Word-timed LRC puts each word's stamp before it and closes the line with the line's end
    // stamp.
    EXPECT_EQ(subtitles(SubtitleFormat::LrcWords, text, false, words, 3726000000),
              QStringLiteral("[62:03.00]<62:03.00>Hi <62:03.50>there.<62:05.01>\n"
                             "[62:05.01]<62:05.01>Bye.<62:06.00>\n"));
    // With no words there are no lines, and the output is empty.
    EXPECT_EQ(subtitles(SubtitleFormat::Srt, text, false, {}, 0), QString());
}
