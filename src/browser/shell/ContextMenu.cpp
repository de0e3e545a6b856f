/*
 * Builds and runs the context menu of one folder item on a QMenu, and carries out the chosen
 * command. ShowItemContextMenu makes an ItemContextMenu with create and publishes it through the
 * file-wide active pointer. QueryContextMenu then adds actions whose data is an identifier, and
 * each time the menu is shown an InitMenuPopup MenuMessageEvent goes to the owner so that
 * HandleMenuMsg can grey commands. The chosen identifier minus the first identifier becomes the
 * verb given to InvokeCommand. The open-in-pane handler is process-wide state, set by
 * setOpenInPaneHandler and read both when greying and when invoking.
 */
#include "browser/shell/ContextMenu.h"

#include "browser/shell/ShellErrors.h"
#include "browser/shell/ShellFolder.h"
#include "browser/shell/ShellLog.h"
#include "browser/shell/Trash.h"
#include "common/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QWidget>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::browser::shell {

namespace {
// Function-local statics give one shared slot for the open menu and one for the pane handler, each
// made at first use.
ItemContextMenu*& activeMenu() {
    static ItemContextMenu* menu = nullptr;
    return menu;
}

std::function<void(const QByteArray&)>& openInPane() {
    static std::function<void(const QByteArray&)> handler;
    return handler;
}

// Opens a path with the desktop's default application.
HResult openWithDesktop(const QByteArray& path) {
    // Any false return from openUrl is reported as kNoAssociation.
    return QDesktopServices::openUrl(fileUrl(path)) ? S_OK : kNoAssociation;
}
} // namespace

QEvent::Type MenuMessageEvent::eventType() {
    // Registered at the first call only; every MenuMessageEvent carries this one type, so
    // receivers can recognise it.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

HResult ItemContextMenu::create(const ShellFolderPtr& folder, ConstPidl pidlRel,
                                std::unique_ptr<ItemContextMenu>& menu) {
    // The out parameter is cleared first so that every failure return leaves it empty.
    menu.reset();
    if (!folder || !pidlRel)
        return E_INVALIDARG;
    if (folder->bindResult() < 0)
        return folder->bindResult();
    const QByteArray path = folder->childPath(pidlRel);
    if (path.isEmpty())
        return E_INVALIDARG;
    struct stat st;
    // lstat rather than stat, so a link whose target is gone still counts as an existing item;
    // only a missing entry fails here, with its errno turned into an HResult.
    if (::lstat(path.constData(), &st) != 0)
        return hresultFromErrno(errno);
    std::unique_ptr<ItemContextMenu> m(new ItemContextMenu);
    m->path_ = path;
    struct stat target;
    // stat follows links: a link to a folder counts as a folder, and a dangling link does not.
    m->folder_ = ::stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode);
    // Only Entry items are offered the wastebasket; home, root and volume items are not.
    m->entry_ = PidlKind(PidlLastItem(pidlRel)) == ItemKind::Entry;
    folder->GetDisplayNameOf(pidlRel, SHGDN_INFOLDER, m->name_);
    menu = std::move(m);
    return S_OK;
}

HResult ItemContextMenu::QueryContextMenu(QMenu* menu, int first, int last, quint32) {
    // The identifier range must fit all CommandCount commands even when some are hidden; first 1
    // with last 5 is just enough.
    if (!menu || last - first + 1 < CommandCount)
        return E_INVALIDARG;
    struct Entry {
        Command command;
        QString text;
        bool shown;
    };
    const Entry entries[] = {
        {Open, QStringLiteral("&Open"), true},
        {OpenInPane, QStringLiteral("Open in the document &pane"), !folder_},
        {CopyPath, QStringLiteral("&Copy path"), true},
        {ShowFolder, QStringLiteral("Show the containing &folder"), true},
        {MoveToTrash, QStringLiteral("Move to the &wastebasket"), entry_},
    };
    // Earlier actions are dropped, and first_ is kept so HandleMenuMsg can turn identifiers back
    // into command offsets.
    actions_.clear();
    first_ = first;
    for (const Entry& e : entries) {
        if (!e.shown)
            continue;
        if (e.command == MoveToTrash)
            menu->addSeparator();
        QAction* a = menu->addAction(e.text);
        // Each action stores first plus its command offset, so a hidden command's identifier stays
        // unused; with first 1, Copy path carries 3.
        a->setData(first + e.command);
        actions_ << a;
    }
    return S_OK;
}

void ItemContextMenu::HandleMenuMsg(const MenuMessageEvent& message) {
    if (message.message != MenuMessageEvent::Message::InitMenuPopup)
        return;
    const QByteArray parent = parentPath(path_);
    // These QPointers turn null once their QMenu is destroyed, and are then skipped.
    for (const QPointer<QAction>& a : actions_) {
        if (!a)
            continue;
        switch (a->data().toInt() - first_) {
        case OpenInPane:
            // Greyed while no handler is set.
            a->setEnabled(bool(openInPane()));
            break;
        case MoveToTrash:
            // Moving an item out of a folder needs the right to change that folder.
            a->setEnabled(::access(parent.constData(), W_OK) == 0);
            break;
        default:
            break;
        }
    }
}

HResult ItemContextMenu::InvokeCommand(QWidget* owner, int verb) {
    qCDebug(lcShell) << "command" << verb << "on" << pathText(path_);
    switch (verb) {
    case Open:
        return openWithDesktop(path_);
    case OpenInPane:
        if (!openInPane())
            return E_FAIL;
        openInPane()(path_);
        return S_OK;
    case CopyPath: {
        // The clipboard takes ownership of the QMimeData, which offers the path both as text and
        // as a file URL.
        auto* data = new QMimeData;
        data->setText(pathText(path_));
        data->setUrls({fileUrl(path_)});
        QGuiApplication::clipboard()->setMimeData(data);
        return S_OK;
    }
    case ShowFolder:
        return openWithDesktop(parentPath(path_));
    case MoveToTrash: {
        // Declining the question is not a failure: nothing is moved and S_OK is returned.
        if (!askYesNo(QStringLiteral("Move to the wastebasket"),
                      QStringLiteral("Move \"%1\" to the wastebasket?").arg(name_), owner))
            return S_OK;
        return moveToTrash(path_);
    }
    default:
        // Any verb outside the command offsets, such as CommandCount or a negative value, is
        // rejected.
        return E_INVALIDARG;
    }
}

ItemContextMenu* ActiveContextMenu2() {
    return activeMenu();
}

bool ShowItemContextMenu(QWidget* owner, const ShellFolderPtr& folder, int count,
                         const ConstPidl* pidlRel, const QPoint& screenPos) {
    // Only pidlRel[0] is used; count only has to be at least 1.
    if (count < 1 || !pidlRel)
        return false;
    std::unique_ptr<ItemContextMenu> item;
    if (!CheckHResult(ItemContextMenu::create(folder, pidlRel[0], item)))
        return false;
    // Published before the menu is built, so the owner's event handling can reach it while exec
    // runs; it is cleared once the QMenu's scope has ended.
    activeMenu() = item.get();
    int chosen = 0;
    {
        QMenu menu(owner);
        menu.setObjectName(QStringLiteral("ItemContextMenu"));
        // kFirst is 1 so that 0 can mean no choice: picking Show folder returns data 4, and the
        // verb becomes 4 - 1 = 3.
        constexpr int kFirst = 1, kLast = 0x7FFF;
        if (CheckHResult(item->QueryContextMenu(&menu, kFirst, kLast, 0))) {
            // Each time the menu is about to show, the owner gets an InitMenuPopup event
            // synchronously; with a null owner, nothing is sent and nothing is greyed.
            QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, owner] {
                if (!owner)
                    return;
                MenuMessageEvent init(MenuMessageEvent::Message::InitMenuPopup, &menu);
                QCoreApplication::sendEvent(owner, &init);
            });
            if (QAction* a = menu.exec(screenPos))
                chosen = a->data().toInt();
            // The command runs after exec returns, while the QMenu still exists. Its failure is
            // only reported, and the result still says that a command was chosen.
            if (chosen != 0)
                CheckHResult(item->InvokeCommand(owner, chosen - kFirst));
        }
    }
    activeMenu() = nullptr;
    return chosen != 0;
}

void setOpenInPaneHandler(std::function<void(const QByteArray& path)> handler) {
    openInPane() = std::move(handler);
}

} // namespace vd::browser::shell
