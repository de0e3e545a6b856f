#pragma once

// The reading menu: a right click in the document opens a small menu of reading commands
// (read the selection, read from here, save the speech) and, on a link, the link's. Shift and
// the right button give the engine's own menu. It is given the pane and what its commands do;
// the window decides whether they may run.

#include <QObject>
#include <QPointF>
#include <functional>

class QWidget;

namespace vd::pane {
class WebBrowserEx;
}

namespace vd::app {

class ReadingMenu : public QObject {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> readSelection;
        std::function<void()> saveSpeech;
        // True while commands may not run (a read under way, the program ending).
        std::function<bool()> blocked;
        // True once the program ends: no menu at all.
        std::function<bool()> closed;
    };

    ReadingMenu(pane::WebBrowserEx* pane, QWidget* window, Commands commands);

private:
    void show(bool isMouseOnLink, const QString& selected, bool& cancel);
    // Reads from the word at a point of the pane (pixels) to the end of the document.
    void readFromHere(const QPoint& inPane);

    pane::WebBrowserEx* pane_;
    QWidget* window_;
    Commands commands_;
    QPointF lastPress_; // pixels from the pane's corner
};

} // namespace vd::app
