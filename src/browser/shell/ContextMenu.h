#pragma once

// The context menu of one item: open it, open it in the document pane, copy its path, show
// its folder, move it to the wastebasket. The commands are carried out for real.

#include "browser/shell/ShellFolder.h"
#include "browser/shell/ShellTypes.h"

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace vd::browser::shell {

// Sent to the menu's owner while the menu is being readied for the screen; whoever routes
// the owner's events hands it to the open menu (ActiveContextMenu2) and then passes it on.
class MenuMessageEvent : public QEvent {
public:
    enum class Message { InitMenuPopup, DrawItem, MeasureItem };
    MenuMessageEvent(Message message, QMenu* menu)
        : QEvent(eventType()), message(message), menu(menu) {}
    static QEvent::Type eventType();
    Message message;
    QMenu* menu;
};

class ItemContextMenu {
public:
    // Command offsets (the chosen identifier minus the first identifier).
    enum Command { Open = 0, OpenInPane, CopyPath, ShowFolder, MoveToTrash, CommandCount };

    // The menu object of one item of `folder`; a failure code when the item is gone.
    static HResult create(const ShellFolderPtr& folder, ConstPidl pidlRel,
                          std::unique_ptr<ItemContextMenu>& menu);
    // Adds the item's commands to `menu` with identifiers from `first` on.
    HResult QueryContextMenu(QMenu* menu, int first, int last, quint32 flags);
    // Carries out the command at `verb` (an offset from the first identifier).
    HResult InvokeCommand(QWidget* owner, int verb);
    // Readies the commands for the screen: those that cannot work here are greyed.
    void HandleMenuMsg(const MenuMessageEvent& message);

    const QByteArray& path() const { return path_; }
    bool isFolder() const { return folder_; }

private:
    ItemContextMenu() = default;
    QByteArray path_;
    QString name_;
    bool folder_ = false;
    bool entry_ = false;
    int first_ = 1;
    QList<QPointer<QAction>> actions_;
};

// The menu currently on screen, or null; set only while ShowItemContextMenu runs.
ItemContextMenu* ActiveContextMenu2();

// Shows the context menu of `pidlRel[0]` (count is 1) of `folder` at `screenPos`, owned by
// `owner`. Returns true when a command was chosen (it has then been carried out).
bool ShowItemContextMenu(QWidget* owner, const ShellFolderPtr& folder, int count,
                         const ConstPidl* pidlRel, const QPoint& screenPos);

// What "Open in the document pane" does with a file's path; no handler greys the command.
void setOpenInPaneHandler(std::function<void(const QByteArray& path)> handler);

} // namespace vd::browser::shell
