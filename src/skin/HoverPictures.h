#pragma once

// Hover pictures of the window's picture buttons. Each button has a hover holder and a
// normal holder (hidden labels that only keep a picture) and a tag: "" while it shows its
// normal picture, "1" while it shows its hover picture. A mouse move over a button lights
// it; a mouse move over the bare window surface puts every lit button back, in the order
// the buttons were added. There is no timer: a button stays lit until the pointer crosses
// the window's surface.

#include <QLabel>
#include <QList>
#include <QPointer>

namespace vd::skin {

class PictureButton;

class HoverPictures {
public:
    void add(PictureButton* button, QLabel* hoverHolder, QLabel* normalHolder);
    // A mouse move over a button.
    void buttonMoved(PictureButton* button);
    // A mouse move over the window's own surface.
    void surfaceMoved();

    QLabel* hoverHolder(const PictureButton* button) const;
    QLabel* normalHolder(const PictureButton* button) const;

private:
    struct Entry {
        QPointer<PictureButton> button;
        QPointer<QLabel> hover, normal;
    };
    QList<Entry> entries_;
};

} // namespace vd::skin
