#include "pane/Keystroke.h"

#include "common/WaitFor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace vd::pane {

namespace {

QString keyText(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        if (modifiers & Qt::ControlModifier)
            return QString(QChar(key - Qt::Key_A + 1)); // the control character
        const QChar c(key);
        return QString(modifiers & Qt::ShiftModifier ? c : c.toLower());
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("\r");
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key));
    return {};
}

void sendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    // Each keystroke gets a time of its own, as keyboard input has, so that the input
    // listeners tell it apart from the previous one.
    static QElapsedTimer clock;
    static quint64 last = 0;
    if (!clock.isValid())
        clock.start();
    last = std::max<quint64>(last + 1, quint64(clock.elapsed()) + 1);
    QKeyEvent event(type, key, modifiers, keyText(key, modifiers));
    event.setTimestamp(last);
    QApplication::sendEvent(target, &event);
}

} // namespace

QWidget* focusedWidgetOf(QWidget* w) {
    if (!w)
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == w->window())
        return focus;
    if (QWidget* inWindow = w->window()->focusWidget())
        return inWindow;
    return w;
}

bool sendKeystrokeAndWait(QWidget* target, int key, Qt::KeyboardModifiers modifiers,
                          const std::function<bool()>& done, int timeoutMs) {
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    // The keys go where the focus request landed: the end of the target's focus proxies (for
    // the pane, the browser's document). The application's focus widget can still be another
    // one at this moment, for instance while the address box's completion list is open.
    QWidget* focused = target;
    while (focused->focusProxy())
        focused = focused->focusProxy();
    QPointer<QWidget> receiver = focused->isVisible() ? focused : focusedWidgetOf(target);
    sendKey(receiver, QEvent::KeyPress, key, modifiers);
    if (receiver)
        sendKey(receiver, QEvent::KeyRelease, key, modifiers);
    return vd::waitUntil(done, timeoutMs);
}

} // namespace vd::pane
