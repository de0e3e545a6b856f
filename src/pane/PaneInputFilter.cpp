/*
 * Narrows what the pane's keyboard and mouse listeners report to input that belongs to the pane,
 * and raises it as the pane's events. Keys are judged by where the focus is, key presses also by
 * the widget under the cursor. hitTest keeps mouse input inside the pane's own top window and
 * turns screen twips into twips from the pane's corner. Each mouse event is raised first as a
 * UserControl event and then, unless cancelled, as the browser's or address bar's own.
 */
#include "pane/PaneInputFilter.h"

#include "common/Twips.h"
#include "pane/APIWin.h"
#include "pane/KeyboardHooks.h"
#include "pane/MouseHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace vd::pane {

PaneInputFilter::PaneInputFilter(Host& host, const Parts& parts) : host_(host), parts_(parts) {}

PaneInputFilter::~PaneInputFilter() = default;

void PaneInputFilter::attachKeyboardListener() {
    // Replacing the pointer destroys the old listener, which unregisters it and drops its
    // connections; within one thread these connections run the handler at the emit, so the
    // references stay valid.
    keyboard_ = std::make_unique<CKeyboardHook>();
    connect(keyboard_.get(), &CKeyboardHook::KeyDown, this, &PaneInputFilter::keyDown);
    connect(keyboard_.get(), &CKeyboardHook::KeyUp, this, &PaneInputFilter::keyUp);
}

void PaneInputFilter::detachKeyboardListener() {
    keyboard_.reset();
}

void PaneInputFilter::attachMouseListener() {
    mouse_ = std::make_unique<CMouseHook>();
    connect(mouse_.get(), &CMouseHook::MouseDown, this, &PaneInputFilter::mouseDown);
    connect(mouse_.get(), &CMouseHook::MouseUp, this, &PaneInputFilter::mouseUp);
    connect(mouse_.get(), &CMouseHook::MouseMove, this, &PaneInputFilter::mouseMove);
    connect(mouse_.get(), &CMouseHook::DblClick, this, &PaneInputFilter::dblClick);
}

void PaneInputFilter::detachMouseListener() {
    mouse_.reset();
}

bool PaneInputFilter::paneHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == parts_.pane || parts_.pane->isAncestorOf(focus));
}

QWidget* PaneInputFilter::focusedConstituentHandle() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    if (focus == parts_.goButton)
        return parts_.goButton;
    // isAncestorOf makes a focus on a child of the box, such as its line edit, count as the
    // address box.
    if (focus == parts_.addressBox || parts_.addressBox->isAncestorOf(focus))
        return parts_.addressBox;
    // The browser constituent reports no window of its own.
    return nullptr;
}

QWidget* PaneInputFilter::addressEdit() const {
    return parts_.addressBox->lineEdit();
}

void PaneInputFilter::keyDown(short& KeyCode, short& Shift) {
    // A key down counts for the browser only when the focus is in the pane, not in the address box
    // or GO button, and the cursor is over the browser's window.
    if (!paneHasFocus() || focusedConstituentHandle())
        return;
    QWidget* under = APIWin::WindowFromCursor();
    if (under && under == host_.browserWindow())
        emit WebBrowserKeyDown(KeyCode, Shift);
}

void PaneInputFilter::keyUp(short& KeyCode, short& Shift) {
    if (!paneHasFocus())
        return;
    // Only a key up in the GO button or the address box gets this far.
    QWidget* h = focusedConstituentHandle();
    if (!h)
        return;
    if (h == parts_.goButton)
        emit GoButtonKeyUp(KeyCode, Shift);
    else if (h == parts_.addressBox)
        emit AddressBarKeyUp(KeyCode, Shift);
    else
        emit WebBrowserKeyUp(KeyCode, Shift);
}

PaneInputFilter::MouseHit PaneInputFilter::hitTest(QWidget* w, float X, float Y) {
    MouseHit hit;
    // Input to the program's other top-level windows is not the pane's, even over it.
    QWidget* top = host_.boundTopWindow();
    // Example: input over a window bound elsewhere, or with no bound window, stays outside and
    // raises nothing.
    if (!w || !top || APIWin::GetTopAncestor(w) != top)
        return hit;
    const QWidget* pane = parts_.pane;
    const QPoint origin = pane->mapToGlobal(QPoint(0, 0));
    // Example, with k twips per pixel: a pane at screen pixel (100, 50) and an input at (110, 60)
    // give (10k, 10k).
    hit.x = X - float(origin.x() * kTwipsPerPixel);
    hit.y = Y - float(origin.y() * kTwipsPerPixel);
    // The edges count as outside.
    hit.inside = hit.x > 0 && hit.x < float(pane->width() * kTwipsPerPixel) && hit.y > 0 &&
                 hit.y < float(pane->height() * kTwipsPerPixel);
    // Any other widget inside the pane leaves control null.
    if (w == host_.browserWindow())
        hit.control = parts_.browser;
    else if (w == addressEdit())
        hit.control = parts_.addressBox;
    else if (w == parts_.goButton)
        hit.control = parts_.goButton;
    return hit;
}

void PaneInputFilter::mouseDown(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                                bool& cancel) {
    mouseButtonEvent(true, hwnd, Button, Shift, X, Y, cancel);
}

void PaneInputFilter::mouseUp(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                              bool& cancel) {
    mouseButtonEvent(false, hwnd, Button, Shift, X, Y, cancel);
}

void PaneInputFilter::mouseButtonEvent(bool down, QWidget* hwnd, short& Button, short& Shift,
                                       float X, float Y, bool& cancel) {
    const MouseHit hit = hitTest(hwnd, X, Y);
    if (!hit.inside)
        return;
    // Each event gets the pane's own copies of the position.
    float x = hit.x, y = hit.y;
    if (down)
        emit UserControlMouseDown(hit.control, hwnd, Button, Shift, x, y, cancel);
    else
        emit UserControlMouseUp(hit.control, hwnd, Button, Shift, x, y, cancel);
    // A cancel from a UserControl handler stops the browser and context-menu events.
    if (cancel)
        return;
    if (hwnd && hwnd == host_.browserWindow()) {
        // Reset, since the UserControl handlers may have changed x and y by reference.
        x = hit.x;
        y = hit.y;
        if (down)
            emit WebBrowserMouseDown(Button, Shift, x, y, cancel);
        else
            emit WebBrowserMouseUp(Button, Shift, x, y, cancel);
        // Only an uncancelled event of button 2, the right button with any swap applied, goes on
        // to the context-menu event.
        if (Button != 2 || cancel)
            return;
        // Asked only now, since it sets the clicked link from the status text.
        const ContextMenuState menu = host_.contextMenuState();
        if (down)
            emit WebBrowserMouseDownContextMenu(menu.onLink, menu.url, menu.selectedText, cancel);
        else
            emit WebBrowserMouseUpContextMenu(menu.onLink, menu.url, menu.selectedText, cancel);
    } else if (down && hwnd && hwnd == addressEdit() && Button == 2) {
        // Only on a press, and only over the line edit inside the address box.
        emit AddressBarContextMenu(cancel);
    }
}

void PaneInputFilter::mouseMove(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                                bool& cancel) {
    const MouseHit hit = hitTest(hwnd, X, Y);
    if (!hit.inside)
        return;
    float x = hit.x, y = hit.y;
    emit UserControlMouseMove(hit.control, hwnd, Button, Shift, x, y, cancel);
    // Here Button is the sum of the held buttons.
    if (cancel || !hwnd || hwnd != host_.browserWindow())
        return;
    x = hit.x;
    y = hit.y;
    emit WebBrowserMouseMove(Button, Shift, x, y, cancel);
}

void PaneInputFilter::dblClick(QWidget* hwnd, bool& cancel) {
    // No hit test: any double click on the browser window is reported.
    if (hwnd && hwnd == host_.browserWindow())
        emit WebBrowserDblClick(cancel);
}

} // namespace vd::pane
