#pragma once

// The reading menu: a right click in the document opens a small menu of reading commands
// (read the selection, read from here, read the article, save the speech) and, on a link, the
// link's; the Menu key or Shift+F10 in the document opens it at the caret or the selection. Shift
// and the right button give the engine's own menu. It is given the pane and what its commands do;
// the window decides whether they may run.

#include <QMenu>
#include <QObject>
#include <QPointF>
#include <QPointer>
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
        std::function<void()> readArticle;
        std::function<void()> saveSpeech;
        // True while commands may not run (a read under way, the program ending).
        std::function<bool()> blocked;
        // True once the program ends: no menu at all.
        std::function<bool()> closed;
    };

    ReadingMenu(pane::WebBrowserEx* pane, QWidget* window, Commands commands);

private:
    // `onLink`: the link's commands too (a right click on a link).
    void show(bool onLink, const QString& selected, const QPoint& inPane);
    // The engine asks for a menu: from the keyboard, or Shift and the right button.
    void engineAsked(const QPoint& inView);
    // Reads from the word at a point of the pane (pixels) to the end of the document.
    void readFromHere(const QPoint& inPane);

    pane::WebBrowserEx* pane_;
    QWidget* window_;
    Commands commands_;
    QPointF lastPress_; // pixels from the pane's corner
    QPointer<QMenu> open_;
    bool engineMenu_ = false; // a right press with Shift went to the engine
};

} // namespace vd::app
