/*
 * Keeps controls at fixed fractions of a window's size in twips: capture divides each control's
 * geometry by the window's width and height, and apply multiplies those fractions by the current
 * size. Both read one flat list, with six slots for the two sliders (left, top and width each)
 * followed by two slots per button. setSliders and addButton size that list, so they come before
 * capture.
 */
#include "skin/ProportionalLayout.h"

#include "skin/TwipsGeometry.h"

namespace vd::skin {

void ProportionalLayout::setSliders(QWidget* rate, QWidget* volume) {
    rate_ = rate;
    volume_ = volume;
    // Resets every fraction to 0, so a capture taken before this call is lost; the list always
    // holds 6 slots plus 2 per button.
    ratios_ = QList<float>(6 + 2 * buttons_.size(), 0.0f);
}

void ProportionalLayout::addButton(QWidget* button) {
    buttons_ << button;
    // Keeps the fractions already captured and appends two zeros for the new button, so apply
    // stays within the list before the next capture.
    ratios_.resize(6 + 2 * buttons_.size(), 0.0f);
}

void ProportionalLayout::capture(const QWidget* window) {
    const double W = twipsWidth(window), H = twipsHeight(window);
    // A window with no width or height would divide by zero; the previous fractions are kept.
    if (W <= 0 || H <= 0)
        return;
    ratios_ = QList<float>(6 + 2 * buttons_.size(), 0.0f);
    int i = 0;
    // A missing or destroyed slider still takes its three slots, so the buttons' slots always
    // start at index 6.
    for (QWidget* slider : {rate_.data(), volume_.data()}) {
        if (slider) {
            const QRectF g = twipsGeometry(slider);
            // Example: a slider at 960 twips in a window 12000 twips wide gets 0.08.
            ratios_[i] = float(g.left() / W);
            ratios_[i + 1] = float(g.top() / H);
            ratios_[i + 2] = float(g.width() / W);
        }
        i += 3;
    }
    // A destroyed button keeps its two slots at 0 in the freshly built list.
    for (QWidget* button : std::as_const(buttons_)) {
        if (button) {
            const QRectF g = twipsGeometry(button);
            ratios_[i] = float(g.left() / W);
            ratios_[i + 1] = float(g.top() / H);
        }
        i += 2;
    }
}

void ProportionalLayout::apply(const QWidget* window) {
    // Example: a fraction of 0.08 in a window 9000 twips wide puts the left at 720.
    const float CW = float(twipsWidth(window)), CH = float(twipsHeight(window));
    QWidget* sliders[] = {rate_.data(), volume_.data()};
    for (int s = 0; s < 2; ++s)
        if (sliders[s])
            setTwipsLeft(sliders[s], float(CW * ratios_[3 * s]));
    for (int s = 0; s < 2; ++s)
        if (sliders[s])
            setTwipsWidth(sliders[s], float(CW * ratios_[3 * s + 2]));
    for (int s = 0; s < 2; ++s)
        if (sliders[s])
            setTwipsTop(sliders[s], float(CH * ratios_[3 * s + 1]));
    for (int b = 0; b < buttons_.size(); ++b) {
        // QPointer reads null once the button is destroyed, so it is skipped.
        if (QWidget* button = buttons_[b]) {
            setTwipsLeft(button, float(CW * ratios_[6 + 2 * b]));
            setTwipsTop(button, float(CH * ratios_[6 + 2 * b + 1]));
        }
    }
}

} // namespace vd::skin
