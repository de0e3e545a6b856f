#include "app/ReadingMenu.h"

#include "common/Twips.h"
#include "pane/WebBrowserEx.h"

#include <QGuiApplication>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineView>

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
                show(isMouseOnLink, selected, cancel);
            });
}

void ReadingMenu::show(bool isMouseOnLink, const QString& selected, bool& cancel) {
    // Shift and the right button give the engine's own menu (for forms, images, and the like).
    if (commands_.closed() || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
        return;
    cancel = true;
    auto* menu = new QMenu(window_);
    menu->setObjectName(QStringLiteral("readingMenu"));
    menu->setAccessibleName(QStringLiteral("Reading"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint inPane = lastPress_.toPoint();
    if (!selected.trimmed().isEmpty())
        connect(menu->addAction(QStringLiteral("Read the selection aloud")), &QAction::triggered,
                this, [this] { commands_.readSelection(); });
    connect(menu->addAction(QStringLiteral("Read from here")), &QAction::triggered, this,
            [this, inPane] { readFromHere(inPane); });
    QAction* save = menu->addAction(QStringLiteral("Save the speech as an audio file…"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { commands_.saveSpeech(); });
    if (isMouseOnLink) {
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
