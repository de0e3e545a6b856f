// The splitting of a Speak text into pieces: source positions of every character, markup
// state, silences and bookmarks, and the bounded size of text pieces. No audio needed.

#include "speech/platform/SpeechParser.h"

#include <QStringList>
#include <gtest/gtest.h>

using vd::speech::platform::detail::MarkupState;
using vd::speech::platform::detail::Piece;
using vd::speech::platform::detail::SpeechParser;

namespace {

// Drains a parser into a vector by calling next until it returns false. The markup flag, the
// starting state and the voice matcher are passed to the parser unchanged.
std::vector<Piece> parse(const QString& text, bool markup, MarkupState start = {},
                         SpeechParser::VoiceMatcher matcher = nullptr) {
    SpeechParser parser(text, markup, start, std::move(matcher));
    std::vector<Piece> out;
    Piece p;
    // The same Piece is reused as next's out-parameter, and push_back copies what it holds at that
    // moment.
    while (parser.next(p))
        out.push_back(p);
    return out;
}

// The source text each character of a text piece came from.
QString sourceOf(const QString& source, const Piece& p, int i) {
    // begin[i] and end[i] are the source offsets of the i-th character of the piece's text. Their
    // difference is how many source characters produced that character: 5 for the '&' decoded from
    // "&amp;", 1 for a plain letter.
    return source.mid(p.begin[static_cast<size_t>(i)],
                      p.end[static_cast<size_t>(i)] - p.begin[static_cast<size_t>(i)]);
}

TEST(SpeechParser, PlainTextKeepsEveryCharacterAtItsPlace) {
    // Without markup the tags, the entity and the two UTF-16 halves of the emoji all pass through
    // untouched. That gives one piece equal to the input, where character i maps back to source
    // offset i.
    const QString text = QStringLiteral("Tom <b>&amp; Jerry</b> \U0001F600 go.");
    const auto pieces = parse(text, false);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].text, text);
    for (int i = 0; i < text.size(); ++i)
        EXPECT_EQ(pieces[0].begin[static_cast<size_t>(i)], i);
}

TEST(SpeechParser, MarkupStateFollowsTagsAndEntitiesMapToTheirSource) {
    const QString text =
        QStringLiteral("A &amp; B <rate speed=\"3\">fast <volume level='40'/>quiet</rate> "
                       "<pitch absmiddle=\"-20\"/>low<silence msec=\"250\"/><bookmark mark=\"m\"/>"
                       "<spell>xy</spell>&#x1F600;");
    const auto pieces = parse(text, true);
    // Each tag or state change starts a new piece, giving these nine in order: "A & B ", "fast ",
    // "quiet", " ", "low", the silence, the bookmark, the spelled "x y " and the entity.
    ASSERT_EQ(pieces.size(), 9u);

    EXPECT_EQ(pieces[0].text, "A & B ");
    EXPECT_EQ(sourceOf(text, pieces[0], 2), "&amp;");
    EXPECT_EQ(pieces[0].state, MarkupState{});

    EXPECT_EQ(pieces[1].text, "fast ");
    EXPECT_EQ(pieces[1].state.rate, 3);
    // A speed attribute on <rate> is read as a relative change, so rateAbsolute stays false.
    EXPECT_FALSE(pieces[1].state.rateAbsolute);

    EXPECT_EQ(pieces[2].text, "quiet");
    EXPECT_EQ(pieces[2].state.volume, 40);
    EXPECT_EQ(pieces[2].state.rate, 3);

    // </rate> restores the state from before <rate>, which undoes the volume too.
    EXPECT_EQ(pieces[3].text, " ");
    EXPECT_EQ(pieces[3].state, MarkupState{});

    EXPECT_EQ(pieces[4].text, "low");
    // absmiddle="-20" comes out as -10, so -10 is the lowest pitch the state keeps.
    EXPECT_EQ(pieces[4].state.pitch, -10); // clamped

    EXPECT_EQ(pieces[5].kind, Piece::Kind::Silence);
    EXPECT_EQ(pieces[5].silenceMs, 250);
    EXPECT_EQ(pieces[6].kind, Piece::Kind::Bookmark);
    EXPECT_EQ(pieces[6].mark, "m");
    // A bookmark's position is the source offset of its own tag, so the nine characters from there
    // read "<bookmark".
    EXPECT_EQ(text.mid(pieces[6].position, 9), "<bookmark");

    // Spelling: every letter is a word of its own, pointing at its letter.
    EXPECT_TRUE(pieces[7].state.spell);
    // Each spelled letter is followed by an inserted space, so index 0 is 'x', index 2 is 'y', and
    // the spaces have no source letter of their own.
    EXPECT_EQ(pieces[7].text, "x y ");
    EXPECT_EQ(sourceOf(text, pieces[7], 0), "x");
    EXPECT_EQ(sourceOf(text, pieces[7], 2), "y");
    // After </spell>: a character outside the basic plane from an entity.
    EXPECT_FALSE(pieces[8].state.spell);
    // One code point above U+FFFF takes two UTF-16 units.
    EXPECT_EQ(pieces[8].text.size(), 2);
}

TEST(SpeechParser, TheLastPieceAfterSpellHoldsTheEntity) {
    const QString text = QStringLiteral("<spell>x</spell>&#x1F600;");
    const auto pieces = parse(text, true);
    ASSERT_EQ(pieces.size(), 2u);
    // The surrogate pair decoded from the entity forms the second piece on its own.
    EXPECT_EQ(pieces[1].text, QString::fromUtf8("\U0001F600"));
    EXPECT_EQ(sourceOf(text, pieces[1], 0), "&#x1F600;");
    // Both halves of the pair map back to the whole nine-character entity.
    EXPECT_EQ(sourceOf(text, pieces[1], 1), "&#x1F600;");
}

TEST(SpeechParser, VoiceTagsAskTheMatcher) {
    QStringList asked;
    // Every request is recorded as "required|optional". The matcher returns voice 2 for a male
    // requirement and -1, meaning no match, for anything else.
    auto matcher = [&](const QString& required, const QString& optional) {
        asked << required + "|" + optional;
        return required.contains("Male") ? 2 : -1;
    };
    const auto pieces =
        parse(QStringLiteral("a<voice required=\"Gender=Male\" optional=\"Age=Adult\">"
                             "b</voice><voice name=\"Nobody\"/>c"),
              true, {}, matcher);
    // A name attribute reaches the matcher as a required "Name=..." with an empty optional part.
    EXPECT_EQ(asked, QStringList({"Gender=Male|Age=Adult", "Name=Nobody|"}));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].state.voice, -1);
    EXPECT_EQ(pieces[1].state.voice, 2);
    // After </voice>, and after a self-closing voice tag that matched nothing, the state's voice
    // is back to -1.
    EXPECT_EQ(pieces[2].state.voice, -1);
}

TEST(SpeechParser, MalformedMarkupStaysText) {
    struct Case {
        QString text;
        QString spoken;
    };
    const std::vector<Case> cases{
        {"a < b", "a < b"},
        {"x <voice required=Male>y", "x <voice required=Male>y"},
        {"x <rate speed=\"1\" y", "x <rate speed=\"1\" y"},
        {"p </voice> q", "p  q"}, // an end tag without start changes nothing
        {"m <!-- no end", "m <!-- no end"},
        {"&bogus; &#xD800; &amp", "&bogus; &#xD800; &amp"},
        {"<a/><b>k</b>", "k"}, // unknown tags are skipped
        {"<?xml version=\"1.0\"?><!DOCTYPE x>ok", "ok"},
    };
    // The spoken text of each case is the concatenation of all its pieces. Unbalanced '<',
    // unquoted or unterminated attributes, an unclosed comment and entities the parser does not
    // accept all stay literal text. Well-formed unknown tags, declarations and doctypes are
    // dropped.
    for (const Case& c : cases) {
        QString spoken;
        for (const Piece& p : parse(c.text, true))
            spoken += p.text;
        EXPECT_EQ(spoken, c.spoken) << c.text.toStdString();
    }
}

TEST(SpeechParser, ControlCharactersAndLoneSurrogatesAreCleaned) {
    QString text = QStringLiteral("a\x01"
                                  "b");
    text += QChar(0xDC00);
    text += QStringLiteral("\tc\n");
    const auto pieces = parse(text, false);
    ASSERT_EQ(pieces.size(), 1u);
    // The control character becomes a space and the lone surrogate becomes U+FFFD, while tab and
    // newline are kept. The length is unchanged, so every position still lines up with its source.
    EXPECT_EQ(pieces[0].text, QString("a b") + QChar(QChar::ReplacementCharacter) + "\tc\n");
}

TEST(SpeechParser, LongTextIsCutIntoBoundedPiecesAtSentenceEnds) {
    QString text;
    // Each sentence is 33 characters, so this loop builds just over 2,000,000 characters of
    // sentence ends for the parser to cut at.
    while (text.size() < 2000000)
        text += QStringLiteral("Some words make a sentence here. ");
    text += QStringLiteral("x").repeated(20000); // one endless word
    const auto pieces = parse(text, false);
    qsizetype total = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        EXPECT_LE(p.text.size(), SpeechParser::kMaxLimit);
        // The pieces are contiguous: each one's first character comes from exactly where the
        // previous piece's text ended.
        EXPECT_EQ(p.begin.front(), total);
        // Only a piece cut at kMaxLimit may stop mid-sentence, as the 20000-character word forces.
        // Every shorter piece before the last must end at ". ".
        if (i + 1 < pieces.size() && p.text.size() < SpeechParser::kMaxLimit) {
            EXPECT_TRUE(p.text.endsWith(QStringLiteral(". "))) << i;
        }
        total += p.text.size();
    }
    EXPECT_EQ(total, text.size());
    // More pieces than 2,000,000 / kHardLimit means that ordinary sentences are cut at about
    // kHardLimit characters, not stretched to kMaxLimit.
    EXPECT_GT(pieces.size(), 2000000u / SpeechParser::kHardLimit);
}

TEST(SpeechParser, PersistedStateIsTheStartAndTheEnd) {
    // The parser begins in the caller's state rather than the default one. After the last piece,
    // state() returns the end state, which keeps the volume from the self-closing tag along with
    // the starting rate.
    MarkupState start;
    start.rateAbsolute = true;
    start.rate = 7;
    SpeechParser parser(QStringLiteral("a <volume level=\"20\"/>b"), true, start, nullptr);
    Piece p;
    ASSERT_TRUE(parser.next(p));
    EXPECT_EQ(p.state.rate, 7);
    while (parser.next(p)) {
    }
    EXPECT_EQ(parser.state().volume, 20);
    EXPECT_EQ(parser.state().rate, 7);
}

} // namespace
