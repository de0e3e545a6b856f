#pragma once

// Keyboard access to the main window: the Tab order along its controls, and a shortcut for
// every command, on keys that typing in a text field or a page's form does not use; each
// control's accessible description names its keys.

#include "app/MainSkin.h"

#include <functional>

class QWidget;

namespace vd::app {

struct MainControls : MainButtons {
    skin::tavSlider *rate, *volume;
    QWidget *tree, *list, *pane;
};

// `saveSpeech` is the command without a button of its own (its keys are named in the reading
// menu).
void installKeyboardAccess(QWidget* window, const MainControls& c,
                           const std::function<void()>& saveSpeech);

} // namespace vd::app
