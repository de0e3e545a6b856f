#pragma once

// The program's message boxes, and the hook that lets tests record them.

#include <QString>
#include <functional>

class QWidget;

namespace vd {

// Every message box of the program goes through here, so a test can record the boxes
// instead of blocking on them.
struct MessageBoxRequest {
    enum class Kind { Information, Warning, Question };
    QString title;
    QString text;
    Kind kind = Kind::Information;
};

// Returns the answer to a question (true for Yes); ignored for the other kinds.
using MessageBoxHandler = std::function<bool(const MessageBoxRequest&)>;

// Shows a modal box with the OK button only.
void showMessage(const QString& title, const QString& text, QWidget* parent = nullptr);

// The same with the exclamation (warning) icon.
void showWarning(const QString& title, const QString& text, QWidget* parent = nullptr);

// Asks a Yes/No question; No is the default button. Returns true for Yes.
bool askYesNo(const QString& title, const QString& text, QWidget* parent = nullptr);

// Replaces the handler (tests); an empty handler restores the real message box.
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace vd
