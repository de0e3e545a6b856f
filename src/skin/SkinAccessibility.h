#pragma once

// What assistive technology sees of the skin's controls: picture buttons are push buttons
// named by their tool tips with a press action, sliders are sliders with their value, range
// and step, the picture push-button is a button (a toggle button when it toggles). Each
// control installs this once, as it is made.

namespace vd::skin {

void installSkinAccessibility();

} // namespace vd::skin
