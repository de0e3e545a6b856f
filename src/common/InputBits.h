#pragma once

// Mouse buttons and modifier keys as the skin controls' and the pane's input events carry them:
// bit sets with 1 for the left button, 2 the right, 4 the middle; 1 for Shift, 2 Ctrl, 4 Alt.

#include <Qt>

namespace vd {

namespace ButtonBit {
constexpr short Left = 1;
constexpr short Right = 2;
constexpr short Middle = 4;
} // namespace ButtonBit

namespace ShiftBit {
constexpr short Shift = 1;
constexpr short Ctrl = 2;
constexpr short Alt = 4;
} // namespace ShiftBit

inline short mouseButtonBits(Qt::MouseButtons buttons) {
    short bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= ButtonBit::Left;
    if (buttons & Qt::RightButton)
        bits |= ButtonBit::Right;
    if (buttons & Qt::MiddleButton)
        bits |= ButtonBit::Middle;
    return bits;
}

inline short shiftBits(Qt::KeyboardModifiers modifiers) {
    short bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= ShiftBit::Shift;
    if (modifiers & Qt::ControlModifier)
        bits |= ShiftBit::Ctrl;
    if (modifiers & Qt::AltModifier)
        bits |= ShiftBit::Alt;
    return bits;
}

} // namespace vd
