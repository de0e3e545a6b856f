// The pane's link operations, its selection and what it tells about the document shown.

#include "common/WaitFor.h"
#include "pane/DocumentScheme.h"
#include "pane/PanePage.h"
#include "pane/PaneScripts.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeDatabase>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>
#include <optional>

namespace vd::pane {

void WebBrowserEx::setMouseEventEnabled(bool value) {
    mouseEventEnabled_ = value;
    markChanged(QStringLiteral("MouseEventEnabled"));
    if (!runMode_ || !activated_)
        return;
    if (value) {
        if (!input_->mouseListener())
            input_->attachMouseListener();
    } else {
        input_->detachMouseListener();
    }
}

PaneInputFilter::ContextMenuState WebBrowserEx::contextMenuState() {
    // In this order: whether the status text is a link sets the clicked link.
    return {IsURLClicked(), StatusText(), SelText()};
}

bool WebBrowserEx::IsURLClicked() {
    const QString start = statusText_.left(3);
    if (start.isEmpty())
        return false;
    if (!QStringLiteral("ftp;file;htt;www").contains(start, Qt::CaseSensitive))
        return false;
    clickedUrl_ = statusText_;
    return true;
}

void WebBrowserEx::CopyLink() {
    if (IsURLClicked())
        QApplication::clipboard()->setText(statusText_);
}

void WebBrowserEx::Navigate2ClickedLink() {
    // The browser's navigation itself: the pending URL stays as it is.
    browserNavigate(urlFromText(clickedUrl_));
}

QString WebBrowserEx::SelText() const {
    // The engine keeps the selection's text, so the clipboard is left as it is: nothing the
    // user copied (a picture, a file, formatted text) is lost to a right click.
    return page_ ? page_->selectedText() : QString();
}

bool WebBrowserEx::hasSelection() const {
    const auto* page = qobject_cast<const PanePage*>(page_);
    return !SelText().isEmpty() || (page && page->viewerHasSelection());
}

bool WebBrowserEx::showsNoText() const {
    if (!page_)
        return false;
    const QUrl shown = page_->url();
    if (handler_ && handler_->isUnshownPage(shown))
        return true;
    // A viewer of ours that could not open its document (or waits for its password), or whose
    // document turned out to hold pictures only.
    const auto viewer = page_->viewerState();
    if (viewer == PanePage::ViewerState::Failed || viewer == PanePage::ViewerState::Password ||
        !page_->viewerHasText())
        return true;
    // The engine shows a picture file as the picture alone.
    const QUrl document = page_->publicUrl(shown);
    if (!document.isLocalFile())
        return false;
    static const QMimeDatabase db;
    return db.mimeTypeForFile(document.toLocalFile(), QMimeDatabase::MatchExtension)
        .name()
        .startsWith(QLatin1String("image/"));
}

DocumentQueries& WebBrowserEx::queries() {
    if (!queries_)
        queries_ = std::make_unique<DocumentQueries>(page_);
    return *queries_;
}

bool WebBrowserEx::selectFromPoint(const QPoint& viewPos, int timeoutMs) {
    if (!page_)
        return false;
    // In the pane's own script world, which runs even where the document's scripts may not.
    // The point is in CSS pixels; the selection starts at the beginning of the word there.
    const QPointF css = QPointF(viewPos) / page_->zoomFactor();
    const QString script = paneScript(QStringLiteral("select-from-point.js")) +
                           QStringLiteral("(%1, %2)").arg(css.x()).arg(css.y());
    // Shared with the callback: an answer after the wait gave up writes into nothing of this
    // call's.
    auto answer = std::make_shared<std::optional<bool>>();
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [answer](const QVariant& v) { *answer = v.toBool(); });
    vd::waitUntil([&] { return answer->has_value(); }, timeoutMs);
    return answer->value_or(false);
}

} // namespace vd::pane
