#pragma once

// A control's place in twips. The layout, the resize registry and the splitter bars give a
// control its left, top, width and height in twips, which need not fall on whole pixels. The
// control keeps the twips it was given, so that the next step measures from exact values and
// not from the pixels they were rounded to, and it is shown on the nearest pixels (its edges
// are rounded, so neighbours that meet in twips meet on the screen). A control placed by other
// means since is measured from its pixels.

#include <QRectF>

class QWidget;

namespace vd::skin {

QRectF twipsGeometry(const QWidget* control);
void setTwipsGeometry(QWidget* control, const QRectF& twips);
void setTwipsLeft(QWidget* control, double left);
void setTwipsTop(QWidget* control, double top);
void setTwipsWidth(QWidget* control, double width);
void setTwipsHeight(QWidget* control, double height);

// The size of a window's client area in twips.
double twipsWidth(const QWidget* window);
double twipsHeight(const QWidget* window);

} // namespace vd::skin
