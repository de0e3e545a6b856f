#pragma once

// Waiting on the event loop for a condition, with a bound.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace vd {

// Runs a nested event loop until `done` returns true or `timeoutMs` passes; returns `done()`.
// The loop wakes on every event, so it ends as soon as the signal that made `done` true
// has been handled; the short timer only bounds the wait when nothing else arrives.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QEventLoop loop;
        QTimer::singleShot(std::min<qint64>(10, std::max<qint64>(1, deadline.remainingTime())),
                           &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace vd
