/*
 * Runs one application-wide mouse filter and hands each message it accepts to the registered
 * CMouseHook listeners. MouseHookFilter turns a press, release, double click or move at a widget
 * into a MouseMessage for MouseProc, which picks the Dispatch function for its kind. Each Dispatch
 * calls the listeners in turn with one shared cancel flag, and a true result makes eventFilter
 * swallow the event. All state lives in one function-local ModuleState; each CMouseHook registers
 * itself and requests the hook when made, and undoes both when destroyed.
 */
#include "pane/MouseHooks.h"

#include "common/InputBits.h"
#include "common/Twips.h"
#include "pane/InputDelivery.h"
#include "pane/PaneLog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

namespace vd::pane {

namespace {

struct ModuleState {
    QObject* hook = nullptr;
    int hookCount = 0;
    bool inHook = false;
    bool swapped = false;
    ListenerRegistry<CMouseHook> listeners;
};

ModuleState& state() {
    static ModuleState s;
    return s;
}

// Sets inHook for the guard's scope; the destructor clears it even when a listener throws, so one
// failure does not leave every later message skipped.
class InHookGuard {
public:
    InHookGuard() { state().inHook = true; }
    ~InHookGuard() { state().inHook = false; }
    InHookGuard(const InHookGuard&) = delete;
    InHookGuard& operator=(const InHookGuard&) = delete;
};

bool isThreeButtons(Qt::MouseButton b) {
    return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton;
}

class MouseHookFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        MouseHooks::MessageKind kind;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            kind = MouseHooks::MessageKind::Down;
            break;
        case QEvent::MouseButtonRelease:
            kind = MouseHooks::MessageKind::Up;
            break;
        case QEvent::MouseButtonDblClick:
            kind = MouseHooks::MessageKind::DblClick;
            break;
        case QEvent::MouseMove:
            kind = MouseHooks::MessageKind::Move;
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Nothing is dispatched while MouseProc runs, so input that a listener causes goes on
        // without reaching the listeners again.
        if (!widget || state().inHook)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        // A press, release or double click of any other button, such as a side button, reaches the
        // widget untouched; moves pass whatever buttons are held.
        if (kind != MouseHooks::MessageKind::Move && !isThreeButtons(me->button()))
            return false;
        // Qt can hand one unaccepted mouse event on to parent widgets; delivery_ compares these
        // four values to spot such a repeat, which is passed on without dispatch.
        const detail::InputDelivery::Signature sig{event->type(), me->timestamp(),
                                                   int(me->button()), me->globalPosition()};
        if (delivery_.isPropagation(widget, sig))
            return false;
        delivery_.remember(widget, sig);

        MouseHooks::MouseMessage message;
        message.kind = kind;
        message.button = me->button();
        message.buttons = me->buttons();
        message.modifiers = me->modifiers();
        message.globalPos = me->globalPosition();
        message.hwnd = widget;
        try {
            return MouseHooks::MouseProc(MouseHooks::HC_ACTION, message);
        } catch (...) {
            // A failing listener must not take the event loop down; the input goes on.
            qCWarning(lcPane) << "a mouse listener failed";
            return false;
        }
    }

private:
    detail::InputDelivery delivery_;
};

} // namespace

namespace MouseHooks {

QObject* mhHook() {
    return state().hook;
}
int mlngHookCount() {
    return state().hookCount;
}
bool mblnInHook() {
    return state().inHook;
}
const QList<ListenerEntry>& mcolListeners() {
    return state().listeners.entries();
}
bool ButtonsSwapped() {
    return state().swapped;
}
void SetButtonsSwapped(bool swapped) {
    state().swapped = swapped;
}

void SetMouseHook() {
    ModuleState& s = state();
    detail::requestHook(s.hook, s.hookCount, [] { return new MouseHookFilter; });
}

void RemoveMouseHook() {
    ModuleState& s = state();
    detail::releaseHook(s.hook, s.hookCount);
}

bool MouseProc(int code, const MouseMessage& message) {
    // Checked before the guard exists: a nested guard's destructor would clear the flag while the
    // outer dispatch still runs.
    if (state().inHook)
        return false;
    InHookGuard guard;
    if (code != HC_ACTION)
        return false;
    // One flag for all listeners in turn: a later listener sees, and may clear, what an earlier
    // one set, and the last value decides.
    bool cancel = false;
    switch (message.kind) {
    case MessageKind::DblClick:
        DispatchDblClick(message, cancel);
        break;
    case MessageKind::Down: {
        short button = GetButtonFromMessage(message.button);
        DispatchMouseDown(message, cancel, button);
        break;
    }
    case MessageKind::Up: {
        short button = GetButtonFromMessage(message.button);
        DispatchMouseUp(message, cancel, button);
        break;
    }
    case MessageKind::Move:
        DispatchMouseMove(message, cancel);
        break;
    case MessageKind::Other:
        break;
    }
    return cancel;
}

short GetShiftState(Qt::KeyboardModifiers modifiers) {
    return shiftBits(modifiers);
}

short GetShiftState() {
    return GetShiftState(QGuiApplication::queryKeyboardModifiers());
}

short GetButtonFromMessage(Qt::MouseButton button) {
    // Example: with swapped set, a left press gives 2 and a right press 1; a middle press stays 4.
    const bool swapped = state().swapped;
    if (button == Qt::LeftButton)
        return swapped ? ButtonBit::Right : ButtonBit::Left;
    if (button == Qt::RightButton)
        return swapped ? ButtonBit::Left : ButtonBit::Right;
    return ButtonBit::Middle;
}

short GetMouseButtons(Qt::MouseButtons buttons) {
    const bool swapped = state().swapped;
    // Example: left and middle held give 1 + 4 = 5 either way; left alone gives 2 when swapped.
    short result = 0;
    if (buttons & Qt::LeftButton)
        result += swapped ? 2 : 1;
    if (buttons & Qt::RightButton)
        result += swapped ? 1 : 2;
    if (buttons & Qt::MiddleButton)
        result += 4;
    return result;
}

short GetMouseButtons() {
    return GetMouseButtons(QGuiApplication::mouseButtons());
}

namespace {
float toTwips(qreal pixels) {
    return static_cast<float>(pixels * vd::kTwipsPerPixel);
}
} // namespace

void DispatchMouseDown(const MouseMessage& record, bool& cancel, short& Button) {
    // Shift and position are made anew for each listener, so one that changes its X or Y does not
    // move them for the next; Button is shared, so a change to it carries on.
    state().listeners.dispatch([&](CMouseHook* l) {
        short shift = GetShiftState(record.modifiers);
        float x = toTwips(record.globalPos.x());
        float y = toTwips(record.globalPos.y());
        l->RaiseMouseDown(record.hwnd, Button, shift, x, y, cancel);
    });
}

void DispatchMouseUp(const MouseMessage& record, bool& cancel, short& Button) {
    state().listeners.dispatch([&](CMouseHook* l) {
        short shift = GetShiftState(record.modifiers);
        float x = toTwips(record.globalPos.x());
        float y = toTwips(record.globalPos.y());
        l->RaiseMouseUp(record.hwnd, Button, shift, x, y, cancel);
    });
}

void DispatchMouseMove(const MouseMessage& record, bool& cancel) {
    state().listeners.dispatch([&](CMouseHook* l) {
        // Here the button argument is the sum of the held buttons, not one pressed button.
        short button = GetMouseButtons(record.buttons);
        short shift = GetShiftState(record.modifiers);
        float x = toTwips(record.globalPos.x());
        float y = toTwips(record.globalPos.y());
        l->RaiseMouseMove(record.hwnd, button, shift, x, y, cancel);
    });
}

void DispatchDblClick(const MouseMessage& record, bool& cancel) {
    state().listeners.dispatch([&](CMouseHook* l) { l->RaiseDblClick(record.hwnd, cancel); });
}

// Null for 0, or when the listener registered at that address is gone.
CMouseHook* PtrToListener(quintptr address) {
    return state().listeners.find(address);
}

} // namespace MouseHooks

// Registers before requesting the hook, and the destructor undoes both, so each listener holds one
// request on the shared hook for its lifetime.
CMouseHook::CMouseHook(QObject* parent) : QObject(parent) {
    state().listeners.add(this);
    MouseHooks::SetMouseHook();
}

CMouseHook::~CMouseHook() {
    state().listeners.remove(this);
    MouseHooks::RemoveMouseHook();
}

} // namespace vd::pane
