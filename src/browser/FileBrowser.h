#pragma once

// The file browser as the main window opens and closes it: the folder tree and the file list
// on their controls, subclassed; the tree rooted at the Desktop, the list showing the folder
// selected in the tree.

#include "browser/FileList.h"
#include "browser/FolderTree.h"

#include <memory>

namespace vd::browser {

class FileListWidget;
class FolderTreeWidget;

class FileBrowser {
public:
    // The tree alone; a selection calls `fillFileList`.
    explicit FileBrowser(FolderTreeWidget* tree, FillFileList fillFileList = {});
    // The tree and the list; a file the user opens goes to `navigate`.
    FileBrowser(FolderTreeWidget* tree, FileListWidget* list, NavigateToPath navigate);
    ~FileBrowser();

    // Sets the controls up, attaches their icons, subclasses them (the list first), fills the
    // tree from the Desktop (selected and expanded, which fills the list) and sorts the list
    // ascending.
    void OpenFileBrowser();
    // Clears the list and the tree (freeing every item's and node's data), removes the
    // subclassing and detaches the icons.
    void CloseFileBrowser();

    FolderTree& folderTree() { return *folderTree_; }
    // Null without a list.
    FileList* fileList() { return fileList_.get(); }
    cLVHeaderSortIcons& HdrIcons() { return hdrIcons_; }
    bool isOpen() const { return open_; }

private:
    FolderTreeWidget* tree_;
    FileListWidget* list_ = nullptr;
    cLVHeaderSortIcons hdrIcons_;
    std::unique_ptr<FolderTree> folderTree_;
    std::unique_ptr<FileList> fileList_;
    bool open_ = false;
};

} // namespace vd::browser
