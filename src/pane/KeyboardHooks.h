#pragma once

// The program's keyboard hook and its listeners (CKeyboardHook).

#include "pane/ListenerRegistry.h"

#include <QList>
#include <QObject>
#include <Qt>

namespace vd::pane {

class CKeyboardHook;

// The program's keyboard hook: one application-wide event filter on the user-interface thread
// that sees every key press and release of the program's widgets before the widget does, and
// hands it to the live `CKeyboardHook` listeners, which may swallow it. The filter is
// installed with the first listener and removed with the last.
namespace KeyboardHooks {

constexpr int HC_ACTION = 0;

// One keystroke as the hook procedure receives it.
struct KeyStroke {
    int virtualKey = 0;              // the key's virtual-key code
    bool keyUp = false;              // true when the key is released
    Qt::KeyboardModifiers modifiers; // the modifier keys held, as the key's event reports them
};

using ListenerEntry = ListenerRegistry<CKeyboardHook>::Entry;

// The installed filter object, or null when no hook is installed.
QObject* mhHook();
// Install requests not yet matched by a removal.
int mlngHookCount();
// True while the hook procedure dispatches (re-entrancy guard).
bool mblnInHook();
// One entry per live listener, in the order the listeners were created.
const QList<ListenerEntry>& mcolListeners();

// Installs the filter when none exists and no request is counted; counts the request.
void SetKeyboardHook();
// Releases one request; removes the filter when the count comes back to 0.
void RemoveKeyboardHook();
// The hook procedure. Returns true when a listener swallowed the keystroke (set a non-zero
// KeyCode to 0); a key without a code of its own is never swallowed.
// Input that arrives while a dispatch runs is passed on without being dispatched. A listener's
// exception propagates to the caller after the re-entrancy guard has been reset.
bool KeyboardProc(int code, const KeyStroke& stroke);
// 1 Shift + 2 Ctrl + 4 Alt, from the keyboard's current state.
short GetShiftState();
// The same mask from an event's modifiers.
short GetShiftState(Qt::KeyboardModifiers modifiers);
void DispatchKeyDown(short& KeyCode, short& Shift);
void DispatchKeyUp(short& KeyCode, short& Shift);
// The live listener registered at `address`, or null (0, or no live listener there).
CKeyboardHook* PtrToListener(quintptr address);

} // namespace KeyboardHooks

// A keyboard listener. Creating one registers it and requests the hook; destroying it
// unregisters it and releases the request. Connect directly to its events: KeyCode and Shift
// are shared by reference with the hook, so setting KeyCode to 0 swallows the key.
class CKeyboardHook : public QObject {
    Q_OBJECT
public:
    explicit CKeyboardHook(QObject* parent = nullptr);
    ~CKeyboardHook() override;

    // Raise operations called by the hook's dispatch.
    void RaiseKeyDown(short& KeyCode, short& Shift) { emit KeyDown(KeyCode, Shift); }
    void RaiseKeyUp(short& KeyCode, short& Shift) { emit KeyUp(KeyCode, Shift); }

signals:
    void KeyDown(short& KeyCode, short& Shift);
    void KeyUp(short& KeyCode, short& Shift);
};

} // namespace vd::pane
