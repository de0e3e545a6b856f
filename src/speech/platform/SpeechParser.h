#pragma once

// Splits the text of one Speak call into pieces to synthesise: runs of plain text (of
// bounded size, cut at sentence or word boundaries), silences and bookmarks, each with the
// markup state in force. With markup on, the voice's XML tags are interpreted and entities
// decoded; anything that is not a well-formed tag is kept as text. Every character of a
// text piece remembers where it came from in the source, so word positions point into the
// exact string given to Speak.

#include <QString>
#include <functional>
#include <vector>

namespace vd::speech::platform::detail {

// Changes made by markup to the voice's own settings.
struct MarkupState {
    int voice = -1;            // token index, or -1 for the voice's own
    bool rateAbsolute = false; // rate replaces the voice's rate instead of adding to it
    int rate = 0;              // -10..10
    int volume = 100;          // percent of the voice's volume
    int pitch = 0;             // -10..10
    bool emphasis = false;
    bool spell = false;
    bool operator==(const MarkupState&) const = default;
};

struct Piece {
    enum class Kind { Text, Silence, Bookmark };
    Kind kind = Kind::Text;
    QString text;
    // For text[i]: the source range [begin[i], end[i]) it was made from (UTF-16 offsets).
    std::vector<int> begin;
    std::vector<int> end;
    int silenceMs = 0;
    QString mark;
    int position = 0; // source offset of a silence or bookmark
    MarkupState state;
};

class SpeechParser {
public:
    // Chooses a token for <voice required=".." optional=".."> or returns -1 (keep the
    // current voice).
    using VoiceMatcher = std::function<int(const QString& required, const QString& optional)>;

    SpeechParser(const QString& source, bool markup, MarkupState start, VoiceMatcher matcher);

    // The next piece, or false at the end.
    bool next(Piece& out);
    // The markup state in force at the current point (after the last piece: the final one).
    const MarkupState& state() const { return state_; }

    // Text pieces are cut near these sizes (UTF-16 code units).
    static constexpr int kSoftLimit = 1500;
    static constexpr int kHardLimit = 4000;
    static constexpr int kMaxLimit = 8000;
    static constexpr int kFirstSoftLimit = 100;
    static constexpr int kFirstHardLimit = 400;

private:
    struct OpenTag {
        QString name;
        MarkupState saved;
    };
    bool parseTag(int at, Piece& out, bool& produced);
    void append(QChar c, int begin, int end);
    bool takeText(Piece& out);
    bool textFull() const;

    const QString source_;
    const bool markup_;
    VoiceMatcher matcher_;
    int pos_ = 0;
    MarkupState state_;
    std::vector<OpenTag> stack_;
    Piece text_; // text gathered so far
    bool firstPiece_ = true;
    Piece pending_; // a silence or bookmark waiting behind the text before it
    bool hasPending_ = false;
};

} // namespace vd::speech::platform::detail
