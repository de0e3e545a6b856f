#pragma once

// Window utilities of the document pane: finding its windows, adding to its address list.

#include <QString>

class QComboBox;
class QWidget;

namespace vd::pane {

// Window utilities for the document pane. "Windows" are widgets; null means none.
namespace APIWin {

// The class name of the browser's inner document widget: the focus proxy of a
// QWebEngineView, which is the widget that takes the keyboard and the mouse.
inline constexpr const char* kBrowserWindowClass = "QQuickWidget";

// The first descendant of `parent` (depth first, in child order) whose class name is
// kBrowserWindowClass; null when there is none.
QWidget* FindBrowserWindow(QWidget* parent);
// The first descendant of `parent` (depth first) whose class name equals `className` exactly.
QWidget* FindDescendantByClass(QWidget* parent, const QString& className);
// The class name of `w` (at most 254 characters); empty for null.
QString GetWindowClass(QWidget* w);
// The part of `text` before its first NUL character; empty when it holds no NUL.
QString TrimNull(const QString& text);
// The innermost visible widget under the mouse cursor, or null.
QWidget* WindowFromCursor();
// The top-level window that contains `w`; null when `w` is itself a top-level window or null.
QWidget* GetTopAncestor(QWidget* w);
// Adds `text` to the combo box's list unless it is empty or the list already holds it, compared
// without regard to letter case. A position below 0 appends; otherwise the text is inserted
// there (0 = top).
void AddUniqueItem(QComboBox* combo, const QString& text, int position);

} // namespace APIWin
} // namespace vd::pane
