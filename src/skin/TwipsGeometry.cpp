/*
 * Keeps each control's exact twips rectangle as a dynamic property beside the pixel geometry it
 * was shown at, and shows the control on rounded pixels. twipsGeometry returns the kept twips only
 * while the control still sits at those pixels; otherwise it converts the pixels. Each
 * single-field setter reads that rectangle, changes one field and writes it back, so the other
 * fields keep their exact values.
 */
#include "skin/TwipsGeometry.h"

#include "common/Twips.h"

#include <QVariant>
#include <QWidget>
#include <cmath>

namespace vd::skin {

namespace {
const char* const kTwips = "vdTwipsGeometry";
const char* const kShownAt = "vdTwipsShownAt";

int toPixel(double twips) {
    return int(std::lround(twips / kTwipsPerPixel));
}

// Edges are rounded rather than the size. Left 7.4 px and width 7.4 px give edges 7 and 15, so
// width 8, and the control meets a neighbour that starts at 14.8.
QRect pixelsFor(const QRectF& t) {
    const int left = toPixel(t.left()), top = toPixel(t.top());
    return QRect(left, top, toPixel(t.left() + t.width()) - left,
                 toPixel(t.top() + t.height()) - top);
}
} // namespace

QRectF twipsGeometry(const QWidget* control) {
    const QVariant kept = control->property(kTwips);
    // A control moved or resized by other means no longer matches its recorded pixels, so its
    // pixels are used instead.
    if (kept.isValid() && control->property(kShownAt).toRect() == control->geometry())
        return kept.toRectF();
    const QRect g = control->geometry();
    return QRectF(pixelsToTwips(g.x()), pixelsToTwips(g.y()), pixelsToTwips(g.width()),
                  pixelsToTwips(g.height()));
}

void setTwipsGeometry(QWidget* control, const QRectF& twips) {
    const QRect pixels = pixelsFor(twips);
    control->setGeometry(pixels.x(), pixels.y(), std::max(0, pixels.width()),
                         std::max(0, pixels.height()));
    // A control may refuse a size (a slider keeps its own width): what it took is what counts.
    QRectF kept = twips;
    // The control's size is compared with the clamped size that was asked for; a mismatch means
    // the control chose its own size.
    if (control->width() != std::max(0, pixels.width()))
        kept.setWidth(pixelsToTwips(control->width()));
    if (control->height() != std::max(0, pixels.height()))
        kept.setHeight(pixelsToTwips(control->height()));
    control->setProperty(kTwips, kept);
    // Records the geometry actually applied, which the next read compares against.
    control->setProperty(kShownAt, control->geometry());
}

void setTwipsLeft(QWidget* control, double left) {
    QRectF t = twipsGeometry(control);
    t.moveLeft(left);
    setTwipsGeometry(control, t);
}

void setTwipsTop(QWidget* control, double top) {
    QRectF t = twipsGeometry(control);
    t.moveTop(top);
    setTwipsGeometry(control, t);
}

void setTwipsWidth(QWidget* control, double width) {
    QRectF t = twipsGeometry(control);
    t.setWidth(width);
    setTwipsGeometry(control, t);
}

void setTwipsHeight(QWidget* control, double height) {
    QRectF t = twipsGeometry(control);
    t.setHeight(height);
    setTwipsGeometry(control, t);
}

double twipsWidth(const QWidget* window) {
    return pixelsToTwips(window->width());
}

double twipsHeight(const QWidget* window) {
    return pixelsToTwips(window->height());
}

} // namespace vd::skin
