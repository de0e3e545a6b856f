// The picture push-button on a real window: pictures for each state, push and toggle
// clicks, presses dragged off and back, the buttons that do not click, Enabled, and the
// property store. Needs a display (xvfb-run -a).

#include "skin/btn.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vd::skin;

namespace {

QPixmap solid(QColor c) {
    QPixmap p(40, 30);
    p.fill(c);
    return p;
}

class Btn : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        b = new btn(&window);
        b->setGeometry(100, 100, 40, 30);
        b->setUpPicture(up);
        b->setDownPicture(down);
        b->setDisablePicture(disabled);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Which picture is shown: "up", "down", "disabled" or "?".
    std::string shown() const {
        // Matches by cache key, not by pixels, so it names a picture only while the shown pixmap
        // shares data with one of the three set in SetUp; anything else reads as "?".
        const qint64 k = b->shownPicture().cacheKey();
        return k == up.cacheKey()         ? "up"
               : k == down.cacheKey()     ? "down"
               : k == disabled.cacheKey() ? "disabled"
                                          : "?";
    }
    QWidget window;
    btn* b = nullptr;
    // Each solid() call makes its own pixmap, so the three pictures have different cache keys even
    // though all are 40 x 30, the button's own size.
    QPixmap up = solid(Qt::green), down = solid(Qt::blue), disabled = solid(Qt::gray);
};

TEST_F(Btn, PushAndToggleClicks) {
    QSignalSpy clicks(b, &btn::Click);
    const QPoint in(10, 10);
    // Each row is one left click: style, the value before it, the picture while held and after,
    // and the value after.
    struct Step {
        qint32 style, valueBefore;
        std::string whilePressed, after;
        qint32 valueAfter;
    } steps[] = {
        {0, 0, "down", "up", 0},   // push button
        {1, 0, "down", "down", 1}, // toggle: pressed stays down
        {1, 1, "up", "up", 0},     // and back
        {1, 2, "up", "down", -1},  // 2 is "pressed" too; a click makes it 1 - 2
    };
    // The spy lives across the whole loop, so the expected count grows by one per row rather than
    // being reset.
    int expectedClicks = 0;
    for (const Step& s : steps) {
        b->setStyle(s.style);
        b->setValue(s.valueBefore);
        QTest::mousePress(b, Qt::LeftButton, {}, in);
        EXPECT_EQ(shown(), s.whilePressed) << s.style << "/" << s.valueBefore;
        QTest::mouseRelease(b, Qt::LeftButton, {}, in);
        EXPECT_EQ(shown(), s.after) << s.style << "/" << s.valueBefore;
        EXPECT_EQ(b->Value(), s.valueAfter) << s.style << "/" << s.valueBefore;
        EXPECT_EQ(clicks.count(), ++expectedClicks);
        // The last button is reported as the Qt::MouseButton value: left 1, right 2, middle 4.
        EXPECT_EQ(b->mintLastButton(), 1);
    }
}

TEST_F(Btn, OnlyTheLeftButtonClicks) {
    QSignalSpy clicks(b, &btn::Click);
    b->setStyle(1);
    // Even on a toggle (style 1), neither button changes the picture or the value, although
    // mintLastButton still records it.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(b, button, {}, QPoint(10, 10));
        EXPECT_EQ(shown(), "up");
        EXPECT_EQ(b->Value(), 0);
        EXPECT_EQ(b->mintLastButton(), button == Qt::RightButton ? 2 : 4);
    }
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(Btn, APressDraggedOffAndBack) {
    QSignalSpy clicks(b, &btn::Click);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    // The button is 40 x 30, so (40, 30) still counts as over it and (41, 30) or x = -1 do not.
    const struct {
        QPoint at;
        const char* look;
    } moves[] = {
        {{60, 10}, "up"}, {{40, 30}, "down"}, // the edges count as over
        {{41, 30}, "up"}, {{5, 5}, "down"},   {{-1, 5}, "up"},
    };
    for (const auto& m : moves) {
        // Built by hand so that each move carries the held left button, as a drag of the press
        // begun above.
        QMouseEvent move(QEvent::MouseMove, m.at, b->mapToGlobal(m.at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(b, &move);
        EXPECT_EQ(shown(), m.look) << m.at.x() << "," << m.at.y();
    }
    // The last move left the pointer off the control, so this release gives no click.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-1, 5)); // released off the control
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(Btn, DisabledShowsItsPictureAndTakesNoClicks) {
    QSignalSpy clicks(b, &btn::Click);
    for (qint32 style : {0, 1}) {
        b->setStyle(style);
        // Value 1 is set before disabling, so for style 1 the button would otherwise show "down";
        // disabled must win over it.
        b->setValue(1);
        b->setEnabled(false);
        EXPECT_EQ(shown(), "disabled");
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(clicks.count(), 0);
        b->setEnabled(true);
    }
    // After the loop, style 1 with value 1 and enabled again.
    EXPECT_EQ(shown(), "down"); // a pressed toggle
}

TEST_F(Btn, PropertiesInTheStore) {
    QSignalSpy changed(b, &btn::propertyChanged);
    b->setStyle(1);
    b->setBackColor(0x123456);
    // One signal for each setter call.
    EXPECT_EQ(changed.count(), 2);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b->Value(), 1);
    EXPECT_EQ(changed.count(), 2); // a click's new value is not marked changed

    vd::PropertyStore store;
    b->save(store);
    EXPECT_EQ(store.read(QStringLiteral("Style")).toInt(), 1);
    EXPECT_EQ(store.read(QStringLiteral("Value")).toInt(), 1);
    EXPECT_EQ(store.read(QStringLiteral("BackColor")).toUInt(), 0x123456u);
    // Properties still at their defaults are left out of the store.
    EXPECT_FALSE(store.contains(QStringLiteral("ForeColor"))); // at its default
    EXPECT_FALSE(store.contains(QStringLiteral("Enabled")));
    EXPECT_FALSE(store.contains(QStringLiteral("Font")));

    // A stored Enabled = False shows the disabled picture; the input stays on.
    store.write(QStringLiteral("Enabled"), false, true);
    btn copy(&window);
    copy.restore(store);
    EXPECT_FALSE(copy.Enabled());
    // The stored Enabled only changes the picture; Qt's own enabled state stays on, so the widget
    // still takes input.
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_EQ(copy.shownPicture().cacheKey(), copy.DisablePicture().cacheKey());
    EXPECT_EQ(copy.Value(), 1);
    EXPECT_EQ(copy.Style(), 1);
    EXPECT_EQ(copy.BackColor(), 0x123456u);
    // Only the size is compared: 40 x 30, as set in SetUp.
    EXPECT_EQ(copy.UpPicture().size(), up.size());
}

TEST_F(Btn, SpaceClicksTheFocusedButton) {
    QSignalSpy clicks(b, &btn::Click);
    b->setStyle(1);
    // The window is already shown and exposed, so the button can take focus and receive the key.
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(b->Value(), 1);
}

} // namespace
