#pragma once

// What assistive technology sees of the skin's controls: picture buttons are push buttons
// named by their tool tips with a press action, sliders are sliders with their value, range
// and step, the picture push-button is a button (a toggle button when it toggles).

namespace vd::skin {

// Makes the skin's controls known to assistive technology as above. Called once at start-up,
// right after the QApplication is made (a second call changes nothing).
void installSkinAccessibility();

} // namespace vd::skin
