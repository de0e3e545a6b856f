// Fuzz target: the speech markup parser on arbitrary text. The first byte chooses the mode
// (bit 0: markup on; bit 1: the rest is UTF-16, which can hold lone surrogates, instead of
// UTF-8; bit 2: voice tags find a voice); the rest is the text. Every piece is checked
// against what the parser promises; a broken promise aborts.

#include "FuzzSupport.h"
#include "speech/platform/SpeechParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using vd::speech::platform::detail::MarkupState;
using vd::speech::platform::detail::Piece;
using vd::speech::platform::detail::SpeechParser;

using fuzz::check;
using fuzz::textOf;

namespace {

bool inRange(int v, int low, int high) {
    return v >= low && v <= high;
}

void checkState(const MarkupState& s, bool markup, bool matcherChooses) {
    if (!markup) {
        check(s == MarkupState{}, "without markup the state never changes");
        return;
    }
    check(s.voice == -1 || (matcherChooses && s.voice == 1), "voice is the matcher's choice");
    // A relative rate tag inside an absolute one moves the absolute rate too; the voice
    // clamps the sum when it speaks.
    check(inRange(s.rate, -20, 20), "rate range");
    check(inRange(s.volume, 0, 100), "volume range");
    check(inRange(s.pitch, -10, 10), "pitch range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool markup = data[0] & 1;
    const bool utf16 = data[0] & 2;
    const bool matcherChooses = data[0] & 4;
    const QString source = textOf(data + 1, size - 1, utf16);
    const int n = static_cast<int>(source.size());

    SpeechParser parser(source, markup, {}, [matcherChooses](const QString&, const QString&) {
        return matcherChooses ? 1 : -1;
    });
    Piece piece;
    int pieces = 0;
    int cursor = 0;  // where the last piece began in the source: never goes back
    int lastEnd = 0; // the end of the last text character's source range
    int lastBegin = -1;
    int spoken = 0; // text characters so far
    while (parser.next(piece)) {
        check(++pieces <= n + 1, "every piece consumes source text");
        checkState(piece.state, markup, matcherChooses);
        switch (piece.kind) {
        case Piece::Kind::Silence:
            check(markup, "silences come from markup only");
            check(inRange(piece.silenceMs, 0, 3600 * 1000), "silence length");
            [[fallthrough]];
        case Piece::Kind::Bookmark:
            check(markup, "bookmarks come from markup only");
            check(inRange(piece.position, std::max(cursor, lastEnd), n - 1),
                  "a mark's position is in order");
            check(piece.text.isEmpty(), "a mark has no text");
            cursor = piece.position;
            break;
        case Piece::Kind::Text: {
            const auto len = static_cast<size_t>(piece.text.size());
            check(len > 0, "a text piece is not empty");
            check(piece.begin.size() == len && piece.end.size() == len, "one range per unit");
            check(len <= size_t(SpeechParser::kMaxLimit) + 2, "text pieces stay bounded");
            for (size_t i = 0; i < len; ++i) {
                const int b = piece.begin[i];
                const int e = piece.end[i];
                check(0 <= b && b <= e && e <= n, "a unit's source range lies in the text");
                check(b >= cursor, "source positions never go back");
                // Ranges follow each other; only the units of one decoded entity share one.
                check(b >= lastEnd || (b == lastBegin && e == lastEnd), "ranges do not overlap");
                cursor = b;
                lastBegin = b;
                lastEnd = e;
                const QChar c = piece.text[qsizetype(i)];
                if (c.isHighSurrogate())
                    check(i + 1 < len && piece.text[qsizetype(i) + 1].isLowSurrogate(),
                          "a high surrogate is followed by its low one in the same piece");
                if (c.isLowSurrogate())
                    check(i > 0 && piece.text[qsizetype(i) - 1].isHighSurrogate(),
                          "a low surrogate follows its high one");
                if (!markup) {
                    check(b == spoken + int(i) && e == b + 1, "without markup the map is 1:1");
                    const QChar s = source[b];
                    check(c == s || s.isSurrogate() || s.unicode() < 0x20 || s.unicode() == 0x7F ||
                              s.unicode() >= 0xFFFE,
                          "without markup only unspeakable characters change");
                }
            }
            spoken += static_cast<int>(len);
            break;
        }
        }
    }
    if (!markup)
        check(spoken == n, "without markup every character is spoken");
    checkState(parser.state(), markup, matcherChooses);
    return 0;
}
