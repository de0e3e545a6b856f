#pragma once

// Keystrokes sent to a widget as the keyboard delivers them, waited on until they took effect.

#include <QObject>
#include <Qt>
#include <functional>

class QWidget;

namespace vd::pane {

// Gives `target` the keyboard focus, sends it one keystroke (press and release of `key` with
// `modifiers`) as the keyboard would deliver it to the focused widget, and waits until `done`
// holds or `timeoutMs` passes, letting events run meanwhile. Returns done().
bool sendKeystrokeAndWait(QWidget* target, int key, Qt::KeyboardModifiers modifiers,
                          const std::function<bool()>& done, int timeoutMs);

// The same, done when `sender` emits `signal` after the keystroke was sent.
template <typename Sender, typename Signal>
bool sendKeystrokeAndWait(QWidget* target, int key, Qt::KeyboardModifiers modifiers,
                          const Sender* sender, Signal signal, int timeoutMs) {
    bool fired = false;
    const QMetaObject::Connection connection =
        QObject::connect(sender, signal, [&fired](auto&&...) { fired = true; });
    const bool result = sendKeystrokeAndWait(
        target, key, modifiers, [&fired] { return fired; }, timeoutMs);
    QObject::disconnect(connection);
    return result;
}

// The widget that has the keyboard focus inside `w`'s window (the application's focus widget
// when that window is active), or `w` itself when none has.
QWidget* focusedWidgetOf(QWidget* w);

} // namespace vd::pane
