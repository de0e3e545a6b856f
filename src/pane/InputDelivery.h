#pragma once

// What the keyboard and mouse hooks share: installing their filter, reporting an input once.

#include <QCoreApplication>
#include <QEvent>
#include <QPointF>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace vd::pane::detail {

// The install request of a hook module: the first request installs `makeFilter()` as an
// application-wide event filter (only on the user-interface thread of a running application;
// elsewhere the request is counted but no filter exists); every request is counted.
template <typename MakeFilter>
void requestHook(QObject*& hook, int& hookCount, MakeFilter makeFilter) {
    if (!hook && hookCount == 0) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            hook = makeFilter();
            app->installEventFilter(hook);
        }
    }
    ++hookCount;
}

// The removal request: nothing while no request is counted or no filter exists; the filter
// goes with the last counted request.
inline void releaseHook(QObject*& hook, int& hookCount) {
    if (hookCount == 0 || !hook)
        return;
    if (--hookCount == 0) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(hook);
        delete hook;
        hook = nullptr;
    }
}

// An application-wide event filter sees one mouse event several times: Qt hands it to the
// widget under the mouse and then, while the widget ignores it, to each of that widget's parents
// as fresh copies. The mouse hook reports each input once: at the first widget that receives
// it. This remembers the last reported event so that its passage through the parents is
// recognised and skipped. (The keyboard hook keeps its own record: a key also comes back from
// the browser engine, and as a shortcut override before it is delivered.)
class InputDelivery {
public:
    struct Signature {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        int button = 0;
        QPointF globalPos;
        bool operator==(const Signature&) const = default;
    };

    // True when `receiver` gets an event that was already reported at one of its descendants.
    bool isPropagation(QWidget* receiver, Signature sig) const {
        if (!last_ || !receiver)
            return false;
        return sig == lastSig_ && receiver != last_ && receiver->isAncestorOf(last_);
    }

    void remember(QWidget* receiver, Signature sig) {
        last_ = receiver;
        lastSig_ = sig;
    }

private:
    QPointer<QWidget> last_;
    Signature lastSig_;
};

} // namespace vd::pane::detail
