// The slider widget on a real window: the main window's two sliders, sizing from outside, a
// real mouse drag, and what the retained image holds. Needs a display (xvfb-run -a).
#include "SliderTestSupport.h"

#include "skin/tavSlider.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vd::skin;
using vd::skin::test::SliderEventLog;
using Events = std::vector<std::string>;

namespace {

// Each test gets a fresh 800 x 600 top-level window; the sliders under test are made as its
// children, so they are destroyed with it when the fixture ends.
class SliderWidget : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
    }
    // Tests call this before reading geometry, grabbing pixels or sending mouse events, so those
    // act on a window that is already exposed.
    void showWindow() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    std::unique_ptr<QWidget> window;
};

// Grabs the widget afresh on every call, so the pixel shows whatever was painted last; x and y are
// widget pixels.
QRgb pixel(QWidget& w, int x, int y) {
    return w.grab().toImage().pixel(x, y);
}

} // namespace

TEST_F(SliderWidget, MainWindowSlidersSitOnTheirDesignRectangles) {
    tavSlider* rate = createRateSlider(window.get());
    tavSlider* volume = createVolumeSlider(window.get());
    showWindow();
    // Sizes convert at 15 twips per pixel: 226 x 15 = 3390 and 16 x 15 = 240, the twips size both
    // sliders report.
    const struct {
        tavSlider* slider;
        const char* name;
        QRect geometry; // pixels
        const char* toolTip;
        int max;
    } cases[] = {
        {rate, "RateSldr", {64, 544, 226, 16}, "modify the voice rate", 10},
        {volume, "VolumeSldr", {520, 544, 226, 16}, "modify the voice volume", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slider->objectName().toStdString(), c.name);
        EXPECT_EQ(c.slider->geometry(), c.geometry);
        EXPECT_EQ(c.slider->sizeTwips(), QSize(3390, 240));
        EXPECT_EQ(c.slider->toolTip().toStdString(), c.toolTip);
        EXPECT_EQ(c.slider->model().Max(), c.max);
        EXPECT_TRUE(c.slider->isVisible());
    }
}

TEST_F(SliderWidget, PictureRailSliderResizesItselfBackToTheRailWidth) {
    tavSlider* rate = createRateSlider(window.get());
    showWindow();
    // A slider with a picture rail keeps the rail's 226 x 16 pixels whatever size is asked;
    // setGeometry moves it but keeps that width, and a resize in twips (6000 = 400 pixels) snaps
    // back to 3390 twips.
    rate->resize(300, 40);
    EXPECT_EQ(rate->size(), QSize(226, 16));
    rate->setGeometry(10, 20, 100, 16);
    EXPECT_EQ(rate->geometry(), QRect(10, 20, 226, 16));
    rate->resizeTwips(6000, 240);
    EXPECT_EQ(rate->size(), QSize(226, 16));
    EXPECT_EQ(rate->sizeTwips(), QSize(3390, 240));

    // A drawn rail keeps the width it is given, and takes the thumb's height.
    tavSlider drawn(window.get());
    drawn.initNew();
    drawn.model().setOrientation(0);
    drawn.resize(300, 40);
    drawn.show();
    // 300 pixels times 15 gives the 4500 twips; the asked height of 40 becomes the thumb's 16.
    EXPECT_EQ(drawn.size(), QSize(300, 16));
    EXPECT_EQ(drawn.sizeTwips(), QSize(4500, 240));
}

TEST_F(SliderWidget, RealMouseDragMovesTheThumbAndTheValue) {
    tavSlider* rate = createRateSlider(window.get());
    showWindow();
    SliderEventLog log(*rate);
    QSignalSpy valueChanged(rate, &tavSlider::ValueChanged);

    // With Shift held, the press logs MouseDown(1), while the release without a modifier logs
    // MouseUp(0). x 8 is the middle of the 16-pixel thumb at rest.
    QTest::mousePress(rate, Qt::LeftButton, Qt::ShiftModifier, QPoint(8, 8));
    EXPECT_TRUE(rate->model().Dragging());
    // The thumb travels 226 - 16 = 210 pixels over Max 10, so each step is 21 pixels: 63 / 21 = 3,
    // and thumbLeft is 3 x 21.
    QTest::mouseMove(rate, QPoint(71, 9)); // 63 pixels: three steps of 21
    EXPECT_EQ(rate->Value(), 3);
    EXPECT_DOUBLE_EQ(rate->model().thumbLeft(), 63.0);
    // A move past the rail clamps to Max: value 10, thumbLeft 10 x 21 = 210.
    QTest::mouseMove(rate, QPoint(400, 8)); // past the end, outside the control
    EXPECT_EQ(rate->Value(), 10);
    EXPECT_DOUBLE_EQ(rate->model().thumbLeft(), 210.0);
    QTest::mouseRelease(rate, Qt::LeftButton, Qt::NoModifier, QPoint(218, 8));
    EXPECT_FALSE(rate->model().Dragging());

    // Each value change raises ValueChanged and then its Changed:Value notice; reaching Max puts
    // ArrivedLast between the two. On release, Click comes before MouseUp.
    EXPECT_EQ(log.take(), (Events{"MouseDown(1)", "ValueChanged", "Changed:Value", "ValueChanged",
                                  "ArrivedLast", "Changed:Value", "Click", "MouseUp(0)"}));
    // Two changes in all: to 3 and then to 10.
    EXPECT_EQ(valueChanged.count(), 2);
    // The retained image shows the thumb at the end of the rail.
    EXPECT_EQ(pixel(*rate, 218, 8), rate->model().SliderIcon().pixel(8, 8));
}

TEST_F(SliderWidget, DisabledSliderIgnoresADragButReportsTheClick) {
    tavSlider* rate = createRateSlider(window.get());
    showWindow();
    // While disabled, the press and move change nothing and raise no MouseDown or MouseUp, yet the
    // release still raises Click.
    rate->model().setEnabled(false);
    SliderEventLog log(*rate);
    QTest::mousePress(rate, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QTest::mouseMove(rate, QPoint(120, 8));
    QTest::mouseRelease(rate, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(rate->Value(), 0);
    EXPECT_EQ(log.take(), (Events{"Click"}));
}

TEST_F(SliderWidget, RetainedImageHoldsBackgroundPictureRailAndThumb) {
    tavSlider* rate = createRateSlider(window.get());
    showWindow();
    // Value 10 puts the thumb at x 210..225, so widget x 218 is the thumb's x 8.
    rate->setValue(10);
    const QImage thumb = rate->model().SliderIcon();
    const QImage rail = rate->model().RailPicture();
    const QRgb background = qRgb(124, 26, 215);
    // The rail picture sits at (2, 4), so widget (100, 4) is its row 0 and (100, 11) its row 7.
    // Rows 1 and 14 lie outside it and show the background.
    const struct {
        int x, y;
        QRgb expected;
    } cases[] = {
        {218, 8, thumb.pixel(8, 8)}, // thumb at 210..225
        {8, 8, rail.pixel(6, 4)},    // rail picture at (2, 4)
        {100, 4, rail.pixel(98, 0)}, {100, 11, rail.pixel(98, 7)},
        {100, 1, background},        {100, 14, background},
    };
    const QImage image = rate->grab().toImage();
    ASSERT_EQ(image.size(), QSize(226, 16));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(image.pixel(c.x, c.y), c.expected);
    }
}

// Each palette role gets its own pure colour, so every groove row shows which role painted it.
TEST_F(SliderWidget, DrawnRailStylesBevelTheGroove) {
    tavSlider slider(window.get());
    QPalette pal = slider.palette();
    const QColor light(255, 0, 0), midlight(0, 255, 0), dark(0, 0, 255), shadow(255, 255, 0);
    pal.setColor(QPalette::Light, light);
    pal.setColor(QPalette::Midlight, midlight);
    pal.setColor(QPalette::Dark, dark);
    pal.setColor(QPalette::Shadow, shadow);
    slider.setPalette(pal);
    slider.initNew();
    slider.model().setOrientation(0);
    // 4500 twips is 300 pixels; the groove's rows 6 to 9 are read at x 100.
    slider.resizeTwips(4500, 240); // groove: x 6..293, y 6..9
    showWindow();
    const QColor bg(124, 26, 215);
    // Style 0 draws dark and shadow above midlight and light, and style 1 swaps the pairs. Style 2
    // draws only the outer rows and style 3 only the inner ones; styles 4 and 7 leave the
    // background.
    const struct {
        int style;
        QColor outerTop, innerTop, innerBottom, outerBottom;
    } cases[] = {
        {0, dark, shadow, midlight, light},
        {1, midlight, light, dark, shadow},
        {2, dark, bg, bg, light},
        {3, bg, light, dark, bg},
        {4, bg, bg, bg, bg},
        {7, bg, bg, bg, bg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // Row 3, above the groove, stays the background under every style.
        slider.model().setRailStyle(c.style);
        const QImage image = slider.grab().toImage();
        EXPECT_EQ(image.pixelColor(100, 6), c.outerTop);
        EXPECT_EQ(image.pixelColor(100, 7), c.innerTop);
        EXPECT_EQ(image.pixelColor(100, 8), c.innerBottom);
        EXPECT_EQ(image.pixelColor(100, 9), c.outerBottom);
        EXPECT_EQ(image.pixelColor(100, 3), bg);
    }
}

TEST_F(SliderWidget, BackColorShowsBeyondTheBackgroundPicture) {
    tavSlider slider(window.get());
    slider.initNew();              // vertical, drawn rail
    // 7500 twips is 500 pixels, so rows 446 to 499 lie below the background picture and show the
    // back colour.
    slider.resizeTwips(240, 7500); // 16 x 500 pixels: taller than the 446-pixel background
    showWindow();
    // The byte order is 0x00BBGGRR, so 0x0000FF00 has GG = FF: pure green, read at y 460, while y
    // 400 still shows the picture.
    slider.model().setBackColor(0x0000FF00); // 0x00BBGGRR: green
    EXPECT_EQ(slider.size(), QSize(16, 500));
    EXPECT_EQ(QColor(pixel(slider, 1, 460)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(pixel(slider, 1, 400)), QColor(124, 26, 215));
}
