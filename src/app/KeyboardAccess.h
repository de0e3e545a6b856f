#pragma once

// Keyboard access to the main window: the Tab order along its controls, and a shortcut for
// every command, on keys that typing in a text field or a page's form does not use; each
// control's accessible description names its keys.

#include <functional>

class QWidget;

namespace vd::skin {
class PictureButton;
class tavSlider;
} // namespace vd::skin

namespace vd::app {

struct MainControls {
    skin::PictureButton *monitor, *open, *options, *playSelection, *playWhole, *reset, *help, *exit,
        *minimise, *man, *play, *pause, *stop, *woman;
    skin::tavSlider *rate, *volume;
    QWidget *tree, *list, *pane;
};

// `saveSpeech` is the command without a button of its own (its keys are named in the reading
// menu).
void installKeyboardAccess(QWidget* window, const MainControls& c,
                           const std::function<void()>& saveSpeech);

} // namespace vd::app
