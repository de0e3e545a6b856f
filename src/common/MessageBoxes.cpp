/*
 * Routes the program's three kinds of message box through one shared handler slot. When a handler
 * is set, each call passes it a request and shows nothing. When the slot is empty, the matching
 * QMessageBox opens modally on `parent`.
 */
#include "common/MessageBoxes.h"

#include <QMessageBox>

namespace vd {

namespace {
// A function-local static, so the slot exists from first use and all four functions below share
// the same handler.
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}
} // namespace

void showMessage(const QString& title, const QString& text, QWidget* parent) {
    if (handler()) {
        handler()({title, text, MessageBoxRequest::Kind::Information});
        return;
    }
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void showWarning(const QString& title, const QString& text, QWidget* parent) {
    if (handler()) {
        handler()({title, text, MessageBoxRequest::Kind::Warning});
        return;
    }
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

bool askYesNo(const QString& title, const QString& text, QWidget* parent) {
    if (handler())
        return handler()({title, text, MessageBoxRequest::Kind::Question});
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void setMessageBoxHandler(MessageBoxHandler h) {
    handler() = std::move(h);
}

} // namespace vd
