#include "app/ReadingMenu.h"

#include "common/Twips.h"
#include "pane/WebBrowserEx.h"

#include <QGuiApplication>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <utility>

namespace vd::app {

ReadingMenu::ReadingMenu(pane::WebBrowserEx* pane, QWidget* window, Commands commands)
    : QObject(window), pane_(pane), window_(window), commands_(std::move(commands)) {
    // The pane's status text is the link under the mouse, as the engine reports it.
    connect(pane_->Document(), &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { pane_->setStatusText(url); });
    connect(pane_, &pane::WebBrowserEx::UserControlMouseDown, this,
            [this](QWidget*, QWidget*, short&, short&, float& x, float& y, bool&) {
                lastPress_ = QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel);
            });
    connect(pane_, &pane::WebBrowserEx::WebBrowserMouseDownContextMenu, this,
            [this](bool isMouseOnLink, const QString&, const QString& selected, bool& cancel) {
                // Shift and the right button give the engine's own menu (for forms, images,
                // and the like).
                engineMenu_ = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
                if (commands_.closed() || engineMenu_)
                    return;
                cancel = true;
                show(isMouseOnLink, selected, lastPress_.toPoint());
            });
    // Every other menu the engine would show goes through here.
    QWebEngineView* view = pane_->Webbrowser();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &ReadingMenu::engineAsked);
}

void ReadingMenu::engineAsked(const QPoint& inView) {
    // A right click opens one menu only.
    if (open_)
        return;
    QWebEngineView* view = pane_->Webbrowser();
    if (std::exchange(engineMenu_, false)) {
        // Shift and the right button: the engine's own menu.
        QMenu* menu = view->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view->mapToGlobal(inView));
        return;
    }
    // The Menu key or Shift+F10: the reading menu where the engine puts it (at the caret or the
    // selection).
    if (commands_.closed())
        return;
    const QWebEngineContextMenuRequest* request = view->lastContextMenuRequest();
    show(false, request ? request->selectedText() : QString(), view->mapTo(pane_, inView));
}

void ReadingMenu::show(bool onLink, const QString& selected, const QPoint& inPane) {
    auto* menu = new QMenu(window_);
    open_ = menu;
    menu->setObjectName(QStringLiteral("readingMenu"));
    menu->setAccessibleName(QStringLiteral("Reading"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A viewer's own selection of the whole document is not in the engine's selected text.
    if (!selected.trimmed().isEmpty() || (selected.isEmpty() && pane_->hasSelection()))
        connect(menu->addAction(QStringLiteral("Read the selection aloud")), &QAction::triggered,
                this, [this] { commands_.readSelection(); });
    connect(menu->addAction(QStringLiteral("Read from here")), &QAction::triggered, this,
            [this, inPane] { readFromHere(inPane); });
    QAction* article = menu->addAction(QStringLiteral("Read the article"));
    article->setShortcut(Qt::CTRL | Qt::Key_F5);
    connect(article, &QAction::triggered, this, [this] { commands_.readArticle(); });
    QAction* save = menu->addAction(QStringLiteral("Save the speech as an audio file…"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { commands_.saveSpeech(); });
    if (onLink) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Copy link")), &QAction::triggered, pane_,
                &pane::WebBrowserEx::CopyLink);
        connect(menu->addAction(QStringLiteral("Open link")), &QAction::triggered, pane_,
                &pane::WebBrowserEx::Navigate2ClickedLink);
    }
    menu->popup(pane_->mapToGlobal(inPane));
}

void ReadingMenu::readFromHere(const QPoint& inPane) {
    if (commands_.blocked())
        return;
    // The text from the word under the pointer to the end becomes the selection, which is then
    // read as any selection is: copied into the text box and spoken.
    QWidget* view = pane_->Webbrowser();
    if (pane_->selectFromPoint(view->mapFrom(pane_, inPane)))
        commands_.readSelection();
}

} // namespace vd::app
