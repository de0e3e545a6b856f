#pragma once

// Mouse buttons and modifier keys as the skin controls' events carry them (see
// common/InputBits.h, which the pane's input events share).

#include "common/InputBits.h"

namespace vd::skin {

using vd::mouseButtonBits;
using vd::shiftBits;

} // namespace vd::skin
