#include "skin/SliderDesign.h"

#include "skin/tavSlider.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The skin's pictures and design values are compiled into this static library; registering
// them here makes sure the linker keeps them.
static void initSkinResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(skin);
        return true;
    }();
    (void)done;
}

namespace vd::skin {

namespace {

// The design rectangle both sliders share, and their design places on the main window.
constexpr int kSliderWidthTwips = 3390;
constexpr int kSliderHeightTwips = 240;

tavSlider* createSlider(const QString& name, const QString& toolTip, int leftTwips, int topTwips,
                        QWidget* parent) {
    Q_ASSERT(parent);
    auto* slider = new tavSlider(parent);
    slider->setObjectName(name);
    slider->setToolTip(toolTip);
    slider->restore(sliderDesignValues(name));
    slider->moveTwips(leftTwips, topTwips);
    slider->resizeTwips(kSliderWidthTwips, kSliderHeightTwips);
    return slider;
}

} // namespace

QImage sliderDesignIcon() {
    initSkinResources();
    return QImage(QStringLiteral(":/skin/slider/thumb.png"));
}

QImage sliderBackground() {
    initSkinResources();
    return QImage(QStringLiteral(":/skin/slider/background.png"));
}

PropertyStore sliderDesignValues(const QString& instance) {
    initSkinResources();
    QFile file(QStringLiteral(":/skin/sliders.json"));
    if (!file.open(QIODevice::ReadOnly))
        return PropertyStore();
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    return PropertyStore::fromVariantMap(all.value(instance).toObject().toVariantMap());
}

tavSlider* createRateSlider(QWidget* parent) {
    return createSlider(QStringLiteral("RateSldr"), QStringLiteral("modify the voice rate"), 960,
                        8160, parent);
}

tavSlider* createVolumeSlider(QWidget* parent) {
    return createSlider(QStringLiteral("VolumeSldr"), QStringLiteral("modify the voice volume"),
                        7800, 8160, parent);
}

} // namespace vd::skin
