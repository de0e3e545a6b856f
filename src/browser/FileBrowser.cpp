#include "browser/FileBrowser.h"

#include "browser/ControlEvents.h"
#include "browser/FileListWidget.h"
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

FileBrowser::FileBrowser(FolderTreeWidget* tree, FileListWidget* list, NavigateToPath navigate)
    : tree_(tree), list_(list) {
    folderTree_ = std::make_unique<FolderTree>(
        tree, [this](ConstPidl fq, ConstPidl rel) { fileList_->FillFileList(fq, rel); });
    fileList_ =
        std::make_unique<FileList>(list, folderTree_.get(), &hdrIcons_, std::move(navigate));
    QObject::connect(list, &FileListWidget::keyDown, list,
                     [this](int key, Qt::KeyboardModifiers m) { fileList_->KeyDown(key, m); });
    QObject::connect(list, &FileListWidget::columnClick, list,
                     [this](int column) { fileList_->ColumnClick(column); });
}

FileBrowser::~FileBrowser() {
    CloseFileBrowser();
}

void FileBrowser::OpenFileBrowser() {
    if (open_)
        return;
    open_ = true;
    if (list_) {
        hdrIcons_.setListView(list_);
        // The icons go on before the subclassing, which keeps them from then on.
        attachImageList(list_, SetImageListEvent::Target::List, SystemImageList(SHGFI_SMALLICON));
        AttachWndProc(list_, ListWndProc([this](QObject* window, ControlNotifyEvent& n) {
                          return fileList_->OnListNotify(window, n);
                      }));
    }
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
    if (fileList_)
        fileList_->SortAscending();
}

void FileBrowser::CloseFileBrowser() {
    if (!open_)
        return;
    open_ = false;
    if (fileList_) {
        fileList_->cancelFill();
        fileList_->ClearFileList();
        DetachWndProc(list_);
        attachImageList(list_, SetImageListEvent::Target::List, nullptr);
    }
    folderTree_->ClearFolderTree();
    DetachWndProc(tree_);
    attachImageList(tree_, SetImageListEvent::Target::Tree, nullptr);
}

} // namespace vd::browser
