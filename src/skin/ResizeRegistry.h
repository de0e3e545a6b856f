#pragma once

// The anchored resize registry: controls of one window, each with a target rectangle in
// whole percentages of the window's size, laid out again on request. A percentage of 0 or
// less leaves that side of the control as it is. Any widget can be registered.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vd::skin {

class ResizeRegistry {
public:
    // Binds the registry to the window whose size drives the layout.
    void setrequiedform(QWidget* mvarfrom) { form_ = mvarfrom; }
    // Appends an entry (a control registered twice has two entries, applied in order).
    void Register(QWidget* obj, qint16 X, qint16 Y, qint16 xcent, qint16 ycent);
    // Places every entry for the window's current size; nothing moves while the window is
    // under 2000 twips either way (a minimised window).
    void resize();

    struct Entry {
        QPointer<QWidget> control;
        qint16 X, Y, xcent, ycent;
    };
    const QList<Entry>& entries() const { return entries_; }

private:
    QPointer<QWidget> form_;
    QList<Entry> entries_;
};

} // namespace vd::skin
