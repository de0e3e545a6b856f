#pragma once

// The file browser as the main window opens and closes it: the folder tree on its control,
// subclassed, rooted at the Desktop.

#include "browser/FolderTree.h"

#include <memory>

namespace vd::browser {

class FolderTreeWidget;

class FileBrowser {
public:
    FileBrowser(FolderTreeWidget* tree, FillFileList fillFileList = {});
    ~FileBrowser();

    // Sets the tree up, attaches the small icons, subclasses the tree and fills it from the
    // Desktop (selected and expanded).
    void OpenFileBrowser();
    // Clears the tree (freeing every node's data), removes the subclassing and detaches the
    // icons.
    void CloseFileBrowser();

    FolderTree& folderTree() { return *folderTree_; }
    bool isOpen() const { return open_; }

private:
    FolderTreeWidget* tree_;
    std::unique_ptr<FolderTree> folderTree_;
    bool open_ = false;
};

} // namespace vd::browser
