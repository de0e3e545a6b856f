#pragma once

// Subtitles for spoken text, from the times its words were spoken: SRT and LRC with a line
// per sentence, or LRC's enhanced form with the time of every word as well.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace vd::speech::platform {

// A word of the spoken text (UTF-16 position and length in the text given to speak) and the
// time in the audio where it starts.
struct TimedWord {
    qint64 usecs = 0;
    int position = 0;
    int length = 0;
};

enum class SubtitleFormat { Srt, Lrc, LrcWords };

// The format a subtitle file name stands for (.srt, .lrc); LRC files get the line form.
std::optional<SubtitleFormat> subtitleFormatFor(const QString& path);

// One line of subtitles: the words [firstWord, lastWord] of a sentence (a long sentence is
// cut at a word), shown from its first word's start until the next line starts (the last
// line: until the end of the audio).
struct SubtitleLine {
    qint64 startUSecs = 0;
    qint64 endUSecs = 0;
    QString text;
    size_t firstWord = 0;
    size_t lastWord = 0;
};

// `markup`: the text holds the voice's XML markup, which is left out of the lines.
std::vector<SubtitleLine> subtitleLines(const QString& text, bool markup,
                                        const std::vector<TimedWord>& words, qint64 totalUSecs);
QString subtitles(SubtitleFormat format, const QString& text, bool markup,
                  const std::vector<TimedWord>& words, qint64 totalUSecs);

} // namespace vd::speech::platform
