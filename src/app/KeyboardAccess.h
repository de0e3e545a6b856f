#pragma once

// Keyboard access to the main window: the Tab order along its controls, and a shortcut for
// every command, on keys that typing in a text field or a page's form does not use; each
// control's accessible description names its keys.

#include "app/MainSkin.h"

#include <QList>
#include <QPointer>
#include <functional>

class QWidget;

namespace vd::pane {
class WebBrowserEx;
}

namespace vd::app {

// The window's Tab order, a ring of stops kept by the window itself. The engine makes the page's
// own window when the first page shows, after the order was set, and Tab out of the page then
// leaves for wherever that window stands in the toolkit's chain; a ring the window walks does
// not depend on when a control was made.
class TabRing {
public:
    TabRing() = default;
    explicit TabRing(const QList<QWidget*>& stops);
    // Moves the focus to the next (or the previous) stop that can take it. False when the focus
    // is on no stop: the toolkit's own order then applies.
    bool move(bool next) const;

private:
    QList<QPointer<QWidget>> stops_;
};

struct MainControls : MainButtons {
    skin::tavSlider *rate, *volume;
    QWidget *tree, *list;
    pane::WebBrowserEx* pane;
};

// `saveSpeech` and `readArticle` are the commands without a button of their own (their keys are
// named in the reading menu). Returns the Tab order, which the window follows when the focus
// moves on.
TabRing installKeyboardAccess(QWidget* window, const MainControls& c,
                              const std::function<void()>& saveSpeech,
                              const std::function<void()>& readArticle);

} // namespace vd::app
