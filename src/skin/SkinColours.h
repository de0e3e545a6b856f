#pragma once

// Colours as the skin's controls store them: 0x00BBGGRR, or a system colour by its index
// with the top bit set (0x8000000F the button face, 0x80000012 the button text, ...).

#include <QColor>
#include <QPalette>

namespace vd::skin {

QColor storedColour(quint32 colour, const QPalette& palette);

} // namespace vd::skin
