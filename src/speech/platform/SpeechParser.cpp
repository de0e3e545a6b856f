/*
 * Turns the source text of one Speak call into pieces, read one at a time through next(). Plain
 * text is gathered character by character into text_, and each character records the source range
 * it came from. When markup is on, '<' and '&' go through parseTag and decodeEntity first. A tag
 * may change state_, which is saved on stack_ and restored at its end tag, or it may yield a
 * silence or bookmark. That piece waits in pending_ whenever text gathered before it has to be
 * returned first. textFull decides where text is cut, keeping the first piece short.
 */
#include "speech/platform/SpeechParser.h"

#include <algorithm>

namespace vd::speech::platform::detail {

namespace {

// XML-style name rules: a name starts with a letter, '_' or ':'.
bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
}
bool isNameChar(QChar c) {
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}
// Only these four ASCII characters count as blanks; other Unicode spaces are kept as ordinary
// text.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}
bool endsSentence(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') ||
           c == QLatin1Char(';') || c == QLatin1Char(':') || c == QLatin1Char('\n');
}

// One parsed tag; attribute keys keep their case, and `name` is lowercased by parseTag.
struct Tag {
    enum class Type { Open, Close, SelfClose, Skip };
    // Skip covers comments, processing instructions and declarations, which are consumed without
    // effect.
    Type type = Type::Skip;
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    int end = 0; // source offset after the tag
};

// Decodes an entity starting at `at` ('&'); returns the code point and sets `end`, or -1.
int decodeEntity(const QString& s, int at, int& end) {
    // Example: for "&#x1F600;" with at = 0, semi is 8, so name is "#x1F600" and the result is
    // 0x1F600.
    const int semi = s.indexOf(QLatin1Char(';'), at + 1);
    // A name of up to eleven characters fits; a longer one, or one with no ';', is not an entity.
    if (semi < 0 || semi - at > 12)
        return -1;
    const QStringView name = QStringView(s).mid(at + 1, semi - at - 1);
    // `end` is set even when the name turns out unknown, so callers read it only when the result
    // is not -1.
    end = semi + 1;
    if (name == u"lt")
        return '<';
    if (name == u"gt")
        return '>';
    if (name == u"amp")
        return '&';
    if (name == u"quot")
        return '"';
    if (name == u"apos")
        return '\'';
    if (name.size() >= 2 && name[0] == QLatin1Char('#')) {
        bool ok = false;
        uint cp = 0;
        if (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
            cp = name.mid(2).toUInt(&ok, 16);
        else
            cp = name.mid(1).toUInt(&ok, 10);
        // Rejects zero, values past the Unicode range and surrogate code points, so the result can
        // always be built as one character.
        if (ok && cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF))
            return static_cast<int>(cp);
    }
    return -1;
}

QString decodeAttribute(const QString& v) {
    // Most values hold no entity and are returned unchanged.
    if (!v.contains(QLatin1Char('&')))
        return v;
    QString out;
    for (int i = 0; i < v.size(); ++i) {
        int end = 0;
        // An '&' that does not start a valid entity is copied as a literal character.
        const int cp = v[i] == QLatin1Char('&') ? decodeEntity(v, i, end) : -1;
        if (cp < 0) {
            out += v[i];
            continue;
        }
        const char32_t c = static_cast<char32_t>(cp);
        out += QString::fromUcs4(&c, 1);
        // The loop's ++i then lands just after the ';'.
        i = end - 1;
    }
    return out;
}

// Keys match case-insensitively and the first match wins; an absent attribute and an empty one
// both give an empty string.
QString attribute(const Tag& tag, const char* name) {
    for (const auto& [k, v] : tag.attributes)
        if (k.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// `value` is left untouched when the attribute is missing or not an integer, so callers keep their
// current setting.
bool intAttribute(const Tag& tag, const char* name, int& value) {
    bool ok = false;
    const int v = attribute(tag, name).trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

SpeechParser::SpeechParser(const QString& source, bool markup, MarkupState start,
                           VoiceMatcher matcher)
    : source_(source), markup_(markup), matcher_(std::move(matcher)), state_(start) {
    // The first text piece carries the starting markup state.
    text_.state = state_;
}

// Keeps text, begin and end the same length, one source range per UTF-16 unit.
void SpeechParser::append(QChar c, int begin, int end) {
    text_.text += c;
    text_.begin.push_back(begin);
    text_.end.push_back(end);
}

bool SpeechParser::textFull() const {
    // The first piece is kept short, so that the first sound comes as soon as possible.
    const int soft = firstPiece_ ? kFirstSoftLimit : kSoftLimit;
    const int hard = firstPiece_ ? kFirstHardLimit : kHardLimit;
    // Text is cut only just after a blank, except at kMaxLimit. Between the soft and hard limits,
    // the last non-blank character must also end a sentence. Example: a first piece of 120 units
    // ending "done. " is cut, but one ending "and " waits until 400 units.
    const int n = static_cast<int>(text_.text.size());
    if (n < soft)
        return false;
    const QChar last = text_.text[n - 1];
    // At the absolute limit any point will do except between the halves of a surrogate pair.
    if (n >= kMaxLimit)
        return !last.isHighSurrogate();
    if (!isBlank(last))
        return false;
    if (n >= hard)
        return true;
    for (int i = n - 1; i >= 0; --i)
        if (!isBlank(text_.text[i]))
            return endsSentence(text_.text[i]);
    return false;
}

// Never yields an empty text piece, and returning false lets callers tell that nothing had
// gathered.
bool SpeechParser::takeText(Piece& out) {
    if (text_.text.isEmpty())
        return false;
    out = std::move(text_);
    out.kind = Piece::Kind::Text;
    firstPiece_ = false;
    text_ = Piece{};
    // Text gathered from here on carries the state now in force; parseTag depends on this when it
    // cuts text at a state change.
    text_.state = state_;
    return true;
}

bool SpeechParser::next(Piece& out) {
    // A silence or bookmark held back behind text is returned before any more source is read.
    if (hasPending_) {
        out = std::move(pending_);
        pending_ = Piece{};
        hasPending_ = false;
        return true;
    }
    const int n = static_cast<int>(source_.size());
    while (pos_ < n) {
        const QChar c = source_[pos_];
        if (markup_ && c == QLatin1Char('<')) {
            bool produced = false;
            // A '<' that does not begin a well-formed tag falls through and is spoken as text.
            if (parseTag(pos_, out, produced)) {
                if (produced)
                    return true;
                // The tag was consumed but produced nothing to return, so reading goes on.
                continue;
            }
        }
        if (markup_ && c == QLatin1Char('&')) {
            int end = 0;
            const int cp = decodeEntity(source_, pos_, end);
            if (cp >= 0) {
                const char32_t u = static_cast<char32_t>(cp);
                const QString decoded = QString::fromUcs4(&u, 1);
                // Every unit of the decoded character maps to the whole entity, so a word position
                // covers "&amp;" and not a single character of it.
                for (QChar d : decoded)
                    append(d, pos_, end);
                if (state_.spell)
                    append(QLatin1Char(' '), end, end);
                pos_ = end;
                if (textFull())
                    return takeText(out);
                continue;
            }
        }
        // A valid surrogate pair is appended as two units, each with its own one-unit range.
        if (c.isHighSurrogate() && pos_ + 1 < n && source_[pos_ + 1].isLowSurrogate()) {
            append(c, pos_, pos_ + 1);
            append(source_[pos_ + 1], pos_ + 1, pos_ + 2);
            pos_ += 2;
        } else {
            QChar clean = c;
            // Lone surrogates and the noncharacters U+FFFE and U+FFFF become U+FFFD.
            if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                clean = QChar(QChar::ReplacementCharacter);
            else if ((c.unicode() < 0x20 && !isBlank(c)) || c.unicode() == 0x7F)
                clean = QLatin1Char(' '); // control characters are not spoken
            append(clean, pos_, pos_ + 1);
            ++pos_;
        }
        // Spelling: every character becomes a word of its own.
        if (state_.spell && !isBlank(text_.text.back()))
            append(QLatin1Char(' '), pos_, pos_);
        if (textFull())
            return takeText(out);
    }
    // At the end of the source this returns the last text, or false when nothing is left.
    return takeText(out);
}

// Parses the tag at `at`. Returns false when the text there is not a well-formed tag (the
// '<' is then text). On success advances past it, applies it, and sets `produced` when
// `out` holds a piece to return.
bool SpeechParser::parseTag(int at, Piece& out, bool& produced) {
    const QString& s = source_;
    const int n = static_cast<int>(s.size());
    Tag tag;
    int i = at + 1;
    if (i >= n)
        return false;
    auto skipTo = [&](const QString& terminator) {
        const int e = s.indexOf(terminator, i);
        if (e < 0)
            return false;
        tag.end = e + static_cast<int>(terminator.size());
        return true;
    };
    // "<!--" runs to "-->", "<?" to "?>", and other "<!" forms to the next '>'; with no terminator
    // the '<' stays text.
    if (s[i] == QLatin1Char('!') || s[i] == QLatin1Char('?')) {
        const bool comment = QStringView(s).mid(i).startsWith(u"!--");
        const QString terminator = comment                    ? QStringLiteral("-->")
                                   : s[i] == QLatin1Char('?') ? QStringLiteral("?>")
                                                              : QStringLiteral(">");
        if (comment)
            i += 3;
        if (!skipTo(terminator))
            return false;
        tag.type = Tag::Type::Skip;
    } else {
        const bool closing = s[i] == QLatin1Char('/');
        if (closing)
            ++i;
        if (i >= n || !isNameStart(s[i]))
            return false;
        const int nameStart = i;
        while (i < n && isNameChar(s[i]))
            ++i;
        // Tag names compare case-insensitively because they are lowercased here.
        tag.name = s.mid(nameStart, i - nameStart).toLower();
        for (;;) {
            const int beforeBlank = i;
            while (i < n && isBlank(s[i]))
                ++i;
            if (i >= n)
                return false;
            if (s[i] == QLatin1Char('>')) {
                tag.type = closing ? Tag::Type::Close : Tag::Type::Open;
                tag.end = i + 1;
                break;
            }
            if (s[i] == QLatin1Char('/') && !closing) {
                if (i + 1 < n && s[i + 1] == QLatin1Char('>')) {
                    tag.type = Tag::Type::SelfClose;
                    tag.end = i + 2;
                    break;
                }
                return false;
            }
            // An end tag takes no attributes, and each attribute must follow at least one blank.
            if (closing || i == beforeBlank || !isNameStart(s[i]))
                return false;
            const int keyStart = i;
            while (i < n && isNameChar(s[i]))
                ++i;
            const QString key = s.mid(keyStart, i - keyStart);
            while (i < n && isBlank(s[i]))
                ++i;
            if (i >= n || s[i] != QLatin1Char('='))
                return false;
            ++i;
            while (i < n && isBlank(s[i]))
                ++i;
            if (i >= n || (s[i] != QLatin1Char('"') && s[i] != QLatin1Char('\'')))
                return false;
            const QChar quote = s[i++];
            const int valueStart = i;
            // Values must be quoted and may not contain '<', so "<a b='<'>" is left as text.
            while (i < n && s[i] != quote && s[i] != QLatin1Char('<'))
                ++i;
            if (i >= n || s[i] != quote)
                return false;
            tag.attributes.emplace_back(key, decodeAttribute(s.mid(valueStart, i - valueStart)));
            ++i;
        }
    }

    // Apply the tag.
    pos_ = tag.end;
    // Changes are made on a copy and compared with state_ afterwards, so text is cut only when
    // something changed.
    MarkupState next = state_;
    Piece piece;
    bool hasPiece = false;
    const QString& name = tag.name;
    if (tag.type == Tag::Type::Close) {
        // Searches from the innermost open tag, restores the state saved when it opened, and drops
        // it and every tag opened inside it.
        for (int k = static_cast<int>(stack_.size()) - 1; k >= 0; --k) {
            if (stack_[static_cast<size_t>(k)].name == name) {
                next = stack_[static_cast<size_t>(k)].saved;
                stack_.resize(static_cast<size_t>(k));
                break;
            }
        }
        // An end tag without its start tag changes nothing.
    } else if (tag.type != Tag::Type::Skip) {
        // Only start tags are pushed. A self-closing tag changes the state without a stack entry,
        // so its change lasts until an enclosing end tag restores an earlier one.
        if (tag.type == Tag::Type::Open)
            stack_.push_back({name, state_});
        int v = 0;
        if (name == QLatin1String("voice")) {
            QString required = attribute(tag, "required");
            const QString optional = attribute(tag, "optional");
            for (const char* direct : {"name", "gender", "language"}) {
                const QString value = attribute(tag, direct);
                if (!value.isEmpty()) {
                    QString key = QString::fromLatin1(direct);
                    key[0] = key[0].toUpper();
                    // Example: <voice name="Anna" required="Language=409"> gives the required
                    // string "Language=409;Name=Anna".
                    required += (required.isEmpty() ? QString() : QStringLiteral(";")) + key +
                                QLatin1Char('=') + value;
                }
            }
            // With no matcher, or no match, the current voice is kept.
            const int chosen = matcher_ ? matcher_(required, optional) : -1;
            if (chosen >= 0)
                next.voice = chosen;
        } else if (name == QLatin1String("rate")) {
            if (intAttribute(tag, "absspeed", v)) {
                next.rateAbsolute = true;
                // absspeed replaces the rate, within -10..10.
                next.rate = std::clamp(v, -10, 10);
            } else if (intAttribute(tag, "speed", v)) {
                // speed adds to the current rate, within -20..20; for example 15 plus 10 gives 20.
                next.rate = std::clamp(next.rate + v, -20, 20);
            }
        } else if (name == QLatin1String("volume")) {
            if (intAttribute(tag, "level", v))
                next.volume = std::clamp(v, 0, 100);
        } else if (name == QLatin1String("pitch")) {
            if (intAttribute(tag, "absmiddle", v))
                next.pitch = std::clamp(v, -10, 10);
            else if (intAttribute(tag, "middle", v))
                next.pitch = std::clamp(next.pitch + v, -10, 10);
        } else if (name == QLatin1String("emph")) {
            // Only a start tag turns emphasis or spelling on; self-closing forms change nothing.
            if (tag.type == Tag::Type::Open)
                next.emphasis = true;
        } else if (name == QLatin1String("spell")) {
            if (tag.type == Tag::Type::Open)
                next.spell = true;
        } else if (name == QLatin1String("silence")) {
            if (intAttribute(tag, "msec", v)) {
                piece.kind = Piece::Kind::Silence;
                // Without a readable msec attribute the tag is ignored; the length is limited to
                // one hour.
                piece.silenceMs = std::clamp(v, 0, 3600 * 1000);
                hasPiece = true;
            }
        } else if (name == QLatin1String("bookmark")) {
            // A bookmark is produced even when its mark attribute is missing, with an empty mark.
            piece.kind = Piece::Kind::Bookmark;
            piece.mark = attribute(tag, "mark");
            hasPiece = true;
        }
        // pron, partofsp, context, lang, a root element and unknown tags: their text is spoken
        // as is.
    }

    if (hasPiece) {
        // The piece points at the '<' of its tag and carries the state in force before the tag.
        piece.position = at;
        piece.state = state_;
        // Text gathered before the tag must come out first, so the piece waits in pending_ for the
        // next call.
        if (takeText(out)) {
            pending_ = std::move(piece);
            hasPending_ = true;
        } else {
            out = std::move(piece);
        }
        produced = true;
    } else if (!(next == state_)) {
        // Text before a state change is cut so that it keeps the old state. With nothing gathered,
        // produced stays false and next() reads on.
        produced = takeText(out);
    }
    if (!(next == state_)) {
        state_ = next;
        // Set after takeText, which stamped the old state, so that text after the tag carries the
        // new one.
        text_.state = state_;
    }
    return true;
}

} // namespace vd::speech::platform::detail
