#pragma once

// The main window's sliders as designed: their pictures, stored design values and factories.

#include "common/PropertyStore.h"

#include <QImage>
#include <QString>

class QWidget;

namespace vd::skin {

class tavSlider;

// The thumb icon a new slider starts with (16 x 16).
QImage sliderDesignIcon();
// The background picture of every slider's surface: 688 x 446 pixels of the main window's
// colour behind the sliders.
QImage sliderBackground();

// The stored design values of one of the main window's sliders ("RateSldr", "VolumeSldr"), read
// from the skin's resources; an empty store for another name.
PropertyStore sliderDesignValues(const QString& instance);

// The main window's two sliders, restored from their stored design values and given their
// design rectangle (3390 x 240 twips at their design place). The slider is a child of `parent`
// (which must be given) and is owned by it.
tavSlider* createRateSlider(QWidget* parent);
tavSlider* createVolumeSlider(QWidget* parent);

} // namespace vd::skin
