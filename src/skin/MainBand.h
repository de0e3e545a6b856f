#pragma once

// The main window's band: the folder tree, the file list and the document pane side by side,
// parted by two splitter bars, each control placed by its shares of the window.

class QWidget;

namespace vd::skin {

class ResizeRegistry;
class splitbar;

struct MainBand {
    QWidget* tree;
    QWidget* list;
    QWidget* pane;
    splitbar* bar1; // between the tree and the list
    splitbar* bar2; // between the list and the pane
};

// Puts the bars on their design spots, registers the five controls' shares of the window in
// `registry` (already bound to the window) and gives each bar the controls on its two sides.
void registerMainBand(ResizeRegistry& registry, const MainBand& band);

} // namespace vd::skin
