#include "app/PaneReading.h"

#include "pane/PanePage.h"
#include "pane/PaneRead.h"
#include "pane/SpokenWordHighlight.h"
#include "pane/WebBrowserEx.h"

namespace vd::app {

using Result = speech::ReadingView::Result;

PaneFollower::PaneFollower(pane::WebBrowserEx* pane)
    : highlight_(std::make_unique<pane::SpokenWordHighlight>(pane)) {}

PaneFollower::~PaneFollower() = default;

void PaneFollower::copied(const QString& language, bool article) {
    highlight_->captureCopy(article);
    copiedLanguage_ = language;
}

void PaneFollower::textSet(const QString& text, quint64 changes, int lastStream) {
    // Followed in the document when the text is the pane's copy just taken.
    highlight_->start(text);
    fromPane_ = highlight_->active() ? changes : 0;
    streamsBefore_ = lastStream;
    language_ = highlight_->active() ? copiedLanguage_ : QString();
    copiedLanguage_.clear();
}

QString PaneFollower::languageFor(quint64 changes) const {
    return fromPane_ && fromPane_ == changes ? language_ : QString();
}

void PaneFollower::word(int stream, int start, int length, quint64 changes) {
    // A word of speech queued before (purged, still ending) is not this text's.
    if (stream <= streamsBefore_)
        return;
    if (fromPane_ && fromPane_ == changes)
        highlight_->word(start, length);
    else if (highlight_->active())
        highlight_->stop();
}

void PaneFollower::ended(int stream) {
    if (stream == 0 || stream > streamsBefore_)
        highlight_->stop();
}

Result copyFromPane(pane::WebBrowserEx& pane, PaneFollower& follower,
                    speech::ReadingView::Copy what, const std::function<bool()>& cancelled,
                    const std::function<void(const QString&)>& early) {
    // A picture, or the page saying a file cannot be shown, is never read aloud (a document
    // still loading is waited for by the read).
    if (!pane.documentLoading() && pane.showsNoText())
        return Result::NoText;
    using Copy = speech::ReadingView::Copy;
    const auto selectionLanguage = [&pane] {
        const auto* page = qobject_cast<const pane::PanePage*>(pane.Document());
        return page ? page->selectionLanguage() : QString();
    };
    // A long document's first part, handed over while the rest of its text is made, is followed
    // in the document like the whole.
    std::function<void(const QString&)> first;
    if (early)
        first = [&](const QString& part) {
            follower.copied(selectionLanguage());
            early(part);
        };
    const pane::PaneRead read =
        pane::readPaneText(pane,
                           what == Copy::WholeDocument ? pane::PaneCopy::WholeDocument
                           : what == Copy::Article     ? pane::PaneCopy::Article
                                                       : pane::PaneCopy::Selection,
                           cancelled, pane::kCopyTimeoutMs, first);
    // The pane's text is spoken next: its words can be followed in the document.
    if (read == pane::PaneRead::Copied && !pane.showsNoText())
        follower.copied(selectionLanguage(), what == Copy::Article);
    // A viewer that failed to open its document while the read waited for it, or found that
    // it has no text.
    if (read != pane::PaneRead::Cancelled && pane.showsNoText())
        return Result::NoText;
    switch (read) {
    case pane::PaneRead::Copied:
        return Result::Copied;
    case pane::PaneRead::NoSelection:
        return Result::NoSelection;
    case pane::PaneRead::NotCopied:
        return Result::NotCopied;
    case pane::PaneRead::NotReady:
        return Result::NotReady;
    case pane::PaneRead::NoAnswer:
        return Result::NoAnswer;
    case pane::PaneRead::Stopped:
        return Result::Stopped;
    case pane::PaneRead::Cancelled:
        break;
    }
    return Result::Cancelled;
}

} // namespace vd::app
