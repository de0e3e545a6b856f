#pragma once

// Word and sentence boundaries, through ICU, in every language the voices speak: the words of
// scripts written without spaces between them (Chinese, Japanese, Thai, Lao, Khmer, Burmese)
// come from ICU's dictionaries, and sentences end where ICU's rules end them, a title or a
// common abbreviation ("Mr.", "Dr.", "e.g.") not ending one.

#include <QString>
#include <vector>

namespace vd::speech::platform {

// Whether `c` belongs to a script whose words are not parted by spaces.
bool writtenWithoutSpaces(char32_t c);

// Where ICU's word boundaries fall in `text` (UTF-16 offsets): boundary[i] is true when a word
// boundary is at offset i (0 and the end included). For text with no letter of a script
// written without spaces, every offset is a boundary: the caller's own rule decides there.
std::vector<bool> dictionaryWordBoundaries(const QString& text);

// The offsets (UTF-16) where a sentence of `text` starts after the first one, in order.
std::vector<int> sentenceStarts(const QString& text);

} // namespace vd::speech::platform
