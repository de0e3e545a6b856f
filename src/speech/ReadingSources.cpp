#include "speech/ReadingSources.h"

#include "speech/SpeechLog.h"

#include "common/MessageBoxes.h"

#include <QCoreApplication>

namespace vd::speech {

void ReadingSources::read(ReadingView::Copy what) {
    if (const std::optional<QString> text = copy(what)) {
        view_->setMainText(*text);
        view_->speak();
    }
}

std::optional<QString> ReadingSources::copy(ReadingView::Copy what) {
    if (reading_ || closed_)
        return std::nullopt;
    reading_ = true;
    cancelled_ = false;
    const ReadingView::Result result = view_->copyFromDocument(what, [this] { return cancelled_; });
    reading_ = false;
    qCDebug(lcSpeech) << "read of the document:" << int(result) << (cancelled_ ? "cancelled" : "");
    if (result == ReadingView::Result::Cancelled || cancelled_)
        return std::nullopt;
    if (result == ReadingView::Result::NoAnswer) {
        showMessage(QStringLiteral("Read Error"),
                    QCoreApplication::translate(
                        "ReadingSources",
                        "The document does not answer: a script in it keeps the page busy, so its "
                        "text cannot be copied. Open the document again or open another one."));
        return std::nullopt;
    }
    if (result == ReadingView::Result::NoText) {
        showMessage(QStringLiteral("Read Error"),
                    QCoreApplication::translate(
                        "ReadingSources",
                        "The document shown has no text to read: it is a picture, or a file the "
                        "document pane cannot show. Open a document with text in it."));
        return std::nullopt;
    }
    const QString text = view_->clipboardText();
    // A copy that leaves the clipboard as it was at start-up speaks nothing.
    if (what == ReadingView::Copy::Selection && text == baseline_)
        return std::nullopt;
    return text;
}

} // namespace vd::speech
