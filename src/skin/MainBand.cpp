#include "skin/MainBand.h"

#include "skin/ResizeRegistry.h"
#include "skin/Splitter.h"
#include "skin/TwipsGeometry.h"

#include <QRectF>

namespace vd::skin {

void registerMainBand(ResizeRegistry& registry, const MainBand& band) {
    // The bars' widths stay as placed here: their shares set no width.
    setTwipsGeometry(band.bar1, QRectF(2160, 3120, 135, 3135));
    setTwipsGeometry(band.bar2, QRectF(7320, 3720, 135, 3015));
    // Left, top, width and height, in hundredths of the window.
    registry.Register(band.tree, 1, 18, 17, 70);
    registry.Register(band.list, 19, 18, 18, 70);
    registry.Register(band.pane, 38, 18, 61, 70);
    registry.Register(band.bar1, 18, 18, 0, 70);
    registry.Register(band.bar2, 37, 18, 0, 70);
    band.bar1->of_regrister(band.tree, QStringLiteral("Left"));
    band.bar1->of_regrister(band.list, QStringLiteral("Right"));
    band.bar2->of_regrister(band.list, QStringLiteral("left"));
    band.bar2->of_regrister(band.pane, QStringLiteral("Right"));
}

} // namespace vd::skin
