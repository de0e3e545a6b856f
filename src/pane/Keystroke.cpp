#include "pane/Keystroke.h"

#include "common/WaitFor.h"
#include "pane/PaneDocuments.h"
#include "pane/PanePage.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace vd::pane {

namespace {

// How often a page that says it has no selection yet is asked again after a select-all.
constexpr int kAskAgainMs = 20;

QString keyText(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        if (modifiers & Qt::ControlModifier)
            return QString(QChar(key - Qt::Key_A + 1)); // the control character
        const QChar c(key);
        return QString(modifiers & Qt::ShiftModifier ? c : c.toLower());
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("\r");
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key));
    return {};
}

void sendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    // Each keystroke gets a time of its own, as keyboard input has, so that the input
    // listeners tell it apart from the previous one.
    static QElapsedTimer clock;
    static quint64 last = 0;
    if (!clock.isValid())
        clock.start();
    last = std::max<quint64>(last + 1, quint64(clock.elapsed()) + 1);
    QKeyEvent event(type, key, modifiers, keyText(key, modifiers));
    event.setTimestamp(last);
    QApplication::sendEvent(target, &event);
}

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

} // namespace

QWidget* focusedWidgetOf(QWidget* w) {
    if (!w)
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == w->window())
        return focus;
    if (QWidget* inWindow = w->window()->focusWidget())
        return inWindow;
    return w;
}

bool sendKeystrokeAndWait(QWidget* target, int key, Qt::KeyboardModifiers modifiers,
                          const std::function<bool()>& done, int timeoutMs) {
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    // The keys go where the focus request landed: the end of the target's focus proxies (for
    // the pane, the browser's document). The application's focus widget can still be another
    // one at this moment, for instance while the address box's completion list is open.
    QWidget* focused = target;
    while (focused->focusProxy())
        focused = focused->focusProxy();
    QPointer<QWidget> receiver = focused->isVisible() ? focused : focusedWidgetOf(target);
    sendKey(receiver, QEvent::KeyPress, key, modifiers);
    if (receiver)
        sendKey(receiver, QEvent::KeyRelease, key, modifiers);
    return vd::waitUntil(done, timeoutMs);
}

PaneRead readPaneText(WebBrowserEx& pane, PaneCopy what, const std::function<bool()>& cancelled,
                      int timeoutMs) {
    // A page whose scripts never yield would let every wait run out and leave the clipboard
    // as it was: ask first.
    constexpr int kAnswerMs = 3000;
    constexpr int kViewerTextMs = 120000;
    QPointer<WebBrowserEx> alive(&pane);
    auto stop = [&] { return !alive || (cancelled && cancelled()); };
    if (!pane.pageAnswers(kAnswerMs))
        return stop() ? PaneRead::Cancelled : PaneRead::NoAnswer;
    if (stop())
        return PaneRead::Cancelled;

    QPointer<QWebEnginePage> page = pane.Document();
    QPointer<PanePage> panePage = qobject_cast<PanePage*>(page.data());
    // A viewer of ours puts its document's text into the page in the background: the whole
    // document is copied once all of it is there. A long document may take a while; the user
    // can stop the read meanwhile. `timeoutMs` counts from then on.
    if (what == PaneCopy::WholeDocument && panePage &&
        panePage->viewerState() != PanePage::ViewerState::None) {
        vd::waitUntil(
            [&] {
                return stop() || !panePage || panePage->viewerTextComplete() ||
                       panePage->viewerState() == PanePage::ViewerState::Failed;
            },
            kViewerTextMs);
        if (stop())
            return PaneRead::Cancelled;
    }
    QClipboard* clipboard = QApplication::clipboard();
    const QDeadlineTimer deadline(timeoutMs);
    // The engine's own PDF viewer (a PDF from the web); a local one shows in a viewer of ours.
    const bool pdf = isPdf(QUrl(pane.LocationURL())) &&
                     !(page && DocumentSchemeHandler::isInternal(page->url()));

    bool clipboardChanged = false;
    const auto connection =
        QObject::connect(clipboard, &QClipboard::dataChanged, [&] { clipboardChanged = true; });
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(connection); });

    auto remaining = [&] { return int(std::max<qint64>(0, deadline.remainingTime())); };

    // A viewer's selection of the whole document (the engine may not report it), or a page's
    // selection after select-all that the engine did not report.
    bool viewerWhole = false;
    bool selectedUnreported = false;
    // Sends Ctrl+C and waits until it has been processed. With nothing selected (not known for
    // a PDF in the engine's viewer, which keeps its selection to itself) the copy leaves the
    // clipboard alone, so the wait ends with a round trip to the page rather than at the time
    // limit. A viewer of ours reports its selection itself, a large one included.
    auto copy = [&](int limitMs) {
        const bool selection = (page && page->hasSelection()) || viewerWhole ||
                               selectedUnreported || (panePage && panePage->viewerHasSelection());
        if (!pdf && page && !selection) {
            sendKeystrokeAndWait(
                &pane, Qt::Key_C, Qt::ControlModifier, [] { return true; }, 0);
            if (stop() || !page)
                return false;
            // The page's answer comes after it has handled the keystroke.
            pane.pageAnswers(limitMs, stop);
            return clipboardChanged;
        }
        return sendKeystrokeAndWait(
            &pane, Qt::Key_C, Qt::ControlModifier,
            [&] { return (clipboardChanged && !clipboard->text().isEmpty()) || stop(); }, limitMs);
    };

    // The focus request: the pane passes it on to the browser.
    pane.setFocus(Qt::OtherFocusReason);

    bool ok = false;
    if (what == PaneCopy::Selection) {
        copy(remaining());
        ok = clipboardChanged;
    } else {
        // One round: select all (waited for by the selection change, bounded), then copy.
        const int roundMs = pdf ? 700 : remaining();
        do {
            clipboardChanged = false;
            selectedUnreported = false;
            if (pdf)
                clickInside(focusedWidgetOf(&pane));
            if (stop() || !page)
                return PaneRead::Cancelled;
            bool selected = false;
            const auto selection =
                QObject::connect(page, &QWebEnginePage::selectionChanged, [&] { selected = true; });
            // The engine does not always report a selection of a viewer's text layers; the
            // viewer reports it itself, and whether it takes the whole document (a report of
            // an earlier selection may still be on its way).
            QMetaObject::Connection viewerSelection;
            if (panePage)
                viewerSelection =
                    QObject::connect(panePage, &PanePage::viewerSelectionChanged,
                                     [&](bool whole) { selected = viewerWhole = whole; });
            // An ordinary page handles the keystroke before it answers the question that
            // follows it: a selection the engine does not report (it often leaves out a large
            // page's) is found at once instead of after the wait for the report.
            const bool ordinary =
                !pdf && panePage && panePage->viewerState() == PanePage::ViewerState::None;
            const int reportMs = std::min(pdf ? 200 : 2000, remaining());
            QElapsedTimer sent;
            sent.start();
            sendKeystrokeAndWait(
                &pane, Qt::Key_A, Qt::ControlModifier, [&] { return selected || stop(); },
                ordinary ? 0 : reportMs);
            // The page may answer before it has taken the keystroke (a script's request and
            // input reach it by different ways): a "no" is asked again until the bound. An
            // early "yes" does no harm, as the copy keystroke comes after the select-all.
            const auto left = [&] { return int(std::max<qint64>(0, reportMs - sent.elapsed())); };
            while (ordinary && !selected && !stop() && left() > 0) {
                selectedUnreported =
                    panePage->documentHasSelection(left(), [&] { return selected || stop(); })
                        .value_or(false);
                if (selectedUnreported)
                    break;
                vd::waitUntil([&] { return selected || stop(); }, std::min(kAskAgainMs, left()));
            }
            QObject::disconnect(selection);
            QObject::disconnect(viewerSelection);
            if (stop())
                return PaneRead::Cancelled;
            ok = copy(std::min(roundMs, remaining())) && !clipboard->text().isEmpty();
        } while (!ok && pdf && !deadline.hasExpired() && !stop());
        if (!ok && !pdf)
            ok = clipboardChanged;
    }
    if (stop())
        return PaneRead::Cancelled;
    return ok ? PaneRead::Copied : PaneRead::Unchanged;
}

bool copyPaneText(WebBrowserEx& pane, PaneCopy what, int timeoutMs) {
    return readPaneText(pane, what, {}, timeoutMs) == PaneRead::Copied;
}

} // namespace vd::pane
