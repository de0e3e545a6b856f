#pragma once

// Keeps controls on their spots of a stretched background: the position (and for sliders the
// width) of each control is captured once as a fraction of the window's size, and applied
// again at every size. Buttons keep their own size; a slider's height is never changed.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace vd::skin {

class ProportionalLayout {
public:
    // The two sliders (left, top and width kept) and the buttons (left and top kept), in the
    // order they are placed.
    void setSliders(QWidget* rate, QWidget* volume);
    void addButton(QWidget* button);

    // Records each control's fractions of the window's current size. Until then every
    // fraction is 0.
    void capture(const QWidget* window);
    // Places the controls for the window's current size: both sliders' lefts, their widths,
    // their tops, then each button's left and top.
    void apply(const QWidget* window);

    // The fractions, in the order they were captured: the rate slider's left, top, width,
    // the volume slider's left, top, width, then each button's left and top.
    const QList<float>& ratios() const { return ratios_; }

private:
    QPointer<QWidget> rate_, volume_;
    QList<QPointer<QWidget>> buttons_;
    QList<float> ratios_;
};

} // namespace vd::skin
