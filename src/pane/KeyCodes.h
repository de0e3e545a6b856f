#pragma once

// Virtual-key codes: the key numbers the pane's keyboard listeners report, from Qt's keys.

#include <Qt>

namespace vd::pane {

// Virtual-key codes as the pane's listeners report them (the usual desktop key numbering).
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
              Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36,
              Left = 37, Up = 38, Right = 39, Down = 40, Print = 44, Insert = 45, Delete = 46,
              LWin = 91, Apps = 93, Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109,
              Decimal = 110, Divide = 111, F1 = 112, NumLock = 144, Scroll = 145;
} // namespace vk

// The virtual-key code of a Qt key: letters A-Z are 65-90, digits 48-57, Enter 13, and so on.
// Keys typed with the keypad modifier map to the numeric-keypad codes. Shifted punctuation
// maps to the key that carries it on a US keyboard. Unknown keys give 0.
int virtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace vd::pane
