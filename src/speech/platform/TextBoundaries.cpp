#include "speech/platform/TextBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/filteredbrk.h>
#include <unicode/uscript.h>

#include <QChar>
#include <memory>

namespace vd::speech::platform {

namespace {

// The text as ICU reads it, without a copy (both are UTF-16).
icu::UnicodeString icuText(const QString& text) {
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()),
                              int32_t(text.size()));
}

// Titles that ICU's English list leaves out, although they rarely end a sentence.
const char16_t* const kMoreAbbreviations[] = {u"Dr.", u"St.", u"Mt.", u"No.", u"vs.", u"etc."};

// ICU's iterators take a while to make and are not shared between threads: one of each per
// thread, made on first use (null when ICU's data is missing).
icu::BreakIterator* sentenceIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> plain(
            icu::BreakIterator::createSentenceInstance(icu::Locale::getEnglish(), status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::BreakIterator>();
        std::unique_ptr<icu::FilteredBreakIteratorBuilder> builder(
            icu::FilteredBreakIteratorBuilder::createInstance(icu::Locale::getEnglish(), status));
        if (U_FAILURE(status) || !builder)
            return plain;
        for (const char16_t* abbreviation : kMoreAbbreviations)
            builder->suppressBreakAfter(icu::UnicodeString(abbreviation), status);
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> filtered(
            builder->wrapIteratorWithFilter(plain.release(), status));
        return U_FAILURE(status) ? std::unique_ptr<icu::BreakIterator>() : std::move(filtered);
    }();
    return iterator.get();
}

icu::BreakIterator* wordIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> words(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? std::unique_ptr<icu::BreakIterator>() : std::move(words);
    }();
    return iterator.get();
}

// What an iterator holds between uses: ICU keeps a reference to the text it was last given,
// which must outlive it.
const icu::UnicodeString& noText() {
    static const icu::UnicodeString empty;
    return empty;
}

} // namespace

bool writtenWithoutSpaces(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    switch (uscript_getScript(UChar32(c), &status)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
        return true;
    default:
        return false;
    }
}

std::vector<bool> dictionaryWordBoundaries(const QString& text) {
    std::vector<bool> boundary(size_t(text.size()) + 1, true);
    bool spaceless = false;
    for (qsizetype i = 0; i < text.size() && !spaceless; ++i)
        spaceless = writtenWithoutSpaces(text.at(i).unicode()) ||
                    (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                     writtenWithoutSpaces(QChar::surrogateToUcs4(text.at(i), text.at(i + 1))));
    icu::BreakIterator* words = spaceless ? wordIterator() : nullptr;
    if (!words)
        return boundary;
    std::fill(boundary.begin(), boundary.end(), false);
    const icu::UnicodeString s = icuText(text);
    words->setText(s);
    for (int32_t at = words->first(); at != icu::BreakIterator::DONE; at = words->next())
        boundary[size_t(at)] = true;
    // The iterator must not keep the text, which it does not own.
    words->setText(noText());
    return boundary;
}

std::vector<int> sentenceStarts(const QString& text) {
    std::vector<int> starts;
    icu::BreakIterator* sentences = sentenceIterator();
    if (!sentences || text.isEmpty())
        return starts;
    const icu::UnicodeString s = icuText(text);
    sentences->setText(s);
    for (int32_t at = sentences->next(); at != icu::BreakIterator::DONE; at = sentences->next())
        if (at < s.length())
            starts.push_back(int(at));
    sentences->setText(noText());
    return starts;
}

} // namespace vd::speech::platform
