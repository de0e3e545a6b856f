/*
 * Keeps, for each picture button, a hover holder and a normal holder, and uses the button's tag as
 * its "lit" mark. buttonMoved swaps in the hover picture once and tags the button, even when no
 * hover holder is found. surfaceMoved restores the normal picture on every tagged button and
 * clears its tag. Both lookups return the first entry added for a button.
 */
#include "skin/HoverPictures.h"

#include "skin/PictureButton.h"

namespace vd::skin {

void HoverPictures::add(PictureButton* button, QLabel* hoverHolder, QLabel* normalHolder) {
    entries_.append({button, hoverHolder, normalHolder});
}

void HoverPictures::buttonMoved(PictureButton* button) {
    // A tag that is already set means the button is lit, so repeated moves over it do nothing.
    if (!button || !button->tag().isEmpty())
        return;
    if (QLabel* hover = hoverHolder(button))
        button->setPicture(hover->pixmap());
    button->setTag(QStringLiteral("1"));
}

void HoverPictures::surfaceMoved() {
    for (const Entry& e : std::as_const(entries_)) {
        // QPointer reads null once a button is deleted, so such entries are skipped.
        if (!e.button || e.button->tag().isEmpty())
            continue;
        if (e.normal)
            e.button->setPicture(e.normal->pixmap());
        e.button->setTag(QString());
    }
}

QLabel* HoverPictures::hoverHolder(const PictureButton* button) const {
    for (const Entry& e : entries_)
        if (e.button == button)
            return e.hover;
    return nullptr;
}

QLabel* HoverPictures::normalHolder(const PictureButton* button) const {
    for (const Entry& e : entries_)
        if (e.button == button)
            return e.normal;
    return nullptr;
}

} // namespace vd::skin
