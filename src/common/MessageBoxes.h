#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vd {

// Every message box of the program goes through here, so a test can record the boxes
// instead of blocking on them.
struct MessageBoxRequest {
    QString title;
    QString text;
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;

// Shows a modal box with the OK button only.
void showMessage(const QString& title, const QString& text, QWidget* parent = nullptr);

// Replaces the handler (tests); an empty handler restores the real message box.
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace vd
