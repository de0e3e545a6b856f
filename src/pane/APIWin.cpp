/*
 * Widget lookups for the document pane. findFirst searches a widget's children recursively by
 * class name, built on GetWindowClass. The rest give the widget under the cursor and the enclosing
 * window, and add combo items without duplicates.
 */
#include "pane/APIWin.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QWidget>

namespace vd::pane::APIWin {

namespace {

// Pre-order search: a child is tested before its own children, and the first child's whole subtree
// is searched before the next child.
QWidget* findFirst(QWidget* parent, const QString& className) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        if (GetWindowClass(w) == className)
            return w;
        if (QWidget* found = findFirst(w, className))
            return found;
    }
    return nullptr;
}

} // namespace

QWidget* FindDescendantByClass(QWidget* parent, const QString& className) {
    if (!parent)
        return nullptr;
    return findFirst(parent, className);
}

QWidget* FindBrowserWindow(QWidget* parent) {
    return FindDescendantByClass(parent, QString::fromLatin1(kBrowserWindowClass));
}

QString GetWindowClass(QWidget* w) {
    if (!w)
        return {};
    // The name as a fixed 255-character buffer would hold it: at most 254 characters and a NUL.
    QString buffer = QString::fromLatin1(w->metaObject()->className()).left(254);
    // The NUL appended here is what TrimNull cuts at; without it TrimNull would return an empty
    // string.
    buffer.append(QChar(0));
    return TrimNull(buffer);
}

QString TrimNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    // Example: "ab\0cd" gives "ab", while "abc" gives an empty string, not "abc".
    return nul < 0 ? QString() : text.left(nul);
}

QWidget* WindowFromCursor() {
    return QApplication::widgetAt(QCursor::pos());
}

QWidget* GetTopAncestor(QWidget* w) {
    if (!w || w->isWindow())
        return nullptr;
    return w->window();
}

void AddUniqueItem(QComboBox* combo, const QString& text, int position) {
    if (!combo || text.isEmpty())
        return;
    // MatchFixedString without MatchCaseSensitive compares the whole text ignoring case.
    if (combo->findText(text, Qt::MatchFixedString) >= 0)
        return;
    if (position < 0)
        combo->addItem(text);
    else
        combo->insertItem(position, text);
}

} // namespace vd::pane::APIWin
