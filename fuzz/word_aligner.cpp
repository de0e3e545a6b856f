// Fuzz target: the word alignment, fed with fuzzed text, word marks and sample counts. The
// input is readable: the first byte chooses the mode (bit 0: markup on; bit 1: the text is
// UTF-16 instead of UTF-8), then comes the text, and after its last newline a script of
// engine calls for the text pieces the parser makes: "m12" a word mark at code point 12
// ("m-1" too), "a300" 300 samples, "L" a stretch longer than the aligner holds, "|" the end
// of the current piece. Whatever comes in, the words must move forward, lie in the text and
// in their piece, have a length, never cut a surrogate pair, and every sample must come out
// exactly once, in order.

#include "FuzzSupport.h"
#include "speech/platform/SpeechParser.h"
#include "speech/platform/WordAligner.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using vd::speech::platform::detail::Piece;
using vd::speech::platform::detail::SpeechParser;
using vd::speech::platform::detail::WordAligner;

using fuzz::check;
using fuzz::textOf;

namespace {

bool splitsPair(const QString& s, int at) {
    return at > 0 && at < s.size() && s[at - 1].isHighSurrogate() && s[at].isLowSurrogate();
}

class CheckingOutput : public WordAligner::Output {
public:
    explicit CheckingOutput(const QString& source) : source_(source) {}

    void startPiece(const Piece& piece) {
        first_ = piece.begin.front();
        last_ = piece.end.back();
        received.clear();
    }

    bool audio(const int16_t* samples, int count) override {
        check(count > 0, "audio stretches are not empty");
        received.insert(received.end(), samples, samples + count);
        return true;
    }

    bool word(int position, int length) override {
        check(position > lastWord, "word positions move forward");
        check(length > 0, "a word has a length");
        check(position >= 0 && position + length <= source_.size(), "a word lies in the text");
        check(position >= first_ && position + length <= last_, "a word lies in its piece");
        check(!splitsPair(source_, position) && !splitsPair(source_, position + length),
              "a word never starts or ends inside a surrogate pair");
        lastWord = position;
        return true;
    }

    bool proceed() const override { return true; }

    int lastWord = -1;
    std::vector<int16_t> received;

private:
    const QString& source_;
    int first_ = 0;
    int last_ = 0;
};

// The next number in the script at `at` (digits, with a leading '-'); bounded.
long long numberAt(const QByteArray& script, qsizetype& at) {
    bool negative = false;
    if (at < script.size() && script[at] == '-') {
        negative = true;
        ++at;
    }
    long long v = 0;
    int digits = 0;
    while (at < script.size() && script[at] >= '0' && script[at] <= '9') {
        if (digits++ < 9)
            v = v * 10 + (script[at] - '0');
        ++at;
    }
    return negative ? -v : v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool markup = data[0] & 1;
    const bool utf16 = data[0] & 2;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    const void* nl = nullptr;
    for (size_t i = bodySize; i-- > 0;)
        if (body[i] == '\n') {
            nl = body + i;
            break;
        }
    const size_t textSize = nl ? size_t(static_cast<const uint8_t*>(nl) - body) : bodySize;
    const QString source = textOf(body, textSize, utf16);
    const QByteArray script = nl ? QByteArray(reinterpret_cast<const char*>(body) + textSize + 1,
                                              qsizetype(bodySize - textSize - 1))
                                 : QByteArray();

    SpeechParser parser(source, markup, {}, nullptr);
    CheckingOutput out(source);
    qsizetype at = 0;
    int16_t counter = 0;
    Piece piece;
    while (parser.next(piece)) {
        if (piece.kind != Piece::Kind::Text)
            continue;
        out.startPiece(piece);
        WordAligner aligner(piece, out, out.lastWord);
        std::vector<int16_t> sent;
        auto send = [&](long long count) {
            std::vector<int16_t> chunk(static_cast<size_t>(count));
            for (auto& s : chunk)
                s = counter++;
            sent.insert(sent.end(), chunk.begin(), chunk.end());
            check(aligner.audio(chunk.data(), static_cast<int>(count)), "audio goes on");
        };
        while (at < script.size() && script[at] != '|') {
            const char op = script[at++];
            if (op == 'm')
                check(aligner.word(static_cast<int>(numberAt(script, at))), "marks go on");
            else if (op == 'a')
                send(std::clamp<long long>(numberAt(script, at), 0, 100000));
            else if (op == 'L')
                send(static_cast<long long>(WordAligner::kMaxHeld) + 1);
        }
        if (at < script.size())
            ++at; // past '|'
        check(aligner.finish(), "the piece finishes");
        check(out.received == sent, "every sample comes out once, in order");
        check(aligner.lastWord() == out.lastWord, "the last word is the last one passed on");
    }
    return 0;
}
