// Word alignment without an engine: synthetic samples and code-point word marks go in; the
// words (UTF-16 position and length in the source text) and the audio split between them
// come out. No audio server needed.

#include "speech/platform/WordAligner.h"
#include "speech/platform/SpeechParser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using vd::speech::platform::detail::Piece;
using vd::speech::platform::detail::SpeechParser;
using vd::speech::platform::detail::WordAligner;

namespace {

// One call of the engine into the aligner: a stretch of samples or a word mark.
struct Step {
    bool isMark = false;
    int value = 0; // samples: how many; mark: the code point index
};
Step samples(int count) {
    return {false, count};
}
Step mark(int codePoint) {
    return {true, codePoint};
}

// Writes down what the aligner passes on: "word P+L text" (text = the source at that place),
// "audio N", and "end" where the piece ends (finish() is called).
class Recorder : public WordAligner::Output {
public:
    explicit Recorder(const QString& source) : source_(source) {}

    bool audio(const int16_t* s, int count) override {
        log.push_back("audio " + std::to_string(count));
        received.insert(received.end(), s, s + count);
        return going;
    }
    bool word(int position, int length) override {
        log.push_back("word " + std::to_string(position) + "+" + std::to_string(length) + " " +
                      source_.mid(position, length).toStdString());
        return going;
    }
    bool proceed() const override { return going; }

    std::vector<std::string> log;
    std::vector<int16_t> received;
    bool going = true; // false: the output cancels

private:
    const QString& source_;
};

// The one text piece the parser makes of `source`.
Piece pieceOf(const QString& source, bool markup) {
    SpeechParser parser(source, markup, {}, nullptr);
    Piece piece;
    EXPECT_TRUE(parser.next(piece));
    EXPECT_EQ(piece.kind, Piece::Kind::Text);
    Piece more;
    EXPECT_FALSE(parser.next(more)) << "the text makes more than one piece";
    return piece;
}

struct AlignCase {
    const char* name;
    QString source;
    bool markup;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    int lastWord = -1; // the last word of the stream before this piece
};

void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

class WordAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(WordAlignment, WordsComeBeforeTheirShareOfTheAudio) {
    const AlignCase& c = GetParam();
    const Piece piece = pieceOf(c.source, c.markup);
    Recorder out(c.source);
    WordAligner aligner(piece, out, c.lastWord);

    // Samples are numbered, so that the output shows each went out once and in order.
    std::vector<int16_t> sent;
    for (const Step& step : c.steps) {
        if (step.isMark) {
            EXPECT_TRUE(aligner.word(step.value));
            continue;
        }
        std::vector<int16_t> chunk;
        for (int i = 0; i < step.value; ++i)
            chunk.push_back(static_cast<int16_t>(sent.size() + chunk.size()));
        sent.insert(sent.end(), chunk.begin(), chunk.end());
        EXPECT_TRUE(aligner.audio(chunk.data(), step.value));
    }
    out.log.push_back("end");
    EXPECT_TRUE(aligner.finish());

    EXPECT_EQ(out.log, c.expected);
    EXPECT_EQ(out.received, sent);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, WordAlignment,
    ::testing::Values(
        AlignCase{"OneMarkPerWord",
                  QStringLiteral("The quick fox"),
                  false,
                  {mark(0), samples(100), mark(4), samples(100), mark(10), samples(60)},
                  {"word 0+3 The", "audio 100", "word 4+5 quick", "audio 100", "word 10+3 fox",
                   "end", "audio 60"}},
        // "from the" spoken as one unit: the held audio is shared by length (4 : 3).
        AlignCase{"TwoWordsUnderOneMark",
                  QStringLiteral("from the end"),
                  false,
                  {mark(0), samples(100), mark(9), samples(50)},
                  {"word 0+4 from", "audio 57", "word 5+3 the", "audio 43", "word 9+3 end", "end",
                   "audio 50"}},
        // Shares 2 : 2 : 3 of 90 samples: boundaries at 25, 51 and 90.
        AlignCase{"ThreeWordsUnderOneMark",
                  QStringLiteral("go to the sea"),
                  false,
                  {mark(0), samples(90), mark(10), samples(10)},
                  {"word 0+2 go", "audio 25", "word 3+2 to", "audio 26", "word 6+3 the", "audio 39",
                   "word 10+3 sea", "end", "audio 10"}},
        // Audio before the first mark belongs to the unmarked first word.
        AlignCase{"FirstWordWithoutAMark",
                  QStringLiteral("Hello world"),
                  false,
                  {samples(80), mark(6), samples(20)},
                  {"word 0+5 Hello", "audio 80", "word 6+5 world", "end", "audio 20"}},
        // "don't" marked at its start, then at its apostrophe, then at its start again.
        AlignCase{"ContractionMarkedAgainAndBackwards",
                  QStringLiteral("I don't know"),
                  false,
                  {mark(0), samples(10), mark(2), samples(10), mark(5), samples(10), mark(2),
                   samples(10), mark(8), samples(10)},
                  {"word 0+1 I", "audio 10", "word 2+5 don't", "audio 30", "word 8+4 know", "end",
                   "audio 10"}},
        // A number read as several words: the mark inside it adds nothing.
        AlignCase{"MarkInsideThePreviousWord",
                  QStringLiteral("It costs 1,234 dollars"),
                  false,
                  {mark(0), samples(10), mark(3), samples(10), mark(9), samples(10), mark(11),
                   samples(10), mark(15), samples(10)},
                  {"word 0+2 It", "audio 10", "word 3+5 costs", "audio 10", "word 9+5 1,234",
                   "audio 20", "word 15+7 dollars", "end", "audio 10"}},
        AlignCase{"MarkGoingBackToAnEarlierWord",
                  QStringLiteral("one two three"),
                  false,
                  {mark(0), samples(10), mark(4), samples(10), mark(0), samples(10), mark(8),
                   samples(10)},
                  {"word 0+3 one", "audio 10", "word 4+3 two", "audio 20", "word 8+5 three", "end",
                   "audio 10"}},
        // The words up to the last one of the stream's earlier pieces are not marked again,
        // nor given audio of their own.
        AlignCase{"WordsUpToTheLastOfTheStreamStayUnmarked",
                  QStringLiteral("one two three"),
                  false,
                  {mark(0), samples(10), mark(4), samples(10), mark(8), samples(10)},
                  {"audio 20", "word 8+5 three", "end", "audio 10"},
                  4},
        // A mark on a quotation mark or a blank moves to the word after it.
        AlignCase{"MarksOnPunctuationBeforeAWord",
                  QStringLiteral("\"Hi,\" she said."),
                  false,
                  {mark(0), samples(10), mark(5), samples(10), mark(10), samples(10)},
                  {"word 1+2 Hi", "audio 10", "word 6+3 she", "audio 10", "word 10+4 said", "end",
                   "audio 10"}},
        AlignCase{"SymbolStandingAloneIsAWord",
                  QStringLiteral("Tom & Jerry"),
                  false,
                  {mark(0), samples(10), mark(4), samples(10), mark(6), samples(10)},
                  {"word 0+3 Tom", "audio 10", "word 4+1 &", "audio 10", "word 6+5 Jerry", "end",
                   "audio 10"}},
        // The dash between the words gets no share of the audio; "big" does (3 : 3).
        AlignCase{"PunctuationBetweenWordsIsNoWord",
                  QStringLiteral("one - big two"),
                  false,
                  {mark(0), samples(100), mark(10), samples(10)},
                  {"word 0+3 one", "audio 50", "word 6+3 big", "audio 50", "word 10+3 two", "end",
                   "audio 10"}},
        // Code points after a character outside the basic plane are one UTF-16 unit further.
        AlignCase{"CharactersOutsideTheBasicPlane",
                  QString::fromUtf8("I \U0001F600\U0001F600 you \U0001D49Cb"),
                  false,
                  {mark(0), samples(10), mark(2), samples(10), mark(5), samples(10), mark(9),
                   samples(10)},
                  {"word 0+1 I", "audio 10", "word 2+4 \U0001F600\U0001F600", "audio 10",
                   "word 7+3 you", "audio 10", "word 11+3 \U0001D49Cb", "end", "audio 10"}},
        // An unmarked emoji between marked words takes two units and its share (1 : 2).
        AlignCase{"UnmarkedSurrogatePair",
                  QString::fromUtf8("I \U0001F600 you"),
                  false,
                  {mark(0), samples(60), mark(4), samples(10)},
                  {"word 0+1 I", "audio 20", "word 2+2 \U0001F600", "audio 40", "word 5+3 you",
                   "end", "audio 10"}},
        AlignCase{"OutOfRangeMarksAreIgnored",
                  QStringLiteral("Hi there"),
                  false,
                  {mark(0), samples(10), mark(99), samples(10), mark(-1), samples(10), mark(8),
                   samples(10), mark(3), samples(10)},
                  {"word 0+2 Hi", "audio 40", "word 3+5 there", "end", "audio 10"}},
        // Tags removed and an entity decoded: positions and lengths point into the markup.
        AlignCase{"MarkupRemoved",
                  QStringLiteral("<p>Hello <b>big</b> world &amp; you</p>"),
                  true,
                  {mark(0), samples(10), mark(6), samples(10), mark(10), samples(10), mark(16),
                   samples(10), mark(18), samples(10)},
                  {"word 3+5 Hello", "audio 10", "word 12+3 big", "audio 10", "word 20+5 world",
                   "audio 10", "word 26+5 &amp;", "audio 10", "word 32+3 you", "end", "audio 10"}},
        // A word with a tag inside it spans the tag; an unmarked one after it gets its share.
        AlignCase{"MarkupInsideAWord",
                  QStringLiteral("ex<b>am</b>ple <i>to</i> go"),
                  true,
                  {mark(0), samples(90), mark(11), samples(10)},
                  {"word 0+14 ex<b>am</b>ple", "audio 70", "word 18+2 to", "audio 20",
                   "word 25+2 go", "end", "audio 10"}},
        // Words of a script written without spaces come from the dictionary; those after the
        // last mark share the audio held at the end of the piece (2 : 2 : 1).
        AlignCase{"ChineseWordsAfterTheOnlyMark",
                  QStringLiteral("今天下雨了"),
                  false,
                  {mark(0), samples(100)},
                  {"word 0+2 今天", "end", "audio 40", "word 2+2 下雨", "audio 40", "word 4+1 了",
                   "audio 20"}},
        // Thai between two marks: "ไทย" has no mark of its own (4 : 3 of 70 samples).
        AlignCase{"ThaiWordsBetweenMarks",
                  QStringLiteral("ภาษาไทยง่าย"),
                  false,
                  {mark(0), samples(70), mark(7), samples(10)},
                  {"word 0+4 ภาษา", "audio 40", "word 4+3 ไทย", "audio 30", "word 7+4 ง่าย", "end",
                   "audio 10"}},
        // A word of Latin letters right before Chinese characters ends where they begin.
        AlignCase{"LatinThenChinese",
                  QStringLiteral("Qt下雨"),
                  false,
                  {mark(0), samples(10), mark(2), samples(10)},
                  {"word 0+2 Qt", "audio 10", "word 2+2 下雨", "end", "audio 10"}},
        // Two seconds without a mark go out at once instead of waiting for the next mark.
        AlignCase{"LongAudioWithoutMarksIsNotHeld",
                  QStringLiteral("Hello"),
                  false,
                  {mark(0), samples(int(WordAligner::kMaxHeld)), samples(1), samples(5)},
                  {"word 0+5 Hello", "audio " + std::to_string(WordAligner::kMaxHeld + 1), "end",
                   "audio 5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the aligner is given, a cancelling output makes it answer false.
TEST(WordAligner, CancellingOutputStopsEveryCall) {
    const QString source = QStringLiteral("one two");
    const Piece piece = pieceOf(source, false);
    Recorder out(source);
    WordAligner aligner(piece, out);
    const int16_t few[3] = {1, 2, 3};
    ASSERT_TRUE(aligner.word(0));
    ASSERT_TRUE(aligner.audio(few, 3));

    out.going = false;
    EXPECT_FALSE(aligner.audio(few, 3)) << "held audio";
    EXPECT_FALSE(aligner.word(99)) << "an ignored mark";
    EXPECT_FALSE(aligner.word(4)) << "a word";
    EXPECT_FALSE(aligner.finish());
}

TEST(WordAligner, LastWordCarriesToTheNextPiece) {
    const QString source = QStringLiteral("a bc");
    const Piece piece = pieceOf(source, false);
    Recorder out(source);
    WordAligner aligner(piece, out, -1);
    EXPECT_EQ(aligner.lastWord(), -1);
    aligner.word(0);
    EXPECT_EQ(aligner.lastWord(), 0);
    aligner.word(2);
    EXPECT_EQ(aligner.lastWord(), 2);
    aligner.word(0); // backwards: ignored
    EXPECT_EQ(aligner.lastWord(), 2);
}

} // namespace
