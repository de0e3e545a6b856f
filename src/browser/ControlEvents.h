#pragma once

// The events through which the two browser controls report to whoever has subclassed them:
// their notifications (expansion, selection, right-click, deletion), and image-list changes.

#include <QEvent>
#include <QPoint>
#include <QtGlobal>

class QTreeWidgetItem;

namespace vd::browser::shell {
class ImageList;
}

namespace vd::browser {

// A control's notification, sent to the control itself. Whoever handles it may set `result`
// and take it; a notification nobody takes reaches the control's own handling.
class ControlNotifyEvent : public QEvent {
public:
    enum class Code {
        ItemExpanding, // `item` is about to show its children
        SelChanged,    // `item` is the new selection (`oldItem` the previous one)
        RClick,        // right-click (or the menu key) at `point`, in screen coordinates
        DeleteItem,    // `oldItem` is about to be deleted
        DblClick,      // double-click at `point`, in screen coordinates
        Return,        // Enter pressed
    };
    explicit ControlNotifyEvent(Code code) : QEvent(eventType()), code(code) {}
    static QEvent::Type eventType();

    Code code;
    QTreeWidgetItem* item = nullptr;
    QTreeWidgetItem* oldItem = nullptr;
    QPoint point;
    qintptr result = 0;
};

// Attaches an image list to a control (null detaches it).
class SetImageListEvent : public QEvent {
public:
    enum class Target { Tree, List };
    SetImageListEvent(Target target, const shell::ImageList* list)
        : QEvent(eventType()), target(target), list(list) {}
    static QEvent::Type eventType();

    Target target;
    const shell::ImageList* list;
};

} // namespace vd::browser
