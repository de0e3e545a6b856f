// The pane's input events and link operations: what the program's keyboard and mouse
// listeners report is filtered down to the pane's own windows and raised as the pane's events.

#include "common/Twips.h"
#include "common/WaitFor.h"
#include "pane/APIWin.h"
#include "pane/DocumentScheme.h"
#include "pane/KeyboardHooks.h"
#include "pane/MouseHooks.h"
#include "pane/PanePage.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <optional>

namespace vd::pane {

void WebBrowserEx::setMouseEventEnabled(bool value) {
    mouseEventEnabled_ = value;
    markChanged(QStringLiteral("MouseEventEnabled"));
    if (!runMode_ || !activated_)
        return;
    if (value) {
        if (!MouseEvent)
            attachMouseListener();
    } else {
        MouseEvent.reset();
    }
}

void WebBrowserEx::attachKeyboardListener() {
    KeyboardEvent = std::make_unique<CKeyboardHook>();
    connect(KeyboardEvent.get(), &CKeyboardHook::KeyDown, this, &WebBrowserEx::listenerKeyDown);
    connect(KeyboardEvent.get(), &CKeyboardHook::KeyUp, this, &WebBrowserEx::listenerKeyUp);
}

void WebBrowserEx::attachMouseListener() {
    MouseEvent = std::make_unique<CMouseHook>();
    connect(MouseEvent.get(), &CMouseHook::MouseDown, this, &WebBrowserEx::listenerMouseDown);
    connect(MouseEvent.get(), &CMouseHook::MouseUp, this, &WebBrowserEx::listenerMouseUp);
    connect(MouseEvent.get(), &CMouseHook::MouseMove, this, &WebBrowserEx::listenerMouseMove);
    connect(MouseEvent.get(), &CMouseHook::DblClick, this, &WebBrowserEx::listenerDblClick);
}

bool WebBrowserEx::paneHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

QWidget* WebBrowserEx::focusedConstituentHandle() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    if (focus == cmdGo)
        return cmdGo;
    if (focus == cboURL || cboURL->isAncestorOf(focus))
        return cboURL;
    // The browser constituent reports no window of its own.
    return nullptr;
}

void WebBrowserEx::listenerKeyDown(short& KeyCode, short& Shift) {
    if (!paneHasFocus() || focusedConstituentHandle())
        return;
    QWidget* under = APIWin::WindowFromCursor();
    if (under && under == hWndBrowser())
        emit WebBrowserKeyDown(KeyCode, Shift);
}

void WebBrowserEx::listenerKeyUp(short& KeyCode, short& Shift) {
    if (!paneHasFocus())
        return;
    QWidget* h = focusedConstituentHandle();
    if (!h)
        return;
    if (h == cmdGo)
        emit GoButtonKeyUp(KeyCode, Shift);
    else if (h == cboURL)
        emit AddressBarKeyUp(KeyCode, Shift);
    else
        emit WebBrowserKeyUp(KeyCode, Shift);
}

WebBrowserEx::MouseHit WebBrowserEx::hitTest(QWidget* w, float X, float Y) {
    MouseHit hit;
    // Input to the program's other top-level windows is not the pane's, even over it.
    if (!w || !mhWndTopParent || APIWin::GetTopAncestor(w) != mhWndTopParent)
        return hit;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    hit.x = X - float(origin.x() * kTwipsPerPixel);
    hit.y = Y - float(origin.y() * kTwipsPerPixel);
    // The edges count as outside.
    hit.inside = hit.x > 0 && hit.x < float(width() * kTwipsPerPixel) && hit.y > 0 &&
                 hit.y < float(height() * kTwipsPerPixel);
    if (w == hWndBrowser())
        hit.control = WB;
    else if (w == mhWndAddressEdit)
        hit.control = cboURL;
    else if (w == cmdGo)
        hit.control = cmdGo;
    return hit;
}

void WebBrowserEx::listenerMouseDown(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                                     bool& cancel) {
    mouseButtonEvent(true, hwnd, Button, Shift, X, Y, cancel);
}

void WebBrowserEx::listenerMouseUp(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                                   bool& cancel) {
    mouseButtonEvent(false, hwnd, Button, Shift, X, Y, cancel);
}

void WebBrowserEx::mouseButtonEvent(bool down, QWidget* hwnd, short& Button, short& Shift, float X,
                                    float Y, bool& cancel) {
    const MouseHit hit = hitTest(hwnd, X, Y);
    if (!hit.inside)
        return;
    // Each event gets the pane's own copies of the position.
    float x = hit.x, y = hit.y;
    if (down)
        emit UserControlMouseDown(hit.control, hwnd, Button, Shift, x, y, cancel);
    else
        emit UserControlMouseUp(hit.control, hwnd, Button, Shift, x, y, cancel);
    if (cancel)
        return;
    if (hwnd && hwnd == hWndBrowser()) {
        x = hit.x;
        y = hit.y;
        if (down)
            emit WebBrowserMouseDown(Button, Shift, x, y, cancel);
        else
            emit WebBrowserMouseUp(Button, Shift, x, y, cancel);
        if (Button != 2 || cancel)
            return;
        const bool onLink = IsURLClicked();
        const QString url = StatusText();
        const QString selected = SelText();
        if (down)
            emit WebBrowserMouseDownContextMenu(onLink, url, selected, cancel);
        else
            emit WebBrowserMouseUpContextMenu(onLink, url, selected, cancel);
    } else if (down && hwnd && hwnd == mhWndAddressEdit && Button == 2) {
        emit AddressBarContextMenu(cancel);
    }
}

void WebBrowserEx::listenerMouseMove(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                                     bool& cancel) {
    const MouseHit hit = hitTest(hwnd, X, Y);
    if (!hit.inside)
        return;
    float x = hit.x, y = hit.y;
    emit UserControlMouseMove(hit.control, hwnd, Button, Shift, x, y, cancel);
    if (cancel || !hwnd || hwnd != hWndBrowser())
        return;
    x = hit.x;
    y = hit.y;
    emit WebBrowserMouseMove(Button, Shift, x, y, cancel);
}

void WebBrowserEx::listenerDblClick(QWidget* hwnd, bool& cancel) {
    if (hwnd && hwnd == hWndBrowser())
        emit WebBrowserDblClick(cancel);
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
    const QString script =
        QStringLiteral(
            "(function(x, y) {"
            " var r = document.caretRangeFromPoint && document.caretRangeFromPoint(x, y);"
            " if (!r) return false;"
            " var node = r.startContainer, off = r.startOffset;"
            " if (node.nodeType === Node.TEXT_NODE) {"
            "  var letter = /[\\p{L}\\p{N}_'\\u2019-]/u;"
            "  while (off > 0 && letter.test(node.data.charAt(off - 1))) off--;"
            " }"
            " var end = document.body || document.documentElement;"
            " var range = document.createRange();"
            " range.setStart(node, off);"
            " range.setEnd(end, end.childNodes.length);"
            " var sel = window.getSelection();"
            " sel.removeAllRanges(); sel.addRange(range);"
            " return !sel.isCollapsed && sel.toString().trim().length > 0;"
            "})(%1, %2)")
            .arg(css.x())
            .arg(css.y());
    // Shared with the callback: an answer after the wait gave up writes into nothing of this
    // call's.
    auto answer = std::make_shared<std::optional<bool>>();
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [answer](const QVariant& v) { *answer = v.toBool(); });
    vd::waitUntil([&] { return answer->has_value(); }, timeoutMs);
    return answer->value_or(false);
}

} // namespace vd::pane
