#pragma once

// The data of one folder-tree node: the folder's fully qualified list and its list relative
// to its parent folder. The tree owns both and frees them when the node is deleted.

#include "browser/shell/ShellTypes.h"

namespace vd::browser {

class cTVItemData {
public:
    shell::Pidl pidlFQ() const { return pidlFQ_; }
    void setPidlFQ(shell::Pidl pidl) { pidlFQ_ = pidl; }
    shell::Pidl pidlRel() const { return pidlRel_; }
    void setPidlRel(shell::Pidl pidl) { pidlRel_ = pidl; }

private:
    shell::Pidl pidlFQ_ = nullptr;
    shell::Pidl pidlRel_ = nullptr;
};

} // namespace vd::browser
