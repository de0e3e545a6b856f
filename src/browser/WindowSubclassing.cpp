/*
 * Implements subclassing as an event filter. AttachWndProc installs a SubclassFilter, which runs
 * the given procedure on each of the window's events first. It also records the filter's address
 * in the window's OldWndProc property; that property marks the window as subclassed and lets
 * DetachWndProc find the filter again. A process-wide registry, keyed by the window's address in
 * decimal, lists the subclassed windows. A heap name buffer lives from the first registration
 * until the registry becomes empty.
 */
#include "browser/WindowSubclassing.h"

#include "browser/shell/ContextMenu.h"
#include "common/MessageBoxes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QThread>
#include <QVariant>

namespace vd::browser {

namespace {
const char* const kOldWndProc = "OldWndProc";
const char* const kObjectPtr = "ObjectPtr";

QHash<QString, quintptr>*& hookedWindows() {
    // The table is created on the first registration and afterwards only emptied, never deleted; a
    // null pointer means nothing was ever registered.
    static QHash<QString, quintptr>* windows = nullptr;
    return windows;
}

// The property name the procedures look up, made once per registry lifetime.
QByteArray*& oldWndProcName() {
    static QByteArray* name = nullptr;
    return name;
}

QString handleKey(QObject* window) {
    return QString::number(quintptr(window));
}

void addHooked(QObject* window) {
    if (!hookedWindows())
        hookedWindows() = new QHash<QString, quintptr>;
    hookedWindows()->insert(handleKey(window), quintptr(window));
    if (!oldWndProcName())
        oldWndProcName() = new QByteArray(kOldWndProc);
}

void removeHooked(QObject* window) {
    if (!hookedWindows())
        return;
    hookedWindows()->remove(handleKey(window));
    // The name buffer is freed when the last window leaves and is made again by the next
    // addHooked.
    if (hookedWindows()->isEmpty()) {
        delete oldWndProcName();
        oldWndProcName() = nullptr;
    }
}

quintptr propertyValue(QObject* window, const char* name) {
    return window->property(name).value<quintptr>();
}

// Stands in for the window's procedure: sees every event of the window before the window
// itself does.
class SubclassFilter : public QObject {
public:
    SubclassFilter(QObject* window, WndProc proc) : window_(window), proc_(std::move(proc)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        // depth_ counts the procedure calls in progress, so a release() made from inside proc_ can
        // put off deletion until this frame has returned.
        ++depth_;
        const std::optional<qintptr> result = proc_(watched, event);
        --depth_;
        if (!result)
            return false; // passed on to the window's own handling
        // Copying the result into the notification is what lets ShellItemView::notify return it to
        // the sender; other events are only filtered.
        if (event->type() == ControlNotifyEvent::eventType())
            static_cast<ControlNotifyEvent*>(event)->result = *result;
        return true;
    }
    // Let go of the window; deleted at once unless it is inside its own procedure.
    void release() {
        window_->removeEventFilter(this);
        // deleteLater deletes the filter once control is back in the event loop, after eventFilter
        // has decremented depth_ and returned.
        if (depth_ > 0)
            deleteLater();
        else
            delete this;
    }

private:
    QObject* window_;
    WndProc proc_;
    int depth_ = 0;
};

void showAttachError(QObject* window, int number, const QString& description) {
    const QString crlf = QStringLiteral("\r\n");
    // The text shows the window's address in upper-case hex after "&H", then a blank line, then
    // the number and the description; an address of 0x1a2b shows as &H1A2B.
    showWarning(QGuiApplication::applicationDisplayName(),
                QStringLiteral("Error subclassing window &H") +
                    QString::number(quintptr(window), 16).toUpper() + crlf + crlf +
                    QStringLiteral("Err# ") + QString::number(number) + QStringLiteral(": ") +
                    description);
}

WndProc controlProc(SetImageListEvent::Target swallowed, NotifyHandler onNotify) {
    return [swallowed, onNotify = std::move(onNotify)](QObject* window,
                                                       QEvent* event) -> std::optional<qintptr> {
        const QEvent::Type type = event->type();
        if (type == SetImageListEvent::eventType()) {
            // Taking the event with 0 keeps it from this control's own event(); an event for any
            // other target goes on to the control.
            if (static_cast<SetImageListEvent*>(event)->target == swallowed)
                return 0;
            return std::nullopt;
        }
        if (type == ControlNotifyEvent::eventType()) {
            const qintptr r =
                onNotify ? onNotify(window, *static_cast<ControlNotifyEvent*>(event)) : 0;
            if (r != 0)
                return r;
            return std::nullopt;
        }
        if (type == shell::MenuMessageEvent::eventType()) {
            // Nothing is returned after the open menu handles the message, so the window gets the
            // event too.
            if (shell::ItemContextMenu* menu = shell::ActiveContextMenu2())
                menu->HandleMenuMsg(*static_cast<shell::MenuMessageEvent*>(event));
            return std::nullopt;
        }
        return std::nullopt;
    };
}
} // namespace

bool AttachWndProc(QObject* window, WndProc proc, QObject* notify) {
    if (!window) {
        showAttachError(window, 0, QStringLiteral("There is no window"));
        return false;
    }
    // The check uses the literal name, the same text the buffer holds, so it works even before the
    // buffer exists.
    if (propertyValue(window, kOldWndProc) != 0)
        return true;
    addHooked(window);
    // An object of another thread cannot be watched from here: the call is refused.
    SubclassFilter* filter = nullptr;
    if (window->thread() == QThread::currentThread() && proc) {
        filter = new SubclassFilter(window, std::move(proc));
        window->installEventFilter(filter);
        // A window that goes away while subclassed leaves the registry on its own.
        QObject::connect(window, &QObject::destroyed, filter, [window] { DetachWndProc(window); });
    }
    bool success = false;
    if (filter) {
        window->setProperty(*oldWndProcName(), QVariant::fromValue(quintptr(filter)));
        // Reading the property back confirms it was stored; DetachWndProc later reinterprets this
        // address as the filter.
        success = propertyValue(window, *oldWndProcName()) == quintptr(filter);
        if (notify) {
            window->setProperty(kObjectPtr, QVariant::fromValue(quintptr(notify)));
            success = success && propertyValue(window, kObjectPtr) == quintptr(notify);
        }
    }
    if (success)
        return true;
    if (filter) {
        window->setProperty(kOldWndProc, QVariant());
        // Deletes the filter, which also takes it off the window and drops the destroyed
        // connection.
        filter->release();
    }
    showAttachError(window, 0, QString());
    return false;
}

bool DetachWndProc(QObject* window) {
    if (!window)
        return false;
    const quintptr previous = propertyValue(window, kOldWndProc);
    if (previous == 0)
        return false;
    reinterpret_cast<SubclassFilter*>(previous)->release();
    window->setProperty(kOldWndProc, QVariant());
    window->setProperty(kObjectPtr, QVariant());
    removeHooked(window);
    return true;
}

const QHash<QString, quintptr>& HookedWindows() {
    static const QHash<QString, quintptr> none;
    // Before any registration an empty table is returned, so callers never get null.
    return hookedWindows() ? *hookedWindows() : none;
}

bool OldWndProcNameExists() {
    return oldWndProcName() != nullptr;
}

WndProc TreeWndProc(NotifyHandler onNotify) {
    return controlProc(SetImageListEvent::Target::Tree, std::move(onNotify));
}

WndProc ListWndProc(NotifyHandler onNotify) {
    return controlProc(SetImageListEvent::Target::List, std::move(onNotify));
}

} // namespace vd::browser
