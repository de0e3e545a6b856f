#include "pane/KeyboardHooks.h"

#include "common/InputBits.h"
#include "pane/InputDelivery.h"
#include "pane/KeyCodes.h"
#include "pane/PaneLog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <deque>

namespace vd::pane {

namespace {

struct ModuleState {
    QObject* hook = nullptr;
    int hookCount = 0;
    bool inHook = false;
    ListenerRegistry<CKeyboardHook> listeners;
};

ModuleState& state() {
    static ModuleState s;
    return s;
}

// Sets the re-entrancy flag for one dispatch and clears it however the dispatch ends.
class InHookGuard {
public:
    InHookGuard() { state().inHook = true; }
    ~InHookGuard() { state().inHook = false; }
    InHookGuard(const InHookGuard&) = delete;
    InHookGuard& operator=(const InHookGuard&) = delete;
};

// The keys reported lately, so that one keystroke is reported once however often it comes by:
// Qt offers a press first to the focus widget as a shortcut override (before the window's
// shortcuts) and then delivers it, to the widget and each parent while they ignore it; the
// browser engine hands a key the page did not use back to the view's parent as a new event of
// the same time.
class RecentKeys {
public:
    struct Key {
        QEvent::Type type = QEvent::None; // KeyPress or KeyRelease
        quint64 timestamp = 0;
        int key = 0;
        const QEvent* event = nullptr;
        QPointer<QWidget> receiver;
        bool swallowed = false;
        bool overrideAwaitingPress = false; // reported as an override; its press still to come
    };

    // The report of the same keystroke at `receiver` or below it, if there is one. An event
    // that carries no time (made by a program) is matched only with the last one reported: the
    // override of the same press at the same widget, once, or the same object on its way to
    // the parents.
    const Key* find(QWidget* receiver, QEvent::Type type, const QKeyEvent* e) {
        for (Key& k : keys_) {
            if (k.type != type || k.key != e->key() || k.timestamp != e->timestamp() || !k.receiver)
                continue;
            if (e->timestamp() != 0)
                return receiver == k.receiver || receiver->isAncestorOf(k.receiver) ? &k : nullptr;
            if (&k != &keys_.front())
                return nullptr;
            if (k.overrideAwaitingPress && e->type() == QEvent::KeyPress &&
                receiver == k.receiver) {
                k.overrideAwaitingPress = false;
                k.event = e;
                return &k;
            }
            return k.event == e && receiver != k.receiver && receiver->isAncestorOf(k.receiver)
                       ? &k
                       : nullptr;
        }
        return nullptr;
    }

    void add(Key key) {
        keys_.push_front(std::move(key));
        if (keys_.size() > kKept)
            keys_.pop_back();
    }

private:
    static constexpr std::size_t kKept = 16;
    std::deque<Key> keys_;
};

// The event filter that stands in for the platform hook.
class KeyboardHookFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        // Only widgets: the same key also passes through windows and the browser's
        // internal scene objects, which would report it more than once.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        // Input that arrives while a dispatch runs is only passed on.
        if (state().inHook)
            return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // A press is reported when it is first offered as a shortcut override, so that the
        // listeners see it before any shortcut of the window, and may swallow it.
        const QEvent::Type as = type == QEvent::ShortcutOverride ? QEvent::KeyPress : type;
        if (const RecentKeys::Key* reported = recent_.find(widget, as, keyEvent)) {
            if (type == QEvent::ShortcutOverride && reported->swallowed)
                event->accept();
            return reported->swallowed;
        }

        KeyboardHooks::KeyStroke stroke;
        stroke.virtualKey = virtualKeyFromQtKey(keyEvent->key(), keyEvent->modifiers());
        stroke.keyUp = as == QEvent::KeyRelease;
        stroke.modifiers = keyEvent->modifiers();
        // A modifier key's own event reports the state before the key changed; the hook
        // reports the state with the key already down (or already up).
        const Qt::KeyboardModifier own = keyEvent->key() == Qt::Key_Shift     ? Qt::ShiftModifier
                                         : keyEvent->key() == Qt::Key_Control ? Qt::ControlModifier
                                         : keyEvent->key() == Qt::Key_Alt     ? Qt::AltModifier
                                                                              : Qt::NoModifier;
        if (own != Qt::NoModifier)
            stroke.modifiers.setFlag(own, !stroke.keyUp);
        bool swallowed = false;
        try {
            swallowed = KeyboardHooks::KeyboardProc(KeyboardHooks::HC_ACTION, stroke);
        } catch (...) {
            // A failing listener must not take the event loop down; the key goes on.
            qCWarning(lcPane) << "a keyboard listener failed";
            swallowed = false;
        }
        recent_.add({as, keyEvent->timestamp(), keyEvent->key(), event, widget, swallowed,
                     type == QEvent::ShortcutOverride});
        // A swallowed press runs no shortcut (the override is taken) and reaches no widget.
        if (type == QEvent::ShortcutOverride && swallowed)
            event->accept();
        return swallowed;
    }

private:
    RecentKeys recent_;
};

} // namespace

namespace KeyboardHooks {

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

void SetKeyboardHook() {
    ModuleState& s = state();
    detail::requestHook(s.hook, s.hookCount, [] { return new KeyboardHookFilter; });
}

void RemoveKeyboardHook() {
    ModuleState& s = state();
    detail::releaseHook(s.hook, s.hookCount);
}

bool KeyboardProc(int code, const KeyStroke& stroke) {
    if (state().inHook)
        return false;
    InHookGuard guard;
    if (code != HC_ACTION)
        return false;
    const short reported = static_cast<short>(stroke.virtualKey);
    short keyCode = reported;
    short shift = GetShiftState(stroke.modifiers);
    if (!stroke.keyUp)
        DispatchKeyDown(keyCode, shift);
    else
        DispatchKeyUp(keyCode, shift);
    // Swallowed only when a listener set a key's code to 0: keys without a code of their own
    // (accented letters, other scripts, dead keys) start at 0 and always pass on.
    return reported != 0 && keyCode == 0;
}

short GetShiftState(Qt::KeyboardModifiers modifiers) {
    return shiftBits(modifiers);
}

short GetShiftState() {
    return GetShiftState(QGuiApplication::queryKeyboardModifiers());
}

void DispatchKeyDown(short& KeyCode, short& Shift) {
    state().listeners.dispatch([&](CKeyboardHook* l) { l->RaiseKeyDown(KeyCode, Shift); });
}

void DispatchKeyUp(short& KeyCode, short& Shift) {
    state().listeners.dispatch([&](CKeyboardHook* l) { l->RaiseKeyUp(KeyCode, Shift); });
}

CKeyboardHook* PtrToListener(quintptr address) {
    return state().listeners.find(address);
}

} // namespace KeyboardHooks

CKeyboardHook::CKeyboardHook(QObject* parent) : QObject(parent) {
    state().listeners.add(this);
    KeyboardHooks::SetKeyboardHook();
}

CKeyboardHook::~CKeyboardHook() {
    state().listeners.remove(this);
    KeyboardHooks::RemoveKeyboardHook();
}

} // namespace vd::pane
