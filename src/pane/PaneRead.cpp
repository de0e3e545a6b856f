#include "pane/PaneRead.h"

#include "common/WaitFor.h"
#include "pane/DocumentScheme.h"
#include "pane/Keystroke.h"
#include "pane/PaneLog.h"
#include "pane/PanePage.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>

namespace vd::pane {

namespace {

// A page that does not answer a trivial script within this time is stuck in a script of its own.
constexpr int kAnswerMs = 3000;
// Finding the article of a long page takes the page's thread for a while (the page answered just
// before, so it is not stuck); the user can stop the read meanwhile.
constexpr int kArticleMs = 30000;
// How long a document may take to load, and a viewer of ours to put a long document's text
// into its page, before a read says that the document is not ready.
constexpr int kLoadMs = 30000;
constexpr int kViewerTextMs = 120000;
// A plain text at least this long is read in two parts: the first this long (the engine's
// select-all and copy of a long text take a while; its first words need not wait for them).
constexpr int kPlainTextInParts = 200000;
constexpr int kPlainTextFirstPart = 20000;

bool isPdf(const QUrl& url) {
    return url.path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

void clickInside(QWidget* target) {
    // In the middle, three quarters down: inside the first page, below where most documents
    // start their text. A single click gives the viewer the keyboard.
    const QPointF pos(target->width() / 2.0, target->height() * 0.75);
    const QPointF global = target->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Notes whether the clipboard changed since the last reset().
class ClipboardWatch {
public:
    ClipboardWatch()
        : connection_(QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged,
                                       [this] { changed_ = true; })) {}
    ~ClipboardWatch() { QObject::disconnect(connection_); }
    ClipboardWatch(const ClipboardWatch&) = delete;
    ClipboardWatch& operator=(const ClipboardWatch&) = delete;
    bool holdsText() const { return changed_ && !QApplication::clipboard()->text().isEmpty(); }
    void reset() { changed_ = false; }

private:
    bool changed_ = false;
    QMetaObject::Connection connection_;
};

// The engine's own PDF viewer takes neither the page's actions nor scripts of ours: a click in
// its page gives it the keyboard, some time after it loaded, and the keystrokes then select
// and copy. Repeated within `timeoutMs` until the clipboard holds text.
PaneRead readEnginePdf(WebBrowserEx& pane, PaneCopy what, const std::function<bool()>& stop,
                       int timeoutMs) {
    constexpr int kRoundMs = 700;
    constexpr int kSelectMs = 200;
    ClipboardWatch clipboard;
    const QDeadlineTimer deadline(timeoutMs);
    auto remaining = [&] { return int(std::max<qint64>(0, deadline.remainingTime())); };
    pane.setFocus(Qt::OtherFocusReason);
    if (what == PaneCopy::Selection) {
        sendKeystrokeAndWait(
            &pane, Qt::Key_C, Qt::ControlModifier, [&] { return clipboard.holdsText() || stop(); },
            remaining());
        if (stop())
            return PaneRead::Cancelled;
        return clipboard.holdsText() ? PaneRead::Copied : PaneRead::NoSelection;
    }
    QWebEnginePage* page = pane.Document();
    do {
        clipboard.reset();
        clickInside(focusedWidgetOf(&pane));
        if (stop())
            return PaneRead::Cancelled;
        sendKeystrokeAndWait(&pane, Qt::Key_A, Qt::ControlModifier, page,
                             &QWebEnginePage::selectionChanged, std::min(kSelectMs, remaining()));
        if (stop())
            return PaneRead::Cancelled;
        sendKeystrokeAndWait(
            &pane, Qt::Key_C, Qt::ControlModifier, [&] { return clipboard.holdsText() || stop(); },
            std::min(kRoundMs, remaining()));
    } while (!clipboard.holdsText() && !deadline.hasExpired() && !stop());
    if (stop())
        return PaneRead::Cancelled;
    return clipboard.holdsText() ? PaneRead::Copied : PaneRead::NotCopied;
}

} // namespace

PaneRead readPaneText(WebBrowserEx& pane, PaneCopy what, const std::function<bool()>& cancelled,
                      int timeoutMs, const std::function<void(const QString& part)>& early) {
    QPointer<WebBrowserEx> alive(&pane);
    auto stop = [&] { return !alive || (cancelled && cancelled()); };
    QPointer<PanePage> page = qobject_cast<PanePage*>(pane.Document());
    const auto ended = [&] { return page && page->rendererEnded(); };
    if (ended())
        return PaneRead::Stopped;
    // A page whose scripts never yield would let every wait run out: ask first.
    const auto answers = [&] {
        return pane.pageAnswers(kAnswerMs, [&] { return stop() || ended(); });
    };
    auto gone = [&] { return stop() || !page; };
    if (!answers()) {
        if (stop())
            return PaneRead::Cancelled;
        if (ended())
            return PaneRead::Stopped;
        // A question asked while a document loads can go to the page being replaced, and
        // its answer with it: the load is waited for and the new page asked.
        if (!page || !page->loading())
            return PaneRead::NoAnswer;
        if (!vd::waitUntil([&] { return gone() || ended() || !page->loading(); }, kLoadMs))
            return PaneRead::NotReady;
        if (gone())
            return PaneRead::Cancelled;
        if (ended() || !answers())
            return stop() ? PaneRead::Cancelled : ended() ? PaneRead::Stopped : PaneRead::NoAnswer;
    }

    // The document asked for is the one read: a load under way is waited for, and a viewer
    // of ours putting its document's text into the page is waited for until all of it is
    // there (a long document may take a while; the user can stop the read meanwhile).
    if (!vd::waitUntil([&] { return gone() || !page->loading(); }, kLoadMs))
        return PaneRead::NotReady;
    if (gone())
        return PaneRead::Cancelled;
    // A document of a viewer of ours is its text: its article is the whole of it.
    const bool pdf =
        isPdf(QUrl(pane.LocationURL())) && !DocumentSchemeHandler::isInternal(page->url());
    if (what == PaneCopy::Article && (page->viewerState() != PanePage::ViewerState::None || pdf))
        what = PaneCopy::WholeDocument;
    // Hands a long document's first part, taken from the page, to `early`; false when the read
    // was cancelled or the pane went meanwhile.
    const auto handOver = [&](const std::optional<QString>& part, const char* whose) {
        if (gone())
            return false;
        qCDebug(lcPane) << whose << (part ? part->size() : -1) << "characters";
        if (part && !part->isEmpty())
            early(*part);
        return !gone();
    };
    if (what == PaneCopy::WholeDocument && page->viewerState() != PanePage::ViewerState::None) {
        bool earlyTaken = !early;
        const auto settled = [&] {
            return gone() || page->loading() || page->viewerTextComplete() ||
                   page->viewerState() == PanePage::ViewerState::Failed;
        };
        const QDeadlineTimer deadline(kViewerTextMs);
        bool ready = false;
        while (!ready) {
            ready =
                vd::waitUntil([&] { return settled() || (!earlyTaken && page->viewerTextEarly()); },
                              int(std::max<qint64>(0, deadline.remainingTime())));
            if (!ready || settled())
                break;
            // The first part of the text, spoken while the viewer makes the rest.
            earlyTaken = true;
            ready = false;
            if (!handOver(page->earlyViewerText(kAnswerMs, gone), "the viewer's first part:"))
                return PaneRead::Cancelled;
        }
        if (gone())
            return PaneRead::Cancelled;
        if (!ready || page->loading())
            return PaneRead::NotReady;
    }

    if (pdf)
        return readEnginePdf(pane, what, stop, timeoutMs);

    // A long plain text: its start is spoken while the page selects and copies the whole.
    if (what == PaneCopy::WholeDocument && early &&
        (page->viewerState() == PanePage::ViewerState::None ||
         DocumentSchemeHandler::isLongTextPage(page->url())) &&
        !handOver(page->plainTextStart(kPlainTextInParts, kPlainTextFirstPart, kAnswerMs, gone),
                  "the plain text's first part:"))
        return PaneRead::Cancelled;

    // The focus request: the pane passes it on to the browser, where the selection and the
    // spoken word then show as the document's. The copy itself does not depend on it.
    pane.setFocus(Qt::OtherFocusReason);
    const std::optional<QString> text =
        what == PaneCopy::Article
            ? page->articleText(kArticleMs, gone)
            : page->selectionText(what == PaneCopy::WholeDocument, kAnswerMs, gone);
    if (gone())
        return PaneRead::Cancelled;
    if (!text)
        return PaneRead::NoAnswer;
    if (text->isEmpty())
        return PaneRead::NoSelection;
    // The copy: the clipboard holds the text read, as after the user's own copy.
    QApplication::clipboard()->setText(*text);
    if (QApplication::clipboard()->text() != *text) {
        qCWarning(lcPane) << "the clipboard did not take the document's text";
        return PaneRead::NotCopied;
    }
    return PaneRead::Copied;
}

bool copyPaneText(WebBrowserEx& pane, PaneCopy what, int timeoutMs) {
    return readPaneText(pane, what, {}, timeoutMs) == PaneRead::Copied;
}

} // namespace vd::pane
