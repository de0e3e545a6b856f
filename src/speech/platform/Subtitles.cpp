#include "speech/platform/Subtitles.h"

#include "speech/platform/TextBoundaries.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace vd::speech::platform {

std::optional<SubtitleFormat> subtitleFormatFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("srt"))
        return SubtitleFormat::Srt;
    if (suffix == QLatin1String("lrc"))
        return SubtitleFormat::Lrc;
    return std::nullopt;
}

namespace {

// A line longer than this is cut at the next word, so that a text without sentence ends still
// gets lines a player can show.
constexpr int kLongLine = 160;

// A tag of the voice's markup.
const QRegularExpression& markupTag() {
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    return tag;
}

// Where the word `i` ends in the text (no earlier than `from`), and where the next one starts:
// between them, what follows the word.
struct WordEnd {
    int end;
    int next;
};
WordEnd wordEnd(const QString& text, const std::vector<TimedWord>& words, size_t i, int from) {
    const int size = static_cast<int>(text.size());
    const int end = std::clamp(words[i].position + words[i].length, from, size);
    const int next = i + 1 < words.size() ? std::clamp(words[i + 1].position, end, size) : size;
    return {end, next};
}

// Source text as a listener reads it: tags left out and entities decoded (markup only), runs
// of white space as one space.
QString readable(QString s, bool markup) {
    if (markup) {
        s.remove(markupTag());
        s.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return s.simplified();
}

// The punctuation that follows a word up to the next space (closing quotes, commas, a full
// stop), which belongs with it on screen; markup tags on the way are passed over. An opening
// bracket starts what comes next.
int trailingEnd(const QString& text, bool markup, int from, int limit) {
    int i = from;
    int end = from;
    while (i < limit && !text[i].isSpace() && !text[i].isLetterOrNumber()) {
        if (text[i] == QLatin1Char('<') && markup) {
            const auto close = text.indexOf(QLatin1Char('>'), i);
            if (close < 0 || close >= limit)
                break;
            i = static_cast<int>(close) + 1;
            continue;
        }
        if (text[i].category() == QChar::Punctuation_Open || text[i] == QLatin1Char('<'))
            break;
        end = ++i;
    }
    return end;
}

QString srtTime(qint64 usecs) {
    const qint64 ms = usecs / 1000;
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString lrcTime(qint64 usecs) {
    const qint64 cs = usecs / 10000;
    return QStringLiteral("%1:%2.%3")
        .arg(cs / 6000, 2, 10, QLatin1Char('0'))
        .arg(cs / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(cs % 100, 2, 10, QLatin1Char('0'));
}

// Where the sentences of the text start; tags of the markup count as spaces.
std::vector<int> sentenceStartsOf(const QString& text, bool markup) {
    if (!markup)
        return sentenceStarts(text);
    QString blanked = text;
    auto it = markupTag().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        blanked.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
    }
    return sentenceStarts(blanked);
}

} // namespace

std::vector<SubtitleLine> subtitleLines(const QString& text, bool markup,
                                        const std::vector<TimedWord>& words, qint64 totalUSecs) {
    const std::vector<int> sentences = sentenceStartsOf(text, markup);
    // Whether a sentence starts between a word's end and the next word.
    const auto sentenceEndsIn = [&](int end, int next) {
        const auto s = std::lower_bound(sentences.begin(), sentences.end(), end);
        return s != sentences.end() && *s <= next;
    };
    std::vector<SubtitleLine> lines;
    size_t first = 0;
    int lineStart = 0; // where the text of the next line starts (what the last one left)
    for (size_t i = 0; i < words.size(); ++i) {
        const TimedWord& w = words[i];
        const auto [end, next] = wordEnd(text, words, i, lineStart);
        const bool last = i + 1 == words.size();
        if (!last && !sentenceEndsIn(end, next) &&
            end - std::max(lineStart, words[first].position) < kLongLine)
            continue;
        SubtitleLine line;
        line.firstWord = first;
        line.lastWord = i;
        line.startUSecs = words[first].usecs;
        line.endUSecs = last ? std::max(totalUSecs, w.usecs) : words[i + 1].usecs;
        const int lineEnd = trailingEnd(text, markup, end, next);
        line.text = readable(text.mid(lineStart, lineEnd - lineStart), markup);
        first = i + 1;
        lineStart = lineEnd;
        if (line.text.isEmpty())
            continue;
        lines.push_back(std::move(line));
    }
    return lines;
}

QString subtitles(SubtitleFormat format, const QString& text, bool markup,
                  const std::vector<TimedWord>& words, qint64 totalUSecs) {
    const std::vector<SubtitleLine> lines = subtitleLines(text, markup, words, totalUSecs);
    QString out;
    int number = 0;
    for (const SubtitleLine& line : lines) {
        switch (format) {
        case SubtitleFormat::Srt:
            out += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                       .arg(++number)
                       .arg(srtTime(line.startUSecs), srtTime(line.endUSecs), line.text);
            break;
        case SubtitleFormat::Lrc:
            out += QStringLiteral("[%1]%2\n").arg(lrcTime(line.startUSecs), line.text);
            break;
        case SubtitleFormat::LrcWords: {
            out += QStringLiteral("[%1]").arg(lrcTime(line.startUSecs));
            const int size = static_cast<int>(text.size());
            for (size_t i = line.firstWord; i <= line.lastWord; ++i) {
                const TimedWord& w = words[i];
                const int start = std::clamp(w.position, 0, size);
                const auto [end, next] = wordEnd(text, words, i, start);
                out += QStringLiteral("<%1>%2").arg(
                    lrcTime(w.usecs),
                    readable(text.mid(start, trailingEnd(text, markup, end, next) - start),
                             markup));
                if (i < line.lastWord)
                    out += QLatin1Char(' ');
            }
            out += QStringLiteral("<%1>\n").arg(lrcTime(line.endUSecs));
            break;
        }
        }
    }
    return out;
}

} // namespace vd::speech::platform
