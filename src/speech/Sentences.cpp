#include "speech/Sentences.h"

#include "speech/platform/TextBoundaries.h"

#include <QList>

namespace vd::speech {

namespace {

// Where the sentences of `text` start, leaving out those with nothing but spaces and line ends
// to say.
QList<int> sentenceStarts(const QString& text) {
    QList<qsizetype> bounds{0};
    for (int at : platform::sentenceStarts(text))
        bounds << at;
    bounds << text.size();
    QList<int> starts;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        if (!QStringView(text).mid(bounds[i], bounds[i + 1] - bounds[i]).trimmed().isEmpty())
            starts << int(bounds[i]);
    return starts;
}

// The index in `starts` of the sentence holding `position` (the first one before any start).
qsizetype sentenceAt(const QList<int>& starts, int position) {
    qsizetype i = 0;
    while (i + 1 < starts.size() && starts[i + 1] <= position)
        ++i;
    return i;
}

} // namespace

int nextSentenceStart(const QString& text, int position) {
    const QList<int> starts = sentenceStarts(text);
    if (starts.isEmpty())
        return -1;
    const qsizetype i = sentenceAt(starts, position);
    if (starts[i] > position)
        return starts[i];
    return i + 1 < starts.size() ? starts[i + 1] : -1;
}

int previousSentenceStart(const QString& text, int position) {
    const QList<int> starts = sentenceStarts(text);
    if (starts.isEmpty())
        return 0;
    const qsizetype i = sentenceAt(starts, position);
    if (starts[i] > position)
        return starts[i];
    return starts[i > 0 ? i - 1 : 0];
}

} // namespace vd::speech
