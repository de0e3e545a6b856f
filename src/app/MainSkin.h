#pragma once

// The main window's skin: its picture buttons with their lit pictures, the band of tree, list
// and pane parted by splitter bars, the controls kept on their spots of the stretched
// background, and the background itself.

#include "skin/HoverPictures.h"
#include "skin/ProportionalLayout.h"
#include "skin/ResizeRegistry.h"

#include <QImage>
#include <QPixmap>
#include <future>

class QWidget;

namespace vd::skin {
class PictureButton;
class splitbar;
class tavSlider;
} // namespace vd::skin

namespace vd::app {

// The window's command buttons.
struct MainButtons {
    skin::PictureButton *monitor, *open, *options, *playSelection, *playWhole, *reset, *help, *exit,
        *minimise, *man, *play, *pause, *stop, *woman;
};

class MainSkin {
public:
    // Starts drawing the background for the size the window takes maximised, on another
    // thread, so that the first paint does not wait for it.
    explicit MainSkin(QWidget* window);

    // The buttons, each with its picture, tooltip, design spot and lit picture.
    MainButtons createButtons();
    // The splitter bars of the band (placed when the band is registered).
    void createBars();
    skin::splitbar* bar1() const { return bar1_; }
    skin::splitbar* bar2() const { return bar2_; }
    // The controls kept on their spots of the background as the window's size changes.
    void keepOnSpots(const MainButtons& b, skin::tavSlider* rate, skin::tavSlider* volume);

    // At load: the band's shares of the window, then the controls' spots as fractions of the
    // window's design size.
    void registerBand(QWidget* tree, QWidget* list, QWidget* pane);
    void captureSpots() { layout_.capture(window_); }
    const QList<float>& spotRatios() const { return layout_.ratios(); }

    // The window's events: a new size, a paint, a mouse move over the bare window.
    void resized();
    void paint();
    void surfaceMoved() { hover_.surfaceMoved(); }

private:
    QWidget* window_;
    skin::splitbar* bar1_ = nullptr;
    skin::splitbar* bar2_ = nullptr;
    skin::ResizeRegistry resize_;
    skin::ProportionalLayout layout_;
    skin::HoverPictures hover_;
    QPixmap retained_;
    std::future<QImage> background_; // the first background, drawn while the window loads
    bool painted_ = false;           // the first paint is logged: the moment the window shows
};

} // namespace vd::app
