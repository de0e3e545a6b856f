/*
 * Each event class registers its own event type on first call; every later call returns that same
 * value.
 */
#include "browser/ControlEvents.h"

namespace vd::browser {

QEvent::Type ControlNotifyEvent::eventType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type SetImageListEvent::eventType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace vd::browser
