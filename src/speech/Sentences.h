#pragma once

// Sentence starts in the spoken text, to move the speech to the next or the previous sentence.

#include <QString>

namespace vd::speech {

// The start of the first sentence after the one holding `position` that has something to say,
// or -1 when there is none.
int nextSentenceStart(const QString& text, int position);
// The start of the sentence before the one holding `position`; in the first sentence, its own
// start.
int previousSentenceStart(const QString& text, int position);

} // namespace vd::speech
