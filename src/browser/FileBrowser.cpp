#include "browser/FileBrowser.h"

#include "browser/ControlEvents.h"
#include "browser/FolderTreeWidget.h"
#include "browser/WindowSubclassing.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/Pidl.h"
#include "common/Twips.h"

#include <QCoreApplication>

namespace vd::browser {

using namespace shell;

namespace {
// The tree's indent, in twips; the control keeps at least room for an icon and its margin.
constexpr int kTreeIndentTwips = 19;

void attachImageList(QObject* control, SetImageListEvent::Target target, const ImageList* list) {
    SetImageListEvent e(target, list);
    QCoreApplication::sendEvent(control, &e);
}
} // namespace

FileBrowser::FileBrowser(FolderTreeWidget* tree, FillFileList fillFileList)
    : tree_(tree), folderTree_(std::make_unique<FolderTree>(tree, std::move(fillFileList))) {}

FileBrowser::~FileBrowser() {
    CloseFileBrowser();
}

void FileBrowser::OpenFileBrowser() {
    if (open_)
        return;
    open_ = true;
    // The selected node stays marked when the tree loses the focus; no renaming in place.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const ImageList* small = SystemImageList(SHGFI_SMALLICON);
    tree_->setIndentation(std::max(twipsToPixels(kTreeIndentTwips), small->iconSize() + 4));
    // The icons go on before the subclassing, which keeps them from then on.
    attachImageList(tree_, SetImageListEvent::Target::Tree, small);
    AttachWndProc(tree_, TreeWndProc([this](QObject* window, ControlNotifyEvent& n) {
                      return folderTree_->OnTreeNotify(window, n);
                  }));
    Pidl desktop = PidlAlloc(2);
    folderTree_->InitFolderTree(desktop);
    PidlFree(desktop);
}

void FileBrowser::CloseFileBrowser() {
    if (!open_)
        return;
    open_ = false;
    folderTree_->ClearFolderTree();
    DetachWndProc(tree_);
    attachImageList(tree_, SetImageListEvent::Target::Tree, nullptr);
}

} // namespace vd::browser
