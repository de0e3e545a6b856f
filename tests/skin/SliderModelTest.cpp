// The slider's logic without a window: thumb arithmetic, value changes and their events,
// refused values, min/Max rules, mouse handling and the resize routine.
#include "SliderTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace vd::skin;
using vd::skin::test::restoreAsOnMainWindow;
using vd::skin::test::SliderEventLog;
using Events = std::vector<std::string>;

namespace {

constexpr int L = SliderButton::Left;
constexpr int R = SliderButton::Right;

// Each test starts from a slider restored with the main window's RateSldr design values:
// horizontal, RailStyle 99 with the 222 x 8 rail picture, min 0, Max 10, value 0, and 3390 x 240
// twips.
class RateSliderModel : public ::testing::Test {
protected:
    void SetUp() override { restoreAsOnMainWindow(rate, QStringLiteral("RateSldr")); }
    SliderModel rate;
};

} // namespace

// --- Thumb arithmetic ---------------------------------------------------------------------------

TEST_F(RateSliderModel, TravelIs210PixelsAndEachValueSitsOnAMultipleOf21) {
    // Travel is the surface width less the thumb width, 226 - 16 = 210 pixels; over a range of 10
    // each step is 21 pixels, so value v puts the thumb's left edge at 21 * v.
    ASSERT_EQ(rate.surfaceWidth(), 226);
    ASSERT_EQ(rate.thumbWidth(), 16);
    for (int v = 0; v <= 10; ++v) {
        SCOPED_TRACE(v);
        rate.setValue(v);
        EXPECT_DOUBLE_EQ(rate.thumbLeft(), 21.0 * v);
        EXPECT_DOUBLE_EQ(rate.thumbTop(), 0.0);
    }
}

// VolumeSldr has the same 210-pixel travel but Max 100, so a step is 2.1 pixels and the thumb can
// sit between pixels: value 99 gives 207.9.
TEST(SliderArithmetic, VolumeSliderPlacesFractionalSteps) {
    SliderModel volume;
    restoreAsOnMainWindow(volume, QStringLiteral("VolumeSldr"));
    const struct {
        int value;
        double left;
    } cases[] = {{1, 2.1}, {50, 105.0}, {99, 207.9}, {100, 210.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        volume.setValue(c.value);
        // EXPECT_NEAR rather than an exact match, since 2.1 * v is not exact in binary floating
        // point.
        EXPECT_NEAR(volume.thumbLeft(), c.left, 1e-9);
    }
}

// Rounding is half to even, so a thumb exactly halfway between two steps takes the even value.
TEST_F(RateSliderModel, DraggedThumbSnapsToTheNearestValueTiesToEven) {
    const struct {
        double thumbLeft; // where the drag puts the thumb's left edge
        int value;
    } cases[] = {
        {10.5, 0}, {31.5, 2},  {52.5, 2},  {73.5, 4},   {10.4, 0},
        {10.6, 1}, {115.4, 5}, {199.4, 9}, {199.5, 10}, {0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thumbLeft);
        // Each case starts from value 0 with the thumb's left edge at 0, so a press at x = 5 lands
        // 5 pixels into the thumb.
        rate.setValue(0);
        rate.mouseDown(L, 0, 5, 8); // grabbed 5 pixels inside the thumb
        ASSERT_TRUE(rate.Dragging());
        // GrabX keeps the press's offset from the thumb's left edge; later moves subtract it to
        // find where the left edge goes.
        ASSERT_FLOAT_EQ(rate.GrabX(), 5.0f);
        // Moving to 5 + t puts the left edge at t, and the value is t / 21 rounded half to even:
        // 10.5 is 0.5 steps and gives 0, 31.5 is 1.5 and gives 2, 52.5 is 2.5 and also gives 2,
        // 199.5 is 9.5 and gives 10.
        rate.mouseMove(L, 0, 5 + c.thumbLeft, 8);
        EXPECT_EQ(rate.Value(), c.value);
        // The thumb does not stay where the pointer put it; it snaps to the position of the value
        // it rounded to.
        EXPECT_DOUBLE_EQ(rate.thumbLeft(), 21.0 * c.value);
        // Releasing over the snapped thumb ends the drag, so the next case starts with no drag in
        // progress.
        rate.mouseUp(L, 0, 5 + rate.thumbLeft(), 8);
        EXPECT_FALSE(rate.Dragging());
    }
}

TEST_F(RateSliderModel, DragPastEitherEndPinsTheThumbAndArrivesOnce) {
    SliderEventLog log(rate);
    // Press at the thumb's centre, 8 pixels in; take() then drops whatever the press itself
    // logged.
    rate.mouseDown(L, 0, 8, 8);
    log.take();

    // Past the far end: pinned at the travel, Max reached once.
    rate.mouseMove(L, 0, 400, 8);
    // A move to x = 400 would put the left edge at 400 - 8 = 392; it is clamped to the 210-pixel
    // travel.
    EXPECT_DOUBLE_EQ(rate.thumbLeft(), 210.0);
    EXPECT_EQ(rate.Value(), 10);
    // Reaching Max raises ValueChanged, then ArrivedLast, then Changed:Value, in that order.
    EXPECT_EQ(log.take(), (Events{"ValueChanged", "ArrivedLast", "Changed:Value"}));
    // Further moves past the end, including one to x = 219 (left edge 211) at another y, keep the
    // value at 10: each raises Changed:Value but no ValueChanged or ArrivedLast.
    rate.mouseMove(L, 0, 900, 8);
    rate.mouseMove(L, 0, 219, 3);
    EXPECT_DOUBLE_EQ(rate.thumbLeft(), 210.0);
    EXPECT_EQ(log.take(), (Events{"Changed:Value", "Changed:Value"}));

    // Back past the start: pinned at 0, min reached once.
    rate.mouseMove(L, 0, -300, 8);
    // Only the first of these two moves changes the value, so only it raises ValueChanged and
    // ArrivedFirst.
    rate.mouseMove(L, 0, -1000, 8);
    EXPECT_DOUBLE_EQ(rate.thumbLeft(), 0.0);
    EXPECT_EQ(rate.Value(), 0);
    EXPECT_EQ(log.take(),
              (Events{"ValueChanged", "ArrivedFirst", "Changed:Value", "Changed:Value"}));
}

TEST(SliderArithmetic, VerticalSliderHasMinAtTheBottom) {
    SliderModel model;
    model.initNew(sliderDesignIcon()); // vertical, drawn rail, 16 x 16 thumb
    // The width 900 is replaced by the thumb's 240 twips; the height 3390 twips is 226 pixels,
    // giving the same 210-pixel travel as the horizontal slider.
    model.setSizeTwips(900, 3390);
    ASSERT_EQ(model.sizeTwips(), QSize(240, 3390));
    // Value 0 puts the thumb at the bottom of its travel, with its top at 210.
    EXPECT_DOUBLE_EQ(model.thumbTop(), 210.0);
    model.setValue(10);
    EXPECT_DOUBLE_EQ(model.thumbTop(), 0.0);
    model.setValue(0);

    // Grab at 4 pixels below the thumb's top and drag it up by 31.5 pixels: 1.5 steps, so 2.
    model.mouseDown(L, 0, 8, 214);
    model.mouseMove(L, 0, 8, 214 - 31.5);
    // The thumb is 31.5 pixels above the bottom position, 1.5 steps of 21, which rounds to even as
    // 2; the thumb then snaps to 210 - 2 * 21.
    EXPECT_EQ(model.Value(), 2);
    EXPECT_DOUBLE_EQ(model.thumbTop(), 210.0 - 42.0);
    // y = -50 is above the surface; the thumb is clamped at the top, 0, and the value at Max.
    model.mouseMove(L, 0, 8, -50);
    EXPECT_EQ(model.Value(), 10);
    EXPECT_DOUBLE_EQ(model.thumbTop(), 0.0);
}

// --- Value changes -----------------------------------------------------------------------------

TEST_F(RateSliderModel, ValueChangeRaisesEventsInOrderAndRedrawsOnlyOnChange) {
    const struct {
        int from, to;
        Events events;
        bool redraw;
    } cases[] = {
        {0, 10, {"ValueChanged", "ArrivedLast", "Changed:Value"}, true},
        {10, 0, {"ValueChanged", "ArrivedFirst", "Changed:Value"}, true},
        {0, 5, {"ValueChanged", "Changed:Value"}, true},
        {5, 5, {"Changed:Value"}, false},
        {10, 10, {"Changed:Value"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // The starting value is set before the log and the spy exist, so its own events and redraw
        // are not counted.
        rate.setValue(c.from);
        SliderEventLog log(rate);
        QSignalSpy redraws(&rate, &SliderModel::redrawRequested);
        rate.setValue(c.to);
        // ValueChanged and the Arrived events come only when the value differs from the last
        // announced one; Changed:Value is raised on every set, even to the same value.
        EXPECT_EQ(log.take(), c.events);
        // A redraw is requested only when the value actually changes.
        EXPECT_EQ(redraws.count(), c.redraw ? 1 : 0);
        EXPECT_EQ(rate.Value(), c.to);
        EXPECT_EQ(rate.LastValue(), c.to);
        EXPECT_DOUBLE_EQ(rate.thumbLeft(), 21.0 * c.to);
    }
}

TEST(SliderValueChange, AfterRestoreTheLastAnnouncedValueIsZero) {
    // A stored non-zero value is announced when set; setting 0 announces nothing.
    const struct {
        int set;
        Events events;
    } cases[] = {
        {6, {"ValueChanged", "Changed:Value"}},
        {0, {"Changed:Value"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        vd::PropertyStore store = sliderDesignValues(QStringLiteral("RateSldr"));
        store.write(QStringLiteral("Value"), 6);
        SliderModel model;
        model.restore(store);
        model.setSizeTwips(3390, 240);
        EXPECT_EQ(model.Value(), 6);
        // Restore takes Value without announcing it, so LastValue stays 0: setting 6 differs from
        // it and raises ValueChanged, while setting 0 matches it and raises only Changed:Value,
        // with no ArrivedFirst although 0 is min.
        EXPECT_EQ(model.LastValue(), 0);
        // Sized as on the main window, the 226-pixel surface puts value 6 at 6 * 21 = 126.
        EXPECT_DOUBLE_EQ(model.thumbLeft(), 126.0);
        SliderEventLog log(model);
        model.setValue(c.set);
        EXPECT_EQ(log.take(), c.events);
        EXPECT_EQ(model.Value(), c.set);
    }
}

TEST_F(RateSliderModel, RefusedValuesLeaveTheControlUnchanged) {
    using Setter = void (SliderModel::*)(int);
    const struct {
        const char* what;
        Setter set;
        int value;
        int number;
        const char* description;
    } cases[] = {
        {"Value 11", &SliderModel::setValue, 11, 380, "Invalid property value"},
        {"Value -1", &SliderModel::setValue, -1, 380, "Invalid property value"},
        {"Value 40000", &SliderModel::setValue, 40000, 380, "Invalid property value"},
        {"Max = min", &SliderModel::setMax, 0, 380, "Invalid property value"},
        {"Max below min", &SliderModel::setMax, -5, 380, "Invalid property value"},
        {"Max -40000", &SliderModel::setMax, -40000, 380, "Invalid property value"},
        {"Max 40000", &SliderModel::setMax, 40000, 6, "Overflow"},
        {"Max 32768", &SliderModel::setMax, 32768, 6, "Overflow"},
        {"min = Max", &SliderModel::setMin, 10, 380, "Invalid property value"},
        {"min above Max", &SliderModel::setMin, 11, 380, "Invalid property value"},
        {"min -40000", &SliderModel::setMin, -40000, 6, "Overflow"},
        {"min -32769", &SliderModel::setMin, -32769, 6, "Overflow"},
    };
    // Value 4 puts the thumb at 4 * 21 = 84; each case checks that value, range and thumb are all
    // still as here.
    rate.setValue(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SliderEventLog log(rate);
        QSignalSpy redraws(&rate, &SliderModel::redrawRequested);
        try {
            (rate.*c.set)(c.value);
            // Reaching this line means the setter returned normally instead of throwing
            // PropertyError.
            ADD_FAILURE() << "not refused";
        } catch (const PropertyError& e) {
            // 380 is reported for a value outside min..Max and for a Max not above min or a min
            // not below Max; 6 for a Max above 32767 or a min below -32768. A Max of -40000, which
            // breaks both rules, is reported as 380.
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description().toStdString(), c.description);
        }
        EXPECT_EQ(rate.Value(), 4);
        EXPECT_EQ(rate.min(), 0);
        EXPECT_EQ(rate.Max(), 10);
        EXPECT_EQ(rate.Range(), 10);
        EXPECT_DOUBLE_EQ(rate.thumbLeft(), 84.0);
        // A refused set raises no event at all, not even Changed:Value, and asks for no redraw.
        EXPECT_TRUE(log.take().empty());
        EXPECT_EQ(redraws.count(), 0);
    }
}

TEST_F(RateSliderModel, WidestSixteenBitRangeIsAccepted) {
    rate.setMax(32767);
    rate.setMin(-32768);
    // Range is Max - min: 32767 - (-32768) = 65535, wider than a signed 16-bit value can hold, and
    // still accepted.
    EXPECT_EQ(rate.Range(), 65535);
    rate.setValue(32767);
    // A value at Max pins the thumb at the full 210-pixel travel, whatever the range.
    EXPECT_DOUBLE_EQ(rate.thumbLeft(), 210.0);
}

TEST_F(RateSliderModel, SettingMinMovesTheValueSettingMaxDoesNot) {
    rate.setValue(5);
    SliderEventLog log(rate);

    rate.setMin(3);
    // A new min moves the value onto it even though 5 was already above 3; the value then sits at
    // min, so ArrivedFirst is raised, and Changed:Min comes after the value events.
    EXPECT_EQ(rate.Value(), 3);
    EXPECT_EQ(rate.Range(), 7);
    EXPECT_DOUBLE_EQ(rate.thumbLeft(), 0.0);
    EXPECT_EQ(log.take(), (Events{"ValueChanged", "ArrivedFirst", "Changed:Value", "Changed:Min"}));

    rate.setValue(9);
    const double left = rate.thumbLeft();
    log.take();
    rate.setMax(5); // below the value: the value stays, the thumb does not move
    EXPECT_EQ(rate.Max(), 5);
    EXPECT_EQ(rate.Value(), 9);
    // Range follows Max - min even when the value lies outside it: 5 - 3 = 2.
    EXPECT_EQ(rate.Range(), 2);
    EXPECT_DOUBLE_EQ(rate.thumbLeft(), left);
    EXPECT_EQ(log.take(), (Events{"Changed:Max"}));

    // A new min equal to the last announced value announces nothing.
    rate.setMax(20);
    rate.setValue(4);
    log.take();
    // Value 4 was last announced by setValue(4), so moving it onto the new min 4 raises no
    // ValueChanged or ArrivedFirst.
    rate.setMin(4);
    EXPECT_EQ(rate.Value(), 4);
    EXPECT_EQ(log.take(), (Events{"Changed:Value", "Changed:Min"}));
}

// --- Mouse ---------------------------------------------------------------------------------------

TEST_F(RateSliderModel, MouseScripts) {
    // The thumb starts at 0..15 x 0..15; a drag to x = 71 from a grab at 8 puts it at 63 (value 3).
    const struct {
        const char* what;
        bool enabled;
        int pressButton;
        double pressX;
        double moveX;
        int releaseButton;
        double releaseX;
        Events events;
        int value;
    } cases[] = {
        {"drag and release on the thumb",
         true,
         L,
         8,
         71,
         L,
         71,
         {"MouseDown(1)", "ValueChanged", "Changed:Value", "Click", "MouseUp(1)"},
         3},
        {"release off the thumb",
         true,
         L,
         8,
         71,
         L,
         8,
         {"MouseDown(1)", "ValueChanged", "Changed:Value", "MouseUp(1)"},
         3},
        {"disabled: no drag, still a click", false, L, 8, 71, L, 8, {"Click"}, 0},
        {"disabled: release off the thumb", false, L, 8, 71, L, 100, {}, 0},
        {"right button starts no drag", true, R, 8, 71, R, 8, {}, 0},
        {"press beside the thumb", true, L, 100, 160, L, 100, {}, 0},
        {"press just past the thumb", true, L, 16, 80, L, 16, {}, 0},
        {"right release ends a left drag",
         true,
         L,
         8,
         71,
         R,
         71,
         {"MouseDown(1)", "ValueChanged", "Changed:Value", "MouseUp(1)"},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each script starts at value 0, thumb at 0..15, with Enabled set before logging so only
        // the mouse's own events are recorded.
        rate.setValue(0);
        rate.setEnabled(c.enabled);
        SliderEventLog log(rate);
        // Press, one move and release share y = 8, inside the thumb's height; only the buttons and
        // x positions vary by case.
        rate.mouseDown(c.pressButton, SliderShift::Shift, c.pressX, 8);
        rate.mouseMove(c.pressButton, SliderShift::Shift, c.moveX, 8);
        rate.mouseUp(c.releaseButton, SliderShift::Shift, c.releaseX, 8);
        // MouseDown and MouseUp are logged only for an enabled left press on the thumb, and x = 16
        // is already past a thumb covering 0..15. Click needs the release over the thumb where it
        // then lies: 63..78 after the drag, 0..15 when disabled. A right release ends a left drag
        // with the same MouseUp(1) but no Click.
        EXPECT_EQ(log.take(), c.events);
        EXPECT_EQ(rate.Value(), c.value);
        // Whatever the buttons, every script ends with no drag in progress.
        EXPECT_FALSE(rate.Dragging());
    }
}

TEST_F(RateSliderModel, ShiftChangedByAHandlerIsReadBack) {
    short seen = -1;
    QObject::connect(&rate, &SliderModel::MouseDown, &rate, [](short& shift) { shift = 7; });
    // With both objects in one thread these are direct connections, called in the order they were
    // made, so this handler runs after the first has replaced Ctrl with 7.
    QObject::connect(&rate, &SliderModel::MouseDown, &rate,
                     [&seen](short& shift) { seen = shift; });
    rate.mouseDown(L, SliderShift::Ctrl, 8, 8);
    EXPECT_EQ(seen, 7); // every handler sees the same by-reference value
}

// --- Resize routine ------------------------------------------------------------------------------

TEST(SliderResize, ResizeRoutineSizesPlacesAndSetsTheRailRect) {
    // The rail picture is 222 x 8 pixels; the picture-rail cases below are sized from it.
    const QImage rail(QStringLiteral(":/skin/slider/rail.png"));
    ASSERT_EQ(rail.size(), QSize(222, 8));
    const struct {
        const char* what;
        int orientation;
        int railStyle;
        bool railPicture;
        QSize given;    // twips
        QSize expected; // twips
        double thumbLeft, thumbTop;
        int railLeft, railTop, railRight, railBottom;
    } cases[] = {
        {"picture rail, horizontal", 0, 99, true, {5000, 500}, {3390, 240}, 0, 0, 6, 6, 220, 10},
        {"picture rail, vertical", 1, 99, true, {1000, 1000}, {3330, 180}, 103, -4, 6, 6, 10, 6},
        {"drawn rail, horizontal", 0, 0, false, {4500, 900}, {4500, 240}, 0, 0, 6, 6, 294, 10},
        {"drawn rail, horizontal, no width", 0, 2, false, {0, 900}, {240, 240}, 0, 0, 6, 6, 10, 10},
        {"drawn rail, vertical", 1, 1, false, {900, 3390}, {240, 3390}, 0, 210, 6, 6, 10, 220},
        {"drawn rail, vertical, no height", 1, 3, false, {900, 0}, {240, 240}, 0, 0, 6, 6, 10, 10},
        {"rail style 99 without picture",
         0,
         99,
         false,
         {4500, 900},
         {4500, 240},
         0,
         0,
         6,
         6,
         294,
         10},
        {"picture kept but style 4", 0, 4, true, {4500, 900}, {4500, 240}, 0, 0, 6, 6, 294, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SliderModel model;
        model.initNew(sliderDesignIcon());
        model.setOrientation(c.orientation);
        model.setRailStyle(c.railStyle);
        // A picture sizes the control only together with RailStyle 99; style 99 without a picture,
        // or a picture with style 4, gives the drawn-rail result.
        if (c.railPicture)
            model.setRailPicture(rail);
        // At 15 twips a pixel, a horizontal picture rail becomes 226 x 16 pixels (3390 x 240)
        // whatever size is asked; a drawn rail keeps its length, takes the thumb's 16 pixels
        // across, and a length of 0 becomes one thumb, 240 twips.
        model.setSizeTwips(c.given.width(), c.given.height());
        EXPECT_EQ(model.sizeTwips(), c.expected);
        EXPECT_DOUBLE_EQ(model.thumbLeft(), c.thumbLeft);
        EXPECT_DOUBLE_EQ(model.thumbTop(), c.thumbTop);
        // For drawn rails and the horizontal picture rail the rect is inset 6 pixels from each end
        // and spans 6..10 across: 4500 twips is 300 pixels, so the right edge is 300 - 6 = 294.
        EXPECT_EQ(model.railRectLeft(), c.railLeft);
        EXPECT_EQ(model.railRectTop(), c.railTop);
        EXPECT_EQ(model.railRectRight(), c.railRight);
        EXPECT_EQ(model.railRectBottom(), c.railBottom);
    }
}

TEST(SliderResize, OtherOrientationKeepsTheGivenSize) {
    SliderModel model;
    model.initNew(sliderDesignIcon());
    // Orientation 2 is neither horizontal (0) nor vertical (1), and the resize routine leaves the
    // given size alone.
    model.setOrientation(2);
    model.setSizeTwips(1500, 600);
    EXPECT_EQ(model.sizeTwips(), QSize(1500, 600));
    // No way to read a value from the thumb: a drag leaves the value alone.
    model.setMin(3);
    // Press at the thumb's centre wherever it ended up; the press still starts a drag.
    const double x = model.thumbLeft() + 8;
    const double y = model.thumbTop() + 8;
    model.mouseDown(L, 0, x, y);
    ASSERT_TRUE(model.Dragging());
    model.mouseMove(L, 0, x + 50, y + 50);
    EXPECT_EQ(model.Value(), 3);
}

TEST_F(RateSliderModel, ResizeThatChangesTheSizeIsAnnounced) {
    QSignalSpy sizes(&rate, &SliderModel::sizeChanged);
    rate.setSizeTwips(3390, 240); // nothing to change
    EXPECT_EQ(sizes.count(), 0);
    rate.setSizeTwips(6000, 240); // snaps back to the rail's width
    // The request differs from the size the routine settles on, so it is announced with the
    // settled size, even though that equals the size before.
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(sizes.at(0).at(0).toSize(), QSize(3390, 240));
    rate.setValue(10);
    rate.setOrientation(1); // vertical with the picture rail: as wide as the rail, 8 + 4 high
    EXPECT_EQ(rate.sizeTwips(), QSize(3330, 180));
    // Changing the orientation runs the resize routine too, which gives the second announcement.
    EXPECT_EQ(sizes.count(), 2);
}

TEST(SliderResize, NoTravelOrNoRangeKeepsTheThumbAtTheStart) {
    // A control as wide as its thumb, and one restored with Max equal to min.
    SliderModel narrow;
    narrow.initNew(sliderDesignIcon());
    narrow.setOrientation(0);
    // 240 twips is exactly one thumb wide, leaving no travel, so the thumb stays at 0 even for
    // value 5.
    narrow.setSizeTwips(240, 240);
    narrow.setValue(5);
    EXPECT_DOUBLE_EQ(narrow.thumbLeft(), 0.0);
    narrow.mouseDown(L, 0, 8, 8);
    narrow.mouseMove(L, 0, 50, 8);
    // With no travel a drag leaves the value at min, 0, not at the 5 set before.
    EXPECT_EQ(narrow.Value(), 0);

    vd::PropertyStore store;
    store.write(QStringLiteral("Orientation"), 0);
    store.write(QStringLiteral("Min"), 4);
    // Max equal to min is taken from a store, although setMax refuses it with 380.
    store.write(QStringLiteral("Max"), 4);
    store.write(QStringLiteral("Value"), 4);
    store.write(QStringLiteral("SliderIcon"), sliderDesignIcon());
    SliderModel empty;
    empty.restore(store);
    empty.setSizeTwips(3390, 240);
    EXPECT_EQ(empty.Range(), 0);
    // With Range 0 the thumb stays at the start and a drag does not change the value.
    EXPECT_DOUBLE_EQ(empty.thumbLeft(), 0.0);
    empty.mouseDown(L, 0, 8, 8);
    empty.mouseMove(L, 0, 120, 8);
    EXPECT_EQ(empty.Value(), 4);
}
