// The skin's layout on real widgets: the resize registry, the splitter bars (their step rules
// and a real mouse drag), the proportional layout of buttons and sliders, and the hover
// pictures of picture buttons. Needs a display (xvfb-run -a).

#include "skin/HoverPictures.h"
#include "skin/MainBand.h"
#include "skin/PictureButton.h"
#include "skin/ProportionalLayout.h"
#include "skin/ResizeRegistry.h"
#include "skin/SkinArt.h"
#include "skin/SliderDesign.h"
#include "skin/Splitter.h"
#include "skin/TwipsGeometry.h"
#include "skin/tavSlider.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <future>
#include <gtest/gtest.h>

using namespace vd::skin;

namespace {

void expectTwips(const QWidget* w, const QRectF& expected, const char* what) {
    const QRectF t = twipsGeometry(w);
    EXPECT_NEAR(t.left(), expected.left(), 0.01) << what;
    EXPECT_NEAR(t.top(), expected.top(), 0.01) << what;
    EXPECT_NEAR(t.width(), expected.width(), 0.01) << what;
    EXPECT_NEAR(t.height(), expected.height(), 0.01) << what;
}

// Moves the real pointer to a point of `widget` and waits until the window system's move has
// been handled: it goes to the control under the point, and on to its parents while nobody
// takes it. A pointer already at the point would make no move: it is moved off by a pixel
// first.
void moveTo(QWidget* widget, QPoint at) {
    struct Watch : QObject {
        int moves = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseMove)
                ++moves;
            return false;
        }
    };
    const QPoint target = widget->mapToGlobal(at);
    for (const QPoint& to : {target + QPoint(1, 0), target}) {
        if (to != target && QCursor::pos() != target)
            continue;
        Watch watch;
        qApp->installEventFilter(&watch);
        QCursor::setPos(to);
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch.moves > 0; }, 5000))
            << "no move at " << at.x() << "," << at.y();
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&watch);
    }
}

// The main window's band: the tree, the list, the pane and the two bars between them,
// registered by the program's own registration.
class Band : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600); // 12000 x 9000 twips
        for (QWidget** w : {&tree, &list, &pane})
            *w = new QWidget(&window);
        bar1 = new splitbar(&window);
        bar2 = new splitbar(&window);
        registry.setrequiedform(&window);
        registerMainBand(registry, {tree, list, pane, bar1, bar2});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        registry.resize();
    }
    // One step of a drag of `bar` by `d` twips, in the window as it is.
    void step(splitbar* bar, float d) {
        bar->splitter().resize(d, 0, float(twipsHeight(&window)), float(twipsWidth(&window)), 0, 0);
    }
    QWidget window;
    QWidget *tree = nullptr, *list = nullptr, *pane = nullptr;
    splitbar *bar1 = nullptr, *bar2 = nullptr;
    ResizeRegistry registry;
};

TEST_F(Band, TheRegistryPlacesEachControlByItsPercentages) {
    struct Case {
        QSize window; // pixels
        QRectF tree, list, pane, bar1, bar2;
    } cases[] = {
        {{800, 600},
         {120, 1620, 2040, 6300},
         {2280, 1620, 2160, 6300},
         {4560, 1620, 7320, 6300},
         {2160, 1620, 135, 6300},
         {4440, 1620, 135, 6300}},
        {{1024, 768},
         {153.6, 2073.6, 2611.2, 8064},
         {2918.4, 2073.6, 2764.8, 8064},
         {5836.8, 2073.6, 9369.6, 8064},
         {2764.8, 2073.6, 135, 8064},
         {5683.2, 2073.6, 135, 8064}},
    };
    for (const Case& c : cases) {
        window.resize(c.window);
        registry.resize();
        expectTwips(tree, c.tree, "tree");
        expectTwips(list, c.list, "list");
        expectTwips(pane, c.pane, "pane");
        expectTwips(bar1, c.bar1, "bar 1");
        expectTwips(bar2, c.bar2, "bar 2");
    }
    // On the screen the neighbours meet: the tree ends where the first bar begins.
    window.resize(800, 600);
    registry.resize();
    EXPECT_EQ(tree->geometry(), QRect(8, 108, 136, 420));
    EXPECT_EQ(tree->geometry().right() + 1, bar1->geometry().left());
    EXPECT_EQ(bar1->width(), 9);
}

TEST_F(Band, AWindowUnder2000TwipsEitherWayMovesNothing) {
    const QRectF before = twipsGeometry(pane);
    for (const QSize s : {QSize(133, 600), QSize(800, 133)}) { // 1995 twips
        window.resize(s);
        registry.resize();
        expectTwips(pane, before, "pane");
    }
    window.resize(134, 134); // 2010 twips: laid out
    registry.resize();
    expectTwips(pane, QRectF(38 * 20.1, 20.1 * 18, 61 * 2010 / 100.0, 20.1 * 70), "pane");
}

TEST_F(Band, ADragIsUndoneByTheNextLayout) {
    step(bar1, -300);
    ASSERT_NEAR(twipsGeometry(tree).width(), 1740, 0.01);
    registry.resize();
    expectTwips(tree, {120, 1620, 2040, 6300}, "tree");
    expectTwips(bar1, {2160, 1620, 135, 6300}, "bar 1");
    expectTwips(list, {2280, 1620, 2160, 6300}, "list");
}

TEST(Registry, EntriesApplyInOrderAndZeroKeepsASide) {
    QWidget window;
    window.resize(800, 600);
    auto* c = new QWidget(&window);
    setTwipsGeometry(c, QRectF(15, 30, 450, 600));
    ResizeRegistry empty;
    empty.resize(); // neither bound nor filled: nothing happens
    ResizeRegistry registry;
    registry.setrequiedform(&window);
    registry.Register(c, 10, 10, 10, 10);
    registry.Register(c, 50, 0, 0, 120); // the later entry wins where it sets a side
    registry.resize();
    expectTwips(c, {6000, 900, 1200, 10800}, "control");
    EXPECT_EQ(registry.entries().size(), 2);
}

TEST(Splitter, SideNamesInAnyCaseAndNothingElse) {
    struct Case {
        const char* mode;
        int left, right, up, down;
        const char* movemode;
    } cases[] = {
        {"Left", 1, 0, 0, 0, "LR"},   {"LEFT", 1, 0, 0, 0, "LR"}, {"left ", 0, 0, 0, 0, ""},
        {"Right", 0, 1, 0, 0, "LR"},  {"up", 0, 0, 1, 0, "UD"},   {"DOWN", 0, 0, 0, 1, "UD"},
        {"sideways", 0, 0, 0, 0, ""},
    };
    QWidget control;
    for (const Case& c : cases) {
        split s;
        s.regrister(&control, QString::fromLatin1(c.mode));
        EXPECT_EQ(s.LeftSide().size(), c.left) << c.mode;
        EXPECT_EQ(s.RightSide().size(), c.right) << c.mode;
        EXPECT_EQ(s.UpSide().size(), c.up) << c.mode;
        EXPECT_EQ(s.DownSide().size(), c.down) << c.mode;
        EXPECT_EQ(s.movemode, QString::fromLatin1(c.movemode)) << c.mode;
        EXPECT_EQ(s.iscanmove(), c.movemode[0] != 0) << c.mode;
    }
    split s;
    s.regrister(&control, QStringLiteral("left"));
    s.movemode = QStringLiteral("lr"); // the test is exact
    EXPECT_FALSE(s.iscanmove());
}

// Each step moves the bar and its neighbours by the same whole number of twips, within the
// limits: the left side keeps 700 twips, the right side keeps a positive width, the bar keeps
// 700 twips from either edge of the window.
TEST_F(Band, StepsWithinTheLimits) {
    struct Case {
        const char* what;
        int bar;
        float d;
        double barLeft, leftWidth, rightLeft, rightWidth;
    } cases[] = {
        {"1340 to the left leaves the tree 700 wide", 1, -1340, 820, 700, 940, 3500},
        {"a twip further is refused", 1, -1, 820, 700, 940, 3500},
        {"back to the right", 1, 1340, 2160, 2040, 2280, 2160},
        {"the list down to 1 twip", 1, 2159, 4319, 4199, 4439, 1},
        {"but not to 0", 1, 1, 4319, 4199, 4439, 1},
        {"back", 1, -2159, 2160, 2040, 2280, 2160},
        {"ties round to even: -0.5 is no move", 1, -0.5f, 2160, 2040, 2280, 2160},
        {"1.5 is 2", 1, 1.5f, 2162, 2042, 2282, 2158},
        {"2.5 is 2", 1, 2.5f, 2164, 2044, 2284, 2156},
        {"back", 1, -4, 2160, 2040, 2280, 2160},
        {"the second bar stops 700 twips inside the right edge", 2, 6725, 4440, 2160, 4560, 7320},
        {"a twip less moves", 2, 6724, 11164, 8884, 11284, 596},
    };
    for (const Case& c : cases) {
        splitbar* bar = c.bar == 1 ? bar1 : bar2;
        QWidget* leftSide = c.bar == 1 ? tree : list;
        QWidget* rightSide = c.bar == 1 ? list : pane;
        step(bar, c.d);
        EXPECT_NEAR(twipsGeometry(bar).left(), c.barLeft, 0.01) << c.what;
        EXPECT_NEAR(twipsGeometry(leftSide).width(), c.leftWidth, 0.01) << c.what;
        EXPECT_NEAR(twipsGeometry(rightSide).left(), c.rightLeft, 0.01) << c.what;
        EXPECT_NEAR(twipsGeometry(rightSide).width(), c.rightWidth, 0.01) << c.what;
    }
}

// On a wide screen a bar goes past 32767 twips (about 2184 pixels) with its neighbours.
TEST_F(Band, ABarOnAWideScreenKeepsWithItsNeighbours) {
    window.resize(3000, 600); // 45000 twips
    registry.resize();
    const double barLeft = twipsGeometry(bar2).left(), paneLeft = twipsGeometry(pane).left();
    step(bar2, 20000);
    EXPECT_NEAR(twipsGeometry(bar2).left(), barLeft + 20000, 0.51);
    EXPECT_NEAR(twipsGeometry(pane).left(), paneLeft + 20000, 0.01);
    EXPECT_GT(twipsGeometry(bar2).left(), 32767);
}

TEST_F(Band, TheBarsDoNotKnowOfEachOther) {
    // The first bar may be dragged onto the second as long as the list keeps a positive width.
    step(bar1, 2159);
    EXPECT_GT(twipsGeometry(bar1).right(), twipsGeometry(bar2).left());
    EXPECT_NEAR(twipsGeometry(list).width(), 1, 0.01);
}

// A real drag with the mouse on the bar's strip: the bar follows the pointer, the tree and
// the list change width by the same amount, the list's right edge stays.
TEST_F(Band, ARealMouseDrag) {
    QLabel* strip = bar1->Label();
    QSignalSpy downs(bar1, &splitbar::MouseDown);
    QSignalSpy moves(bar1, &splitbar::MouseMove);
    const double listRight = twipsGeometry(list).right();
    moveTo(strip, QPoint(4, 50));
    EXPECT_EQ(strip->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_NEAR(twipsGeometry(bar1).left(), 2160, 0.01); // moving without a button moves nothing
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(4, 50));
    ASSERT_EQ(downs.count(), 1);
    EXPECT_FLOAT_EQ(bar1->DownX, 60);
    // Moves are measured on the bar, which follows the pointer: 20 pixels left, twice.
    QTest::mouseMove(strip, QPoint(4 - 20, 50));
    QTest::mouseMove(strip, QPoint(4 - 20, 50));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(4 - 20, 50));
    EXPECT_GE(moves.count(), 2);
    EXPECT_NEAR(twipsGeometry(bar1).left(), 2160 - 600, 0.01);
    EXPECT_NEAR(twipsGeometry(tree).width(), 2040 - 600, 0.01);
    EXPECT_NEAR(twipsGeometry(list).right(), listRight, 0.01);
    EXPECT_EQ(bar1->geometry().left(), 144 - 40);

    // The right button drags nothing; a disabled bar neither moves nor reports.
    QTest::mousePress(strip, Qt::RightButton, {}, QPoint(4, 50));
    QTest::mouseMove(strip, QPoint(4 - 20, 50));
    QTest::mouseRelease(strip, Qt::RightButton, {}, QPoint(4 - 20, 50));
    EXPECT_NEAR(twipsGeometry(bar1).left(), 1560, 0.01);
    bar1->setEnabled(false);
    const int reported = downs.count();
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(4, 50));
    QTest::mouseMove(strip, QPoint(4 - 20, 50));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(4 - 20, 50));
    EXPECT_EQ(downs.count(), reported);
    EXPECT_NEAR(twipsGeometry(bar1).left(), 1560, 0.01);
}

// The strip's look and pointer: its properties in the store (defaults left out), and the
// sizing pointer that every move sets, north-south when the mode is not exactly "LR".
TEST_F(Band, TheStripsPropertiesAndPointer) {
    vd::PropertyStore store;
    bar1->save(store);
    EXPECT_TRUE(store.keys().isEmpty()) << store.keys().join(',').toStdString();
    EXPECT_EQ(bar1->Label()->palette().color(QPalette::Window),
              window.palette().color(QPalette::Button));

    bar1->setBackColor(0x0000FF); // red, as 0x00BBGGRR
    bar1->setMousePointer(0);
    bar1->save(store);
    EXPECT_EQ(store.keys(), QStringList{QStringLiteral("BackColor")});
    bar2->restore(store);
    EXPECT_EQ(bar2->Label()->palette().color(QPalette::Window), QColor(Qt::red));

    moveTo(bar1->Label(), QPoint(4, 50));
    EXPECT_EQ(bar1->MousePointer(), 9);
    EXPECT_EQ(bar1->Label()->cursor().shape(), Qt::SizeHorCursor);
    bar1->splitter().movemode = QStringLiteral("lr");
    QTest::mousePress(bar1->Label(), Qt::LeftButton, {}, QPoint(4, 50));
    QTest::mouseMove(bar1->Label(), QPoint(-16, 50));
    QTest::mouseRelease(bar1->Label(), Qt::LeftButton, {}, QPoint(-16, 50));
    EXPECT_EQ(bar1->MousePointer(), 7);
    EXPECT_EQ(bar1->Label()->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_NEAR(twipsGeometry(bar1).left(), 2160, 0.01);
}

TEST(Proportions, ControlsKeepTheirSpotsAtAnySize) {
    QWidget window;
    window.resize(800, 600);
    tavSlider* rate = createRateSlider(&window);
    tavSlider* volume = createVolumeSlider(&window);
    auto* open = new PictureButton(QStringLiteral("openbtn"), &window);
    open->setPicture(skinButtonPicture(QStringLiteral("openbtn"), false, 1));
    open->moveTwips(840, 720);
    auto* woman = new PictureButton(QStringLiteral("woman"), &window);
    woman->setPicture(skinButtonPicture(QStringLiteral("woman"), false, 1));
    woman->moveTwips(11520, 8040);
    ProportionalLayout layout;
    layout.setSliders(rate, volume);
    layout.addButton(open);
    layout.addButton(woman);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Before the capture every fraction is 0.
    layout.apply(&window);
    EXPECT_EQ(open->pos(), QPoint(0, 0));
    EXPECT_EQ(rate->pos(), QPoint(0, 0));
    open->moveTwips(840, 720);
    woman->moveTwips(11520, 8040);
    rate->moveTwips(960, 8160);
    rate->resizeTwips(3390, 240);

    layout.capture(&window);
    EXPECT_FLOAT_EQ(layout.ratios()[6], 0.07f); // openbtn left 840 / 12000
    EXPECT_FLOAT_EQ(layout.ratios()[7], 0.08f); // openbtn top 720 / 9000
    struct Case {
        QSize window;
        QRect open, woman, rate;
    } cases[] = {
        {{1600, 600}, {112, 48, 54, 55}, {1536, 536, 30, 31}, {128, 544, 226, 16}},
        {{800, 1200}, {56, 96, 54, 55}, {768, 1072, 30, 31}, {64, 1088, 226, 16}},
        {{800, 600}, {56, 48, 54, 55}, {768, 536, 30, 31}, {64, 544, 226, 16}},
    };
    for (const Case& c : cases) {
        window.resize(c.window);
        layout.apply(&window);
        EXPECT_EQ(open->geometry(), c.open) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(woman->geometry(), c.woman) << c.window.width() << "x" << c.window.height();
        // A slider keeps its own width (its rail's), whatever it is given.
        EXPECT_EQ(rate->geometry(), c.rate) << c.window.width() << "x" << c.window.height();
    }
}

// A window whose surface puts lit buttons back, with two buttons side by side and a control
// of its own that takes mouse moves.
class HoverWindow : public QWidget {
public:
    HoverWindow() {
        setMouseTracking(true);
        resize(400, 300);
        for (int i = 0; i < 2; ++i) {
            auto* b = new PictureButton(QStringLiteral("b%1").arg(i), this);
            auto* hover = new QLabel(this);
            auto* normal = new QLabel(this);
            hover->setPixmap(skinButtonPicture(QStringLiteral("openbtn"), true, 1));
            normal->setPixmap(skinButtonPicture(QStringLiteral("openbtn"), false, 1));
            hover->hide();
            normal->hide();
            b->setPicture(normal->pixmap());
            b->move(100 + 54 * i, 100); // side by side, no surface between them
            hovers.add(b, hover, normal);
            connect(b, &PictureButton::mouseMoved, this, [this, b] { hovers.buttonMoved(b); });
            buttons[i] = b;
        }
        tree = new QTreeWidget(this);
        tree->setGeometry(100 + 108, 100, 100, 100); // right of the second button
        tree->setMouseTracking(true);
    }
    bool lit(int i) const {
        const bool tagged = buttons[i]->tag() == QStringLiteral("1");
        const QPixmap shown = buttons[i]->picture();
        const QLabel* holder =
            tagged ? hovers.hoverHolder(buttons[i]) : hovers.normalHolder(buttons[i]);
        EXPECT_EQ(shown.cacheKey(), holder->pixmap().cacheKey()) << "button " << i;
        return tagged;
    }
    HoverPictures hovers;
    PictureButton* buttons[2] = {};
    QTreeWidget* tree = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        hovers.surfaceMoved();
        QWidget::mouseMoveEvent(event);
    }
};

TEST(Hover, PicturesFollowThePointer) {
    HoverWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint surface(20, 20), first(127, 127), second(181, 127), onTree(260, 150);
    struct Step {
        QPoint to;
        bool firstLit, secondLit;
        const char* what;
    } steps[] = {
        {surface, false, false, "on the surface"},
        {first, true, false, "onto the first button"},
        {surface, false, false, "off again"},
        {first, true, false, "onto the first"},
        {second, true, true, "straight onto the second: both stay lit"},
        {onTree, true, true, "onto another control: still lit"},
        {surface, false, false, "across the surface: both go back"},
    };
    for (const Step& s : steps) {
        moveTo(&w, s.to);
        EXPECT_EQ(w.lit(0), s.firstLit) << s.what;
        EXPECT_EQ(w.lit(1), s.secondLit) << s.what;
    }
    // A button disabled while lit keeps its hover picture until the surface is crossed; a
    // disabled button never lights.
    moveTo(&w, second);
    w.buttons[1]->setEnabled(false);
    EXPECT_TRUE(w.lit(1));
    moveTo(&w, surface);
    EXPECT_FALSE(w.lit(1));
    moveTo(&w, second);
    EXPECT_FALSE(w.lit(1));
}

} // namespace

namespace {

// Every button of the skin has a normal and a hover picture at its size, drawn for the
// screen's pixel density: at 2x the pixmap has twice the pixels and the same logical size.
TEST(SkinArt, EveryButtonHasBothPicturesAtItsSizeAndDensity) {
    const struct {
        const char* name;
        QSize size;
    } buttons[] = {
        {"openbtn", {54, 55}},  {"btn1", {54, 55}},     {"btn2", {54, 55}},
        {"btn3", {54, 55}},     {"resetbtn", {54, 55}}, {"option1", {54, 55}},
        {"yo", {54, 55}},       {"min", {54, 55}},      {"man", {30, 31}},
        {"woman", {30, 31}},    {"pausebtn", {54, 37}}, {"stopbtn", {54, 37}},
        {"speakbtn", {54, 37}}, {"yin", {40, 41}},
    };
    for (const auto& b : buttons) {
        for (qreal ratio : {1.0, 2.0}) {
            const QPixmap normal = skinButtonPicture(QString::fromLatin1(b.name), false, ratio);
            const QPixmap hover = skinButtonPicture(QString::fromLatin1(b.name), true, ratio);
            ASSERT_FALSE(normal.isNull()) << b.name;
            ASSERT_FALSE(hover.isNull()) << b.name;
            EXPECT_EQ(normal.deviceIndependentSize().toSize(), b.size) << b.name;
            EXPECT_EQ(hover.deviceIndependentSize().toSize(), b.size) << b.name;
            EXPECT_EQ(normal.size(), b.size * ratio) << b.name;
            EXPECT_NE(normal.toImage(), hover.toImage()) << b.name;
            // Drawn, not blank: the middle of the button is opaque.
            const QImage img = normal.toImage();
            EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255) << b.name;
        }
    }
    EXPECT_TRUE(skinButtonPicture(QStringLiteral("nosuchbutton"), false, 1).isNull());
}

// Every source parses without a complaint from the SVG reader (a part it cannot read is
// silently left out of the picture).
TEST(SkinArt, TheSourcesReadCleanly) {
    static QStringList complaints;
    complaints.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QByteArray(context.category ? context.category : "").startsWith("qt.svg"))
                complaints << message;
        });
    skinBackgroundImage(QSize(800, 600), 1, Qt::transparent);
    for (const char* name : {"openbtn", "btn1", "btn2", "btn3", "resetbtn", "option1", "yo", "min",
                             "man", "woman", "pausebtn", "stopbtn", "speakbtn", "yin"})
        for (bool hover : {false, true})
            skinButtonPicture(QString::fromLatin1(name), hover, 1.5);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join(QLatin1Char('\n')).toStdString();
}

// The background fills any rectangle, whatever its proportions.
TEST(SkinArt, TheBackgroundCoversTheWholeWindow) {
    for (const QSize size : {QSize(800, 600), QSize(1920, 1080), QSize(300, 900)}) {
        const QImage image = skinBackgroundImage(size, 1, Qt::transparent);
        ASSERT_EQ(image.size(), size);
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
              QPoint(size.width() - 1, size.height() - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 255)
                << size.width() << "x" << size.height() << " at " << corner.x() << ","
                << corner.y();
    }
}

// The window has its first background drawn on another thread while it loads: the same picture,
// at the screen's pixel density, as one drawn on the window's thread.
TEST(SkinArt, TheBackgroundDrawnOnAnotherThreadIsTheSame) {
    const QSize size(1280, 1024);
    auto elsewhere = std::async(std::launch::async, skinBackgroundImage, size, 1.5, Qt::white);
    const QImage here = skinBackgroundImage(size, 1.5, Qt::white);
    const QImage there = elsewhere.get();
    EXPECT_EQ(here.size(), size * 1.5);
    EXPECT_EQ(there.devicePixelRatio(), 1.5);
    EXPECT_TRUE(here == there);
}

} // namespace
