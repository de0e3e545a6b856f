#include "common/MessageBoxes.h"

#include <QMessageBox>

namespace vd {

namespace {
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}
} // namespace

void showMessage(const QString& title, const QString& text, QWidget* parent) {
    if (handler()) {
        handler()({title, text});
        return;
    }
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void setMessageBoxHandler(MessageBoxHandler h) {
    handler() = std::move(h);
}

} // namespace vd
