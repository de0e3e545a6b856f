#pragma once

// The subclassing registry: replaces the event handling of exactly the two browser controls
// with the browser's own, so that their notifications reach the tree and the list, the image
// lists attached to them stay attached, and an open item menu gets its messages.

#include "browser/ControlEvents.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace vd::browser {

// A replacement procedure: returns a result to take the event, nothing to pass it on to the
// control's own handling.
using WndProc = std::function<std::optional<qintptr>(QObject* window, QEvent* event)>;
using NotifyHandler = std::function<qintptr(QObject* window, ControlNotifyEvent& notify)>;

// Subclasses `window` with `proc`. True when the window is (or already was) subclassed; an
// already subclassed window keeps its first procedure. On failure shows the "Error
// subclassing window" box and returns false. `notify` is kept as the window's "ObjectPtr".
bool AttachWndProc(QObject* window, WndProc proc, QObject* notify = nullptr);
// Puts the window's own handling back. False when the window is not subclassed.
bool DetachWndProc(QObject* window);

// The subclassed windows, by their handle in decimal.
const QHash<QString, quintptr>& HookedWindows();
// Whether the registry's name buffer exists (from the first registration to the last removal).
bool OldWndProcNameExists();

// The tree's and the list's procedures: each swallows its own kind of image-list change,
// routes notifications to `onNotify` (a non-zero result takes the notification), hands menu
// messages to the open item menu, and passes everything else on.
WndProc TreeWndProc(NotifyHandler onNotify);
WndProc ListWndProc(NotifyHandler onNotify);

} // namespace vd::browser
