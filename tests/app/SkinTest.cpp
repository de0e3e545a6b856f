// The main window's skin on the real window: the background and the controls at any size,
// minimise and restore, a real drag of a splitter bar, and hover pictures under the real
// pointer.

#include "AppTestSupport.h"
#include "app/MonitorWindow.h"
#include "browser/FileListWidget.h"
#include "browser/FolderTreeWidget.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"
#include "skin/PictureButton.h"
#include "skin/Splitter.h"
#include "skin/TwipsGeometry.h"
#include "skin/tavSlider.h"

#include <QAccessible>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QWebEngineView>

using namespace vd;
using namespace vdtest;

namespace {

struct Design {
    const char* name;
    int left, top, width, height; // twips
};
const Design kButtons[] = {
    {"openbtn", 840, 720, 810, 825},   {"pausebtn", 5640, 8040, 810, 555},
    {"resetbtn", 7560, 840, 810, 825}, {"stopbtn", 6720, 8040, 810, 555},
    {"yin", 120, 1200, 600, 615},      {"speakbtn", 4560, 8040, 810, 555},
    {"min", 11280, 1080, 810, 825},    {"btn1", 10560, 720, 810, 825},
    {"btn2", 5760, 960, 810, 825},     {"btn3", 4080, 840, 810, 825},
    {"option1", 2520, 720, 810, 825},  {"yo", 9120, 720, 810, 825},
    {"man", 0, 8040, 450, 465},        {"woman", 11520, 8040, 450, 465},
};

QRect pixels(const QRectF& twips) {
    const int l = int(std::lround(twips.left() / 15)), t = int(std::lround(twips.top() / 15));
    return QRect(l, t, int(std::lround(twips.right() / 15)) - l,
                 int(std::lround(twips.bottom() / 15)) - t);
}

// Every control where the skin puts it for the window's current size.
void expectLaidOut(app::Form1& form) {
    const QSize size = form.size();
    const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    for (const Design& d : kButtons) {
        skin::PictureButton* b = form.button(QString::fromLatin1(d.name));
        ASSERT_NE(b, nullptr) << d.name;
        EXPECT_EQ(b->geometry(),
                  QRect(designPlace(form, d.left, d.top), QSize(d.width / 15, d.height / 15)))
            << d.name << " at " << at.toStdString();
    }
    EXPECT_EQ(form.RateSldr()->pos(), designPlace(form, 960, 8160)) << at.toStdString();
    EXPECT_EQ(form.VolumeSldr()->pos(), designPlace(form, 7800, 8160)) << at.toStdString();
    EXPECT_EQ(form.RateSldr()->size(), QSize(226, 16)) << at.toStdString();
    const double W = size.width() * 15, H = size.height() * 15;
    const struct {
        QWidget* control;
        QRectF twips;
    } band[] = {
        {form.TreeView1(), {W * 0.01, H * 0.18, W * 0.17, H * 0.70}},
        {form.ListView1(), {W * 0.19, H * 0.18, W * 0.18, H * 0.70}},
        {form.WB(), {W * 0.38, H * 0.18, W * 0.61, H * 0.70}},
        {form.splitbar1(), {W * 0.18, H * 0.18, 135, H * 0.70}},
        {form.splitbar2(), {W * 0.37, H * 0.18, 135, H * 0.70}},
    };
    for (const auto& b : band)
        EXPECT_EQ(b.control->geometry(), pixels(b.twips))
            << b.control->objectName().toStdString() << " at " << at.toStdString();
    // The background covers the whole window.
    const QImage shown = form.grab(QRect(0, 0, size.width(), 4)).toImage();
    EXPECT_NE(shown.pixel(size.width() - 1, 1), form.palette().color(QPalette::Button).rgb());
}

TEST(Skin, TheControlsKeepTheirSpotsAtAnySize) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::Form1& form = *app.form;
    // Captured at load in the design window: openbtn's left is 840 / 12000.
    ASSERT_EQ(form.LayoutRatios().size(), 6 + 2 * 14);
    EXPECT_FLOAT_EQ(form.LayoutRatios()[6], 0.07f);
    EXPECT_FLOAT_EQ(form.LayoutRatios()[7], 0.08f);
    expectLaidOut(form); // maximised: the screen's available area
    for (const QSize s : {QSize(800, 600), QSize(1600, 600), QSize(1280, 960), QSize(1024, 768)}) {
        form.resize(s);
        ASSERT_EQ(form.size(), s);
        expectLaidOut(form);
    }
    // At the design size every button is on its design rectangle.
    form.resize(800, 600);
    for (const Design& d : kButtons)
        EXPECT_EQ(form.button(QString::fromLatin1(d.name))->geometry(),
                  QRect(d.left / 15, d.top / 15, d.width / 15, d.height / 15))
            << d.name;
}

// Minimise, then the monitor's double-click: the window is maximised again, and every control
// sits where the skin puts it at the size the window comes back with (here the screen changed
// while it was minimised).
TEST(Skin, MinimisedAndRestoredEverythingIsBackInPlace) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::Form1& form = *app.form;
    form.min_Click();
    EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
    form.resize(form.width() * 2 / 3, form.height() * 3 / 4);
    form.monitorDoubleClicked();
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.button("speakbtn")->pos(), designPlace(form, 4560, 8040));
    EXPECT_EQ(form.button("woman")->pos(), designPlace(form, 11520, 8040));
    EXPECT_EQ(form.RateSldr()->pos(), designPlace(form, 960, 8160));
}

// Moves the real pointer (xdotool) and presses or releases its left button.
void pointer(const QStringList& actions) {
    QProcess::execute(QStringLiteral("xdotool"), actions);
}

TEST(Skin, DraggingASplitterWithTheRealMouseMovesTheBorder) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::Form1& form = *app.form;
    skin::splitbar* bar = form.splitbar1();
    const QRect tree = form.TreeView1()->geometry(), list = form.ListView1()->geometry();
    const QPoint grab = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2));
    pointer({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int dx : {-10, -20, -30, -40})
        pointer({QStringLiteral("mousemove"), QString::number(grab.x() + dx),
                 QString::number(grab.y())});
    pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return form.TreeView1()->width() == tree.width() - 40; }, 5000))
        << form.TreeView1()->width() << " against " << tree.width();
    EXPECT_EQ(bar->Label()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(form.ListView1()->geometry().right(), list.right());
    EXPECT_EQ(form.ListView1()->width(), list.width() + 40);
    EXPECT_EQ(bar->x(), tree.right() + 1 - 40);
    // The next layout puts the border back on its percentage.
    form.resize(form.width() - 1, form.height());
    form.resize(form.width() + 1, form.height());
    EXPECT_EQ(form.TreeView1()->geometry(), tree);
    EXPECT_EQ(form.ListView1()->geometry(), list);
}

TEST(Skin, AButtonLightsUnderThePointerUntilItCrossesTheWindow) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::Form1& form = *app.form;
    skin::PictureButton* play = form.button("btn2");
    const auto moveTo = [](const QPoint& global) {
        pointer({QStringLiteral("mousemove"), QString::number(global.x()),
                 QString::number(global.y())});
    };
    moveTo(play->mapToGlobal(play->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return play->tag() == QStringLiteral("1"); }, 5000));
    // Straight onto the document pane: once the pane has had the move, the button is still lit.
    struct MovesInto : QObject {
        QWidget* area = nullptr;
        bool seen = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::MouseMove && o->isWidgetType() &&
                (o == area || area->isAncestorOf(static_cast<QWidget*>(o))))
                seen = true;
            return false;
        }
    } watch;
    watch.area = form.WB();
    qApp->installEventFilter(&watch);
    moveTo(form.WB()->mapToGlobal(form.WB()->rect().center()));
    const bool reached = waitUntil([&] { return watch.seen; }, 5000);
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(reached);
    EXPECT_EQ(play->tag(), QStringLiteral("1"));
    // Across the bare window: back to normal.
    moveTo(form.mapToGlobal(QPoint(form.width() / 2, 4)));
    EXPECT_TRUE(waitUntil([&] { return play->tag().isEmpty(); }, 5000));
}

} // namespace

namespace {

// What a screen reader sees: every picture button is a named push button with a press
// action and its shortcut in its description; the sliders have their values and ranges.
TEST(SkinAccess, ButtonsAndSlidersAsAssistiveTechnologySeesThem) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::Form1& form = *app.form;
    const struct {
        const char* name;
        const char* accessibleName;
        const char* keys;
    } buttons[] = {
        {"openbtn", "open a text file", "Ctrl+O"},
        {"btn2", "play the whole material", "F5"},
        {"btn3", "play the selection", "Shift+F5"},
        {"speakbtn", "play", "F6"},
        {"pausebtn", "pause", "F7"},
        {"stopbtn", "stop", "F8"},
        {"option1", "options", "Ctrl+,"},
        {"yo", "help", "F1"},
        {"resetbtn", "reset", "Ctrl+Shift+R"},
        {"min", "minimize the window", "Ctrl+M"},
        {"btn1", "exit", "Ctrl+Q"},
        {"yin", "hide/show the monitor", "Ctrl+Shift+M"},
        {"man", "the man's voice", nullptr},
        {"woman", "the woman's voice", nullptr},
    };
    for (const auto& b : buttons) {
        QAccessibleInterface* a =
            QAccessible::queryAccessibleInterface(form.button(QString::fromLatin1(b.name)));
        ASSERT_NE(a, nullptr) << b.name;
        EXPECT_EQ(a->role(), QAccessible::Button) << b.name;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(b.accessibleName)) << b.name;
        ASSERT_NE(a->actionInterface(), nullptr) << b.name;
        EXPECT_TRUE(
            a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << b.name;
        if (b.keys) {
            EXPECT_EQ(a->text(QAccessible::Description),
                      QStringLiteral("Shortcut: ") + QString::fromLatin1(b.keys))
                << b.name;
        }
    }
    // The press action runs the command: the monitor hides.
    ASSERT_TRUE(form.Form3()->isVisible());
    QAccessible::queryAccessibleInterface(form.button("yin"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(form.Form3()->isVisible());

    QAccessibleInterface* rate = QAccessible::queryAccessibleInterface(form.RateSldr());
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->role(), QAccessible::Slider);
    EXPECT_EQ(rate->text(QAccessible::Name), QStringLiteral("modify the voice rate"));
    QAccessibleValueInterface* value = rate->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), form.RateSldr()->Value());
    EXPECT_EQ(value->minimumValue().toInt(), form.RateSldr()->model().min());
    EXPECT_EQ(value->maximumValue().toInt(), form.RateSldr()->model().Max());
    // Setting the value through it changes the voice's rate.
    const int target = form.RateSldr()->model().min();
    value->setCurrentValue(target);
    EXPECT_EQ(form.RateSldr()->Value(), target);
    EXPECT_EQ(app.form->Voice()->Rate(), target);
}

// Tab reaches every control in order along the top row, the browser and pane, then the
// bottom row; the sliders move by their keys; the shortcuts run the commands.
TEST(SkinAccess, TheKeyboardReachesAndRunsEverything) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::Form1& form = *app.form;
    form.button("yin")->setFocus();
    ASSERT_TRUE(waitUntil([&] { return form.button("yin")->hasFocus(); }, 5000));
    QStringList reached;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(reached,
              (QStringList{"openbtn", "option1", "btn3", "btn2", "resetbtn", "yo", "btn1", "min"}));
    // The bottom row: the rate slider, then play (pause and stop are disabled while idle).
    form.button("man")->setFocus();
    QTest::keyClick(form.button("man"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.RateSldr());
    QTest::keyClick(form.RateSldr(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.button("speakbtn"));

    // The slider's keys.
    skin::tavSlider* volume = form.VolumeSldr();
    volume->setFocus();
    struct Step {
        Qt::Key key;
        int expected;
    };
    const int min = volume->model().min(), max = volume->model().Max();
    const int page = std::max(1, (max - min) / 10);
    for (const Step& s : {Step{Qt::Key_End, max}, Step{Qt::Key_Left, max - 1},
                          Step{Qt::Key_PageDown, max - 1 - page}, Step{Qt::Key_Home, min},
                          Step{Qt::Key_Up, min + 1}}) {
        QTest::keyClick(volume, s.key);
        EXPECT_EQ(volume->Value(), s.expected) << s.key;
    }
    EXPECT_EQ(app.form->Voice()->Volume(), min + 1);

    // Shortcuts, wherever the focus is in the window.
    form.TreeView1()->setFocus();
    const int rate = form.RateSldr()->Value();
    QTest::keyClick(form.TreeView1(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(form.RateSldr()->Value(), std::max(form.RateSldr()->model().min(), rate - 1));
    QTest::keyClick(form.TreeView1(), Qt::Key_F10);
    EXPECT_EQ(volume->Value(), min + 6);
    ASSERT_TRUE(form.Form3()->isVisible());
    QTest::keyClick(form.TreeView1(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(form.Form3()->isVisible());
}

// The shortcuts leave typing alone: everything typed into the address box arrives, brackets,
// commas and letters of any script included.
TEST(SkinAccess, TypingInTheAddressBoxIsNotTakenByShortcuts) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    QComboBox* box = app.form->WB()->AddressBox();
    box->setFocus();
    box->clearEditText();
    ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }, 5000));
    // Letters of any script come as text, as an input method gives them.
    const auto type = [box](const QString& text) {
        for (const QChar c : text) {
            const int key = c.unicode() < 128 ? QKeySequence(QString(c))[0].key() : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box->lineEdit(), &press);
            QApplication::sendEvent(box->lineEdit(), &release);
        }
    };
    const int rate = app.form->RateSldr()->Value();
    type(QStringLiteral("a[b],c.é йц 日本"));
    EXPECT_EQ(box->currentText(), QStringLiteral("a[b],c.é йц 日本"));
    // The editing keys stay the box's: select all, then type over it; Home, End, Backspace.
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("xyz"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Home);
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClick(box->lineEdit(), Qt::Key_End);
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(box->currentText(), QStringLiteral("y"));
    EXPECT_EQ(app.form->RateSldr()->Value(), rate);
}

} // namespace

namespace {

// The controls Tab (or Shift+Tab) reaches from the monitor button until it is back there, one
// name each ("page" for the document); presses inside the page that keep the focus there count
// once.
QStringList tabWalk(app::Form1& form, bool backwards) {
    form.button("yin")->setFocus();
    EXPECT_TRUE(waitUntil([&] { return form.button("yin")->hasFocus(); }, 5000));
    const auto where = [&]() -> QString {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return QStringLiteral("(none)");
        QWidget* view = form.WB()->Webbrowser();
        if (w == view || view->isAncestorOf(w))
            return QStringLiteral("page");
        for (QWidget* p = w; p; p = p->parentWidget())
            if (!p->objectName().isEmpty())
                return p->objectName();
        return QString::fromLatin1(w->metaObject()->className());
    };
    QStringList reached;
    for (int presses = 0; presses < 60; ++presses) {
        const QString before = where();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        waitUntil([&] { return where() != before; }, 2000);
        const QString now = where();
        if (now == QLatin1String("yin"))
            return reached;
        if (reached.isEmpty() || reached.last() != now)
            reached << now;
    }
    reached << QStringLiteral("(never back)");
    return reached;
}

} // namespace

// Tab goes round every control that can take the focus, through the page and the address box,
// and Shift+Tab goes the same way back; a page shown does not change the order.
TEST(SkinAccess, TabGoesRoundEveryControlBothWays) {
    StartedApp app;
    ASSERT_TRUE(app.loaded);
    app::Form1& form = *app.form;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The page's own window exists once the first page shows.
    ASSERT_TRUE(waitUntil([&] { return form.WB()->hWndBrowser() != nullptr; }, 10000));
    // Pause and stop are disabled while nothing is spoken.
    const QStringList ring = {"openbtn",  "option1",    "btn3",  "btn2",      "resetbtn",
                              "yo",       "btn1",       "min",   "TreeView1", "ListView1",
                              "page",     "cboURL",     "cmdGo", "man",       "RateSldr",
                              "speakbtn", "VolumeSldr", "woman"};
    EXPECT_EQ(tabWalk(form, false), ring);
    EXPECT_EQ(tabWalk(form, true), QStringList(ring.crbegin(), ring.crend()));
}
