#include "speech/platform/WordAligner.h"

#include "speech/platform/TextBoundaries.h"

#include <algorithm>

namespace vd::speech::platform::detail {

namespace {

bool isSpace(QChar c) {
    return c.isSpace() || c == QChar(QChar::ReplacementCharacter);
}

// Letters, digits and marks; surrogates count too, so that a word never ends inside a pair.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
}

} // namespace

WordAligner::WordAligner(const Piece& piece, Output& out, int lastWord)
    : piece_(piece), out_(out), lastWord_(lastWord),
      dictionaryBoundary_(dictionaryWordBoundaries(piece.text)) {
    const auto n = static_cast<int>(piece.text.size());
    for (int i = 0; i < n; ++i) {
        unitOf_.push_back(i);
        if (piece.text[i].isHighSurrogate() && i + 1 < n && piece.text[i + 1].isLowSurrogate())
            ++i;
    }
}

// The audio since the last word mark is held back (it takes the engine a fraction of a
// millisecond to make), so that words the engine speaks without a mark of their own ("from
// the" can come as one) get a mark of their own inside that audio.
bool WordAligner::audio(const int16_t* samples, int count) {
    held_.insert(held_.end(), samples, samples + count);
    // Held audio stays short: a long stretch without marks goes out at once.
    if (held_.size() > kMaxHeld)
        return flush(held_.size());
    return out_.proceed();
}

bool WordAligner::word(int codePoint) {
    if (codePoint < 0 || codePoint >= static_cast<int>(unitOf_.size()))
        return out_.proceed();
    const Range w = wordAt(unitOf_[static_cast<size_t>(codePoint)]);
    // Positions only move forward (numbers and contractions can report a word twice or go
    // back). A mark inside the word marked last (a number spoken as several words) adds
    // nothing.
    const bool inPrevious = previous_.start >= 0 && w.start < previous_.end;
    if (w.start < 0 || inPrevious || sourceOf(w).first <= lastWord_)
        return out_.proceed();

    // Words between the last marked one and this one that have no mark of their own.
    if (!shareHeld(wordsBetween(previous_.start >= 0 ? previous_.end : 0, w.start)))
        return false;
    if (!flush(held_.size()))
        return false;
    previous_ = w;
    return mark(w);
}

// The words in [from, to) that are words (not punctuation alone) and come after the last word
// passed on.
std::vector<WordAligner::Range> WordAligner::wordsBetween(int from, int to) const {
    std::vector<Range> words;
    for (int i = from; i < to;) {
        const Range s = wordAt(i);
        if (s.start < 0 || s.start >= to)
            break;
        // Punctuation and symbols between words are not words of their own.
        const bool isWord =
            std::any_of(piece_.text.begin() + s.start, piece_.text.begin() + s.end, isWordChar);
        if (isWord && sourceOf(s).first > lastWord_)
            words.push_back(s);
        i = std::max(s.end, s.start + 1);
    }
    return words;
}

// Shares the held audio by length among the word marked last (which keeps its part) and
// `words`, each of which starts its own part with its mark.
bool WordAligner::shareHeld(const std::vector<Range>& words) {
    if (words.empty() || held_.empty())
        return true;
    const int previousLength = previous_.start >= 0 ? previous_.end - previous_.start : 0;
    int sum = previousLength;
    for (const Range& r : words)
        sum += r.end - r.start;
    const size_t total = held_.size();
    size_t consumed = 0;
    int acc = previousLength;
    auto flushTo = [&](int weight) {
        const size_t boundary = total * size_t(weight) / size_t(std::max(1, sum));
        const bool ok = flush(boundary - consumed);
        consumed = boundary;
        return ok;
    };
    if (!flushTo(acc))
        return false;
    for (const Range& r : words) {
        acc += r.end - r.start;
        if (!mark(r) || !flushTo(acc))
            return false;
    }
    return true;
}

bool WordAligner::finish() {
    // Words after the last mark that the engine spoke without one (a Japanese or Thai sentence
    // comes with a single mark) share the audio held since.
    if (previous_.start >= 0 &&
        !shareHeld(wordsBetween(previous_.end, static_cast<int>(piece_.text.size()))))
        return false;
    return flush(held_.size());
}

// The word at or after `from`: letters and digits, with apostrophes, hyphens and dots inside
// it ("don't", "e-mail", "1,234.5"). A mark on symbols before a word moves to the word;
// symbols standing alone ("&") are a word of their own.
WordAligner::Range WordAligner::wordAt(int from) const {
    const QString& t = piece_.text;
    const int n = static_cast<int>(t.size());
    int start = from;
    while (start < n && isSpace(t[start]))
        ++start;
    if (start >= n)
        return {};
    if (!isWordChar(t[start])) {
        int k = start;
        while (k < n && !isSpace(t[k]) && !isWordChar(t[k]))
            ++k;
        if (k >= n || isSpace(t[k]))
            return {start, k};
        start = k;
    }
    int end = start;
    while (end < n) {
        // In a script written without spaces, the dictionary's word ends it.
        if (end > start && dictionaryBoundary_[size_t(end)] &&
            (startsSpaceless(end) || startsSpaceless(end - 1)))
            break;
        if (isWordChar(t[end])) {
            ++end;
            continue;
        }
        const QChar c = t[end];
        const bool joins =
            end + 1 < n && isWordChar(t[end + 1]) &&
            (c == QLatin1Char('\'') || c == QChar(0x2019) || c == QLatin1Char('-') ||
             c == QLatin1Char('.') || c == QLatin1Char('_') ||
             (c == QLatin1Char(',') && t[end - 1].isDigit() && t[end + 1].isDigit()));
        if (!joins)
            break;
        ++end;
    }
    return {start, end};
}

bool WordAligner::startsSpaceless(int at) const {
    const QString& t = piece_.text;
    if (t[at].isLowSurrogate() && at > 0)
        --at;
    const char32_t c = t[at].isHighSurrogate() && at + 1 < t.size()
                           ? QChar::surrogateToUcs4(t[at], t[at + 1])
                           : char32_t(t[at].unicode());
    return writtenWithoutSpaces(c);
}

std::pair<int, int> WordAligner::sourceOf(const Range& r) const {
    return {piece_.begin[static_cast<size_t>(r.start)], piece_.end[static_cast<size_t>(r.end - 1)]};
}

bool WordAligner::mark(const Range& r) {
    const auto [from, to] = sourceOf(r);
    lastWord_ = from;
    return out_.word(from, std::max(1, to - from));
}

// Passes on the first `count` held samples.
bool WordAligner::flush(size_t count) {
    count = std::min(count, held_.size());
    if (count == 0)
        return out_.proceed();
    const bool ok = out_.audio(held_.data(), static_cast<int>(count));
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
    return ok;
}

} // namespace vd::speech::platform::detail
