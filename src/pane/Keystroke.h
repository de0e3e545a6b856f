#pragma once

#include <QObject>
#include <Qt>
#include <functional>

class QWidget;

namespace vd::pane {

class WebBrowserEx;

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

// What the reading commands copy from the pane.
enum class PaneCopy { WholeDocument, Selection };

// How reading the pane's text ended.
enum class PaneRead {
    Copied,    // the clipboard holds the copied text
    Unchanged, // the copy left the clipboard as it was (nothing selected, a blank page)
    NoAnswer,  // the page does not answer (its scripts run in an endless loop)
    Cancelled, // `cancelled` said so during a wait, or the pane went away
};

// Puts the document's text (WholeDocument: Ctrl+A then Ctrl+C) or its selection (Ctrl+C) on the
// clipboard the way a user would: a focus request on the pane (which lands in the browser), then
// the keystrokes to the focused widget, each waited for. A PDF document in the engine's own viewer
// (one from the web) takes keys only after a click in its page and only some time after it
// loaded, so for such a PDF the pane clicks in the page and repeats select-all and copy, within
// `timeoutMs`, until the clipboard holds text. A document in a viewer of the pane's own is
// copied whole once the viewer has put all of its text into the page (a wait of its own,
// before `timeoutMs` starts).
// The waits let events run; `cancelled` is asked after each of them, so that a stop or an exit
// given meanwhile ends the read.
PaneRead readPaneText(WebBrowserEx& pane, PaneCopy what, const std::function<bool()>& cancelled,
                      int timeoutMs = 8000);

// The same without cancelling; true when the clipboard changed.
bool copyPaneText(WebBrowserEx& pane, PaneCopy what, int timeoutMs = 8000);

} // namespace vd::pane
