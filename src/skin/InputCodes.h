#pragma once

// Mouse buttons and modifier keys as the skin controls' events carry them: bit sets with 1 for
// the left button, 2 the right, 4 the middle; 1 for Shift, 2 Ctrl, 4 Alt.

#include <Qt>

namespace vd::skin {

inline short mouseButtonBits(Qt::MouseButtons buttons) {
    short bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= 1;
    if (buttons & Qt::RightButton)
        bits |= 2;
    if (buttons & Qt::MiddleButton)
        bits |= 4;
    return bits;
}

inline short shiftBits(Qt::KeyboardModifiers modifiers) {
    short bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= 1;
    if (modifiers & Qt::ControlModifier)
        bits |= 2;
    if (modifiers & Qt::AltModifier)
        bits |= 4;
    return bits;
}

} // namespace vd::skin
