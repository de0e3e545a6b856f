/*
 * Lays out registered controls at whole percentages of one window's size in twips; resize
 * overrides only the sides of each entry whose percentage is positive.
 */
#include "skin/ResizeRegistry.h"

#include "skin/TwipsGeometry.h"

namespace vd::skin {

void ResizeRegistry::Register(QWidget* obj, qint16 X, qint16 Y, qint16 xcent, qint16 ycent) {
    entries_.append({obj, X, Y, xcent, ycent});
}

void ResizeRegistry::resize() {
    if (!form_)
        return;
    const float W = float(twipsWidth(form_)), H = float(twipsHeight(form_));
    // Both dimensions must reach 2000 twips before anything moves.
    if (H < 2000 || W < 2000)
        return;
    for (const Entry& e : entries_) {
        if (!e.control)
            continue;
        QRectF t = twipsGeometry(e.control);
        // Example: X = 25 in a window 8000 twips wide puts the left at 2000.
        if (e.X > 0)
            t.moveLeft(e.X * (W / 100));
        if (e.Y > 0)
            t.moveTop((H / 100) * e.Y);
        if (e.xcent > 0)
            t.setWidth((e.xcent * W) / 100);
        if (e.ycent > 0)
            t.setHeight((H / 100) * e.ycent);
        setTwipsGeometry(e.control, t);
    }
}

} // namespace vd::skin
