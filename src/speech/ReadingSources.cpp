#include "speech/ReadingSources.h"

#include "speech/SpeechLog.h"
#include "speech/platform/TextBoundaries.h"

#include "common/MessageBoxes.h"

#include <QCoreApplication>

#include <utility>

namespace vd::speech {

namespace {

// The part of `text` up to the last sentence's end at or before `limit` (a line's end also ends
// one), so that no sentence is cut; empty when none ends there.
QString untilSentenceEnd(const QString& text, qsizetype limit) {
    int cut = 0;
    for (int at : platform::sentenceStarts(text)) {
        if (at > limit)
            break;
        cut = at;
    }
    return text.left(cut);
}

} // namespace

void ReadingSources::read(ReadingView::Copy what) {
    const std::optional<QString> text = copy(what, what == ReadingView::Copy::WholeDocument);
    const QString first = std::exchange(firstPart_, QString());
    if (!text)
        return;
    if (first.isEmpty()) {
        view_->setMainText(*text);
        view_->speak();
        return;
    }
    if (text->startsWith(first)) {
        // The rest follows the first part's speech, which goes on.
        view_->extendMainText(*text);
        view_->speakOn(int(first.size()));
        return;
    }
    // The whole reads otherwise than its first part did (the later pages changed how an earlier
    // one reads): the speech starts again at the word it was at, where both still agree.
    qsizetype agree = 0;
    while (agree < first.size() && agree < text->size() && first[agree] == text->at(agree))
        ++agree;
    qsizetype from = std::min<qsizetype>(view_->spokenPosition(), agree);
    while (from > 0 && !text->at(from - 1).isSpace())
        --from;
    qCDebug(lcSpeech) << "the whole text parts from its first part at" << agree;
    const bool paused = view_->speechPaused();
    view_->stopSpeech();
    view_->setMainText(*text);
    if (!paused)
        view_->speakFrom(int(from));
}

void ReadingSources::playWholeDocumentFrom(const std::function<int(const QString& text)>& start) {
    if (const std::optional<QString> text = copy(ReadingView::Copy::WholeDocument)) {
        view_->setMainText(*text);
        view_->speakFrom(start(*text));
    }
}

std::optional<QString> ReadingSources::copy(ReadingView::Copy what, bool inParts) {
    if (reading_ || closed_)
        return std::nullopt;
    reading_ = true;
    cancelled_ = false;
    firstPart_.clear();
    // A long document's first part is spoken while the rest of its text is made.
    const auto first = [this](const QString& offered) {
        if (cancelled_)
            return;
        // Up to the last sentence's end. Text spoken as markup is never cut inside it: then the
        // part ends before the first '<'.
        qsizetype limit = offered.size();
        if (!view_->canSpeakInParts(offered)) {
            limit = offered.indexOf(u'<');
            if (limit < 0)
                return;
        }
        const QString part = untilSentenceEnd(offered, limit);
        if (part.isEmpty() || !view_->canSpeakInParts(part))
            return;
        qCDebug(lcSpeech) << "the first" << part.size() << "characters are spoken meanwhile";
        firstPart_ = part;
        view_->setMainText(part);
        view_->speak();
    };
    const ReadingView::Result result = view_->copyFromDocument(
        what, [this] { return cancelled_; },
        inParts ? first : std::function<void(const QString&)>());
    reading_ = false;
    qCDebug(lcSpeech) << "read of the document:" << int(result) << (cancelled_ ? "cancelled" : "");
    if (result == ReadingView::Result::Cancelled || cancelled_)
        return std::nullopt;
    // A read that fails after its first part was spoken says so, the first part silenced.
    if (result != ReadingView::Result::Copied && !firstPart_.isEmpty()) {
        view_->stopSpeech();
        firstPart_.clear();
    }
    const auto refuse = [](const char* why) {
        showMessage(QStringLiteral("Read Error"),
                    QCoreApplication::translate("ReadingSources", why));
        return std::nullopt;
    };
    switch (result) {
    case ReadingView::Result::Copied:
        break;
    case ReadingView::Result::Cancelled:
        return std::nullopt;
    case ReadingView::Result::NoAnswer:
        return refuse("The document does not answer, so its text cannot be copied: its page is "
                      "busy, most likely with a script of its own. Open the document again or "
                      "open another one.");
    case ReadingView::Result::Stopped:
        if (askYesNo(QStringLiteral("Read Error"),
                     QCoreApplication::translate(
                         "ReadingSources",
                         "The document pane stopped: the process that showed the document "
                         "ended (it may have run out of memory), so its text cannot be read. "
                         "Load the document again now?")))
            view_->reloadDocument();
        return std::nullopt;
    case ReadingView::Result::NoText:
        return refuse("The document shown has no text to read: it is a picture, or a file the "
                      "document pane cannot show. Open a document with text in it.");
    case ReadingView::Result::NoSelection:
        return refuse(what == ReadingView::Copy::Selection
                          ? "Nothing is selected in the document. Select the text to read, or "
                            "play the whole material."
                      : what == ReadingView::Copy::Article
                          ? "No article was found in the page: it holds no text long enough to "
                            "be one. Select the text to read, or play the whole material."
                          : "The document shown has no text to select, so there is nothing to "
                            "read.");
    case ReadingView::Result::NotCopied:
        return refuse("The document's text could not be copied, so nothing was read. Try "
                      "again.");
    case ReadingView::Result::NotReady:
        return refuse("The document is not ready yet: it is still loading. Try again once it "
                      "is shown.");
    }
    const QString text = view_->clipboardText();
    // A copy that leaves the clipboard as it was at start-up speaks nothing.
    if (what == ReadingView::Copy::Selection && text == baseline_)
        return std::nullopt;
    return text;
}

} // namespace vd::speech
