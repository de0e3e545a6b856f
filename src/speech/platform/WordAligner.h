#pragma once

// Lines up an engine's audio with the words of one text piece: it takes the engine's samples
// and code-point word marks and passes on audio stretches and words (UTF-16 position and
// length in the source text given to Speak, through the piece's source map), each word just
// before the audio that speaks it. Words the engine speaks without a mark of their own get
// a share of the audio held since the last mark.

#include "speech/platform/SpeechParser.h"
#include "speech/platform/SynthEngine.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vd::speech::platform::detail {

class WordAligner : public SynthSink {
public:
    // Where the aligned audio and words go. Every call returns false to cancel the synthesis.
    class Output {
    public:
        virtual ~Output() = default;
        // The next stretch of the engine's samples, in order.
        virtual bool audio(const int16_t* samples, int count) = 0;
        // A word whose audio follows: its place in the source text (UTF-16 code units).
        virtual bool word(int position, int length) = 0;
        // Asked when a call passes nothing on: whether the synthesis goes on.
        virtual bool proceed() const = 0;
        // Whether the listener has paused.
        virtual bool paused() const { return false; }
    };

    // Audio held longer than this (two seconds at eSpeak NG's rate) goes out at once.
    static constexpr size_t kMaxHeld = 22050 * 2;

    // `lastWord` is the source position of the last word passed on before this piece (-1 for
    // none): a word must start after it.
    WordAligner(const Piece& piece, Output& out, int lastWord = -1);

    bool audio(const int16_t* samples, int count) override;
    bool word(int codePoint) override;
    bool proceed() const override { return out_.proceed(); }
    bool paused() const override { return out_.paused(); }
    // Passes on the audio still held (the end of the piece).
    bool finish();

    // The source position of the last word passed on so far.
    int lastWord() const { return lastWord_; }

private:
    struct Range {
        int start = -1; // UTF-16 offsets in the piece's text
        int end = -1;
    };

    Range wordAt(int from) const;
    std::vector<Range> wordsBetween(int from, int to) const;
    bool shareHeld(const std::vector<Range>& words);
    // Whether the character at `at` is of a script written without spaces.
    bool startsSpaceless(int at) const;
    std::pair<int, int> sourceOf(const Range& r) const;
    bool mark(const Range& r);
    bool flush(size_t count);

    const Piece& piece_;
    Output& out_;
    int lastWord_;
    std::vector<int> unitOf_; // code point index -> UTF-16 index in the piece
    std::vector<int16_t> held_;
    Range previous_;                       // the last word marked in this piece
    std::vector<bool> dictionaryBoundary_; // per UTF-16 offset of the piece, its end included
};

} // namespace vd::speech::platform::detail
