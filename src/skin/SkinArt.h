#pragma once

// The main window's artwork, drawn from vector sources: the background, designed for a
// window of 800 x 600 and stretched over any size, and each picture button's normal and
// hover pictures at their own sizes. Everything is rendered for a device pixel ratio, so it
// stays sharp on scaled screens.

#include <QImage>
#include <QPixmap>
#include <QString>

namespace vd::skin {

// A button's picture ("openbtn", "speakbtn", ...): its normal or its hover look, for the
// given device pixel ratio. A null pixmap for a button the skin does not draw.
QPixmap skinButtonPicture(const QString& name, bool hover, qreal devicePixelRatio);

// The background drawn over `base`, stretched to `logical` size whatever its proportions, for a
// screen of `devicePixelRatio`. Safe on any thread (it reads the picture with a renderer of its
// own), so that a window can have it drawn while it loads.
QImage skinBackgroundImage(const QSize& logical, qreal devicePixelRatio, const QColor& base);

} // namespace vd::skin
