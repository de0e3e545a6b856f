// The keyboard and mouse listeners: hook installation, dispatch, swallowing, re-entrancy.
#include "pane/KeyCodes.h"
#include "pane/KeyboardHooks.h"
#include "pane/MouseHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace vd::pane;

namespace {

// Builds the key event on the stack and delivers it synchronously with sendEvent. By the time this
// returns, every listener has run and the widget has either received the key or been kept from it.
void sendKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = {},
             const QString& text = {}) {
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(w, &e);
}

// `button` is the button that changed and `buttons` the set held afterwards. The global position
// comes from mapToGlobal, so listeners that report screen coordinates see where the local point
// (5,5 by default) really lies.
void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               QPoint pos = QPoint(5, 5)) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The values are copied when the signal fires, so a handler that runs later and rewrites the
// references cannot change what was already recorded.
struct KeyRecord {
    bool up;
    short keyCode;
    short shift;
};

// Records every key event a listener raises, with the values as it saw them.
void record(CKeyboardHook& hook, std::vector<KeyRecord>& out) {
    // KeyDown and KeyUp hand out the key code and shift state by reference so a handler can change
    // them. These lambdas copy them on arrival, which is how the swallowing test sees what an
    // earlier listener left behind.
    QObject::connect(&hook, &CKeyboardHook::KeyDown, [&out](short& k, short& s) {
        out.push_back({false, k, s});
    });
    QObject::connect(&hook, &CKeyboardHook::KeyUp, [&out](short& k, short& s) {
        out.push_back({true, k, s});
    });
}

} // namespace

// All listeners share one hook object and a count. The first construction creates the hook, and
// each further one raises the count and is appended to the listener list. Each destruction lowers
// the count and removes the listener, and the hook becomes null once the count is back to zero.
TEST(KeyboardHooks, OneHookServesAllListenersAndGoesWithTheLast) {
    // The hook state is shared by the whole process, so this test only holds if no earlier test
    // left a listener alive.
    ASSERT_EQ(KeyboardHooks::mhHook(), nullptr);
    ASSERT_EQ(KeyboardHooks::mlngHookCount(), 0);

    auto first = std::make_unique<CKeyboardHook>();
    QObject* hook = KeyboardHooks::mhHook();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 1);

    auto second = std::make_unique<CKeyboardHook>();
    EXPECT_EQ(KeyboardHooks::mhHook(), hook) << "the second listener shares the hook";
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 2);
    ASSERT_EQ(KeyboardHooks::mcolListeners().size(), 2);
    // Each list entry is keyed by the listener's address written as an unsigned decimal number.
    // PtrToListener turns such a number back into the object, and gives null for 0.
    EXPECT_EQ(KeyboardHooks::mcolListeners()[0].key,
              QString::number(reinterpret_cast<quintptr>(first.get())));
    EXPECT_EQ(KeyboardHooks::mcolListeners()[1].key,
              QString::number(reinterpret_cast<quintptr>(second.get())));
    EXPECT_EQ(KeyboardHooks::PtrToListener(reinterpret_cast<quintptr>(second.get())), second.get());
    EXPECT_EQ(KeyboardHooks::PtrToListener(0), nullptr);

    // Removing the first listener rather than the last must keep the shared hook in place for the
    // one that remains.
    first.reset();
    EXPECT_EQ(KeyboardHooks::mhHook(), hook);
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 1);
    EXPECT_EQ(KeyboardHooks::mcolListeners().size(), 1);

    second.reset();
    EXPECT_EQ(KeyboardHooks::mhHook(), nullptr);
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 0);
    EXPECT_TRUE(KeyboardHooks::mcolListeners().isEmpty());

    // A removal with nothing counted changes nothing.
    KeyboardHooks::RemoveKeyboardHook();
    EXPECT_EQ(KeyboardHooks::mlngHookCount(), 0);
}

TEST(KeyboardHooks, ReportsKeysInOrderAndSwallowsAKeySetToZero) {
    QLineEdit edit;
    edit.show();
    // The swallower is created first and so is dispatched first, which is why the observer
    // receives the key code the swallower already rewrote.
    CKeyboardHook swallower;
    CKeyboardHook observer;
    std::vector<KeyRecord> seen;
    // The first listener swallows the A key on its way down.
    QObject::connect(&swallower, &CKeyboardHook::KeyDown, [](short& keyCode, short&) {
        if (keyCode == 65)
            keyCode = 0;
    });
    record(observer, seen);

    sendKey(&edit, QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a"));
    // Only KeyDown is swallowed, so the release of A still travels on; it adds no text to the
    // edit, so the text stays empty.
    sendKey(&edit, QEvent::KeyRelease, Qt::Key_A, {}, QStringLiteral("a"));
    EXPECT_EQ(edit.text(), QString()) << "the swallowed key must not reach the line edit";

    sendKey(&edit, QEvent::KeyPress, Qt::Key_B, {}, QStringLiteral("b"));
    EXPECT_EQ(edit.text(), QStringLiteral("b")) << "other keys pass on";

    // Three records: the A press already zeroed, the A release with its code untouched, and the B
    // press.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].up);
    EXPECT_EQ(seen[0].keyCode, 0) << "a later listener sees the KeyCode already set to 0";
    EXPECT_TRUE(seen[1].up);
    EXPECT_EQ(seen[1].keyCode, 65) << "a key release is reported as KeyUp";
    EXPECT_FALSE(seen[2].up);
    EXPECT_EQ(seen[2].keyCode, 66);
}

// Shift state is a bit set with Shift 1, Control 2 and Alt 4 added together, so Control+Alt gives
// 6 and all three give 7; Meta and the keypad flag add nothing. The keyboard helper and the mouse
// helper must agree on every case.
TEST(KeyboardHooks, ShiftStateFromTheModifiers) {
    struct Case {
        Qt::KeyboardModifiers mods;
        short expected;
    };
    const Case cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::AltModifier, 4},
        {Qt::ControlModifier | Qt::AltModifier, 6},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
        {Qt::MetaModifier | Qt::KeypadModifier, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardHooks::GetShiftState(c.mods), c.expected) << int(c.mods);
        EXPECT_EQ(MouseHooks::GetShiftState(c.mods), c.expected) << int(c.mods);
    }

    // Ctrl+Alt held while a key goes down, through the real delivery.
    QLineEdit edit;
    edit.show();
    CKeyboardHook hook;
    std::vector<KeyRecord> seen;
    record(hook, seen);
    // Letters follow the table test below, where A is 65 and Z is 90, so X gives 88.
    sendKey(&edit, QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].shift, 6);
    EXPECT_EQ(seen[0].keyCode, 88);

    // A modifier key reports itself as held when it goes down and as released when it goes up.
    seen.clear();
    // Qt gives the modifier state as it was before the key: Control's press arrives with no
    // modifiers and its release arrives with Control set. The listener must still report 2 on the
    // way down and 0 on the way up, so the reported state has to take the key itself into account.
    sendKey(&edit, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    sendKey(&edit, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].keyCode, 17);
    EXPECT_EQ(seen[0].shift, 2);
    EXPECT_EQ(seen[1].shift, 0);
}

// Letters and digits give their uppercase character codes, and Return and Enter both give 13. With
// KeypadModifier set, keypad keys get codes of their own: keypad 5 gives 101, not 53. Exclam gives
// 49, the same as the 1 key, and an unknown key gives 0.
TEST(KeyboardHooks, KeyCodesFollowTheUsualVirtualKeyNumbers) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vk;
    };
    const Case cases[] = {
        {Qt::Key_A, {}, 65},
        {Qt::Key_Z, {}, 90},
        {Qt::Key_0, {}, 48},
        {Qt::Key_9, {}, 57},
        {Qt::Key_Return, {}, 13},
        {Qt::Key_Enter, {}, 13},
        {Qt::Key_Escape, {}, 27},
        {Qt::Key_Space, {}, 32},
        {Qt::Key_Tab, {}, 9},
        {Qt::Key_Backspace, {}, 8},
        {Qt::Key_Delete, {}, 46},
        {Qt::Key_Left, {}, 37},
        {Qt::Key_Down, {}, 40},
        {Qt::Key_F1, {}, 112},
        {Qt::Key_F12, {}, 123},
        {Qt::Key_Shift, {}, 16},
        {Qt::Key_Control, {}, 17},
        {Qt::Key_Alt, {}, 18},
        {Qt::Key_Home, {}, 36},
        {Qt::Key_PageDown, {}, 34},
        {Qt::Key_Exclam, {}, 49},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Semicolon, {}, 186},
        {Qt::Key_unknown, {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyFromQtKey(c.qtKey, c.mods), c.vk) << std::hex << c.qtKey;
}

// While a dispatch runs, the in-hook flag is up. A key sent from inside a handler goes on to its
// widget without raising any signal, so a handler cannot recurse into itself. The nested N reaches
// the edit before the outer O does, which is why the text reads "no".
TEST(KeyboardHooks, InputDuringADispatchIsPassedOnNotDispatched) {
    QLineEdit edit;
    edit.show();
    CKeyboardHook hook;
    int dispatched = 0;
    bool inHookSeen = false;
    QObject::connect(&hook, &CKeyboardHook::KeyDown, [&](short&, short&) {
        ++dispatched;
        inHookSeen = KeyboardHooks::mblnInHook();
        // The handler makes the thread take another key.
        sendKey(&edit, QEvent::KeyPress, Qt::Key_N, {}, QStringLiteral("n"));
    });
    sendKey(&edit, QEvent::KeyPress, Qt::Key_O, {}, QStringLiteral("o"));
    EXPECT_EQ(dispatched, 1) << "the nested key must not be dispatched";
    EXPECT_TRUE(inHookSeen);
    EXPECT_FALSE(KeyboardHooks::mblnInHook());
    EXPECT_EQ(edit.text(), QStringLiteral("no")) << "the nested key is passed on to its widget";
}

// The handler throws on every call. The count ends at 3: the direct KeyboardProc call, the Q press
// and the R press. That shows the listener is still dispatched after each failure.
TEST(KeyboardHooks, AThrowingHandlerLeavesTheGuardDown) {
    QLineEdit edit;
    edit.show();
    CKeyboardHook hook;
    int calls = 0;
    QObject::connect(&hook, &CKeyboardHook::KeyDown, [&](short&, short&) {
        ++calls;
        throw std::runtime_error("listener failed");
    });

    // Called directly, the hook procedure lets the failure through with the guard reset.
    KeyboardHooks::KeyStroke stroke{65, false, Qt::NoModifier};
    // However the call ends, the in-hook flag must be down again; if it stayed up, every later key
    // would be treated as nested and never dispatched.
    EXPECT_THROW(KeyboardHooks::KeyboardProc(KeyboardHooks::HC_ACTION, stroke), std::runtime_error);
    EXPECT_FALSE(KeyboardHooks::mblnInHook());

    // From real input the key passes on and later keys are still dispatched.
    sendKey(&edit, QEvent::KeyPress, Qt::Key_Q, {}, QStringLiteral("q"));
    EXPECT_FALSE(KeyboardHooks::mblnInHook());
    EXPECT_EQ(edit.text(), QStringLiteral("q"));
    sendKey(&edit, QEvent::KeyPress, Qt::Key_R, {}, QStringLiteral("r"));
    EXPECT_EQ(calls, 3);
}

// A key that an ignoring child passes up to its parent is the same keystroke and must be reported
// once. The second event, given a later timestamp, counts as a new key even though it goes
// straight to the parent.
TEST(KeyboardHooks, AKeyIsReportedOnceWhileItTravelsToTheParents) {
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* child = new QWidget; // ignores keys, so they go on to the parent
    layout->addWidget(child);
    parent.show();
    CKeyboardHook hook;
    std::vector<KeyRecord> seen;
    record(hook, seen);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier);
    first.setTimestamp(1000);
    // The child ignores the key, so Qt also delivers it to the parent; the listener still records
    // it only once.
    QApplication::sendEvent(child, &first);
    EXPECT_EQ(seen.size(), 1u);
    // A key of its own for the parent (a later keystroke) is a new key.
    QKeyEvent second(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier);
    second.setTimestamp(1001);
    QApplication::sendEvent(&parent, &second);
    EXPECT_EQ(seen.size(), 2u);
}

// --- mouse --------------------------------------------------------------------------------

namespace {
// For a double click, only the widget and the cancel flag carry meaning; the other fields are
// filled with zero.
struct MouseRecord {
    QString event;
    QWidget* hwnd;
    short button;
    short shift;
    float x, y;
    bool cancel;
};

// `add` builds a recording lambda tagged with the event name, so the three signals of the same
// shape share one body.
void record(CMouseHook& hook, std::vector<MouseRecord>& out) {
    auto add = [&out](const char* name) {
        return [&out, name](QWidget* w, short& b, short& s, float& x, float& y, bool& c) {
            out.push_back({QString::fromLatin1(name), w, b, s, x, y, c});
        };
    };
    QObject::connect(&hook, &CMouseHook::MouseDown, add("down"));
    QObject::connect(&hook, &CMouseHook::MouseUp, add("up"));
    QObject::connect(&hook, &CMouseHook::MouseMove, add("move"));
    QObject::connect(&hook, &CMouseHook::DblClick, [&out](QWidget* w, bool& c) {
        out.push_back({QStringLiteral("dbl"), w, 0, 0, 0, 0, c});
    });
}

// Sets the swapped-buttons flag for one scope and resets it to false on leaving, so a failed
// assertion cannot carry swapped buttons into later cases or tests. It restores false, not
// whatever value was set before.
class SwapGuard {
public:
    explicit SwapGuard(bool swapped) { MouseHooks::SetButtonsSwapped(swapped); }
    ~SwapGuard() { MouseHooks::SetButtonsSwapped(false); }
};
} // namespace

// Button codes are Left 1, Right 2 and Middle 4. With swapping on, Left and Right trade codes and
// Middle stays 4. Positions are global pixels times 15, so a global point of (100,200) is reported
// as (1500,3000).
TEST(MouseHooks, ButtonsFromMessagesWithAndWithoutSwapping) {
    struct Case {
        bool swapped;
        Qt::MouseButton button;
        short expected;
    };
    const Case cases[] = {
        {false, Qt::LeftButton, 1}, {false, Qt::RightButton, 2}, {false, Qt::MiddleButton, 4},
        {true, Qt::LeftButton, 2},  {true, Qt::RightButton, 1},  {true, Qt::MiddleButton, 4},
    };
    QPushButton target(QStringLiteral("target"));
    target.resize(80, 30);
    target.show();
    for (const Case& c : cases) {
        SwapGuard swap(c.swapped);
        EXPECT_EQ(MouseHooks::GetButtonFromMessage(c.button), c.expected);
        // A new hook for each case keeps the records separate. The hook is declared after the
        // guard, so it is destroyed before the swap flag is reset.
        CMouseHook hook;
        std::vector<MouseRecord> seen;
        record(hook, seen);
        sendMouse(&target, QEvent::MouseButtonPress, c.button, c.button);
        sendMouse(&target, QEvent::MouseButtonRelease, c.button, Qt::NoButton);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].event, QStringLiteral("down"));
        EXPECT_EQ(seen[0].button, c.expected) << "swapped=" << c.swapped << " " << int(c.button);
        EXPECT_EQ(seen[0].hwnd, &target);
        const QPoint global = target.mapToGlobal(QPoint(5, 5));
        EXPECT_FLOAT_EQ(seen[0].x, global.x() * 15.0f) << "screen position in twips";
        EXPECT_FLOAT_EQ(seen[0].y, global.y() * 15.0f);
        EXPECT_EQ(seen[1].event, QStringLiteral("up"));
        EXPECT_EQ(seen[1].button, c.expected);
    }
}

// A move reports the held buttons as a sum of bits: Left 1 plus Middle 4 gives 5. With swapping,
// Left and Right together still give 3 because the two bits only trade places, while Left alone
// gives 2.
TEST(MouseHooks, MoveReportsTheHeldButtons) {
    QWidget target;
    target.setMouseTracking(true);
    target.resize(50, 50);
    target.show();
    CMouseHook hook;
    std::vector<MouseRecord> seen;
    record(hook, seen);
    sendMouse(&target, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::MiddleButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, QStringLiteral("move"));
    EXPECT_EQ(seen[0].button, 5);
    {
        SwapGuard swap(true);
        EXPECT_EQ(MouseHooks::GetMouseButtons(Qt::LeftButton | Qt::RightButton), 3);
        EXPECT_EQ(MouseHooks::GetMouseButtons(Qt::LeftButton), 2);
    }
}

TEST(MouseHooks, CancelSwallowsAndLaterListenersSeeIt) {
    QPushButton target(QStringLiteral("target"));
    target.resize(80, 30);
    target.show();
    QSignalSpy pressed(&target, &QPushButton::pressed);
    CMouseHook canceller;
    CMouseHook observer;
    // The canceller is created first, so its handler sets cancel before the observer's handler
    // runs, and the press then goes no further.
    QObject::connect(&canceller, &CMouseHook::MouseDown,
                     [](QWidget*, short&, short&, float&, float&, bool& cancel) { cancel = true; });
    std::vector<MouseRecord> seen;
    record(observer, seen);
    sendMouse(&target, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].cancel) << "the later listener gets the event with cancel already set";
    EXPECT_EQ(pressed.count(), 0) << "the swallowed press must not reach the button";
    EXPECT_FALSE(MouseHooks::mblnInHook());

    // Double clicks of any of the three buttons are reported; nothing else about them.
    seen.clear();
    // A right-button double click comes through DblClick, which carries only the widget and the
    // cancel flag.
    sendMouse(&target, QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, QStringLiteral("dbl"));
    EXPECT_EQ(seen[0].hwnd, &target);
}

// Wheel events raise no signal and go straight to the widget. A cancelling MouseDown handler is
// connected as well, to show it gets no chance to swallow the wheel.
TEST(MouseHooks, WheelPassesUntouched) {
    struct WheelCounter : QWidget {
        int wheels = 0;
        void wheelEvent(QWheelEvent* e) override {
            ++wheels;
            e->accept();
        }
    } target;
    target.resize(50, 50);
    target.show();
    CMouseHook hook;
    std::vector<MouseRecord> seen;
    record(hook, seen);
    QObject::connect(&hook, &CMouseHook::MouseDown,
                     [](QWidget*, short&, short&, float&, float&, bool& cancel) { cancel = true; });
    QWheelEvent wheel(QPointF(5, 5), QPointF(target.mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &wheel);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(target.wheels, 1);
}

// Mouse listeners share one hook and a count the same way keyboard listeners do: two live
// listeners count 2, and once both leave the scope the hook is null and the count is 0.
TEST(MouseHooks, HookCountingMatchesTheKeyboard) {
    EXPECT_EQ(MouseHooks::mhHook(), nullptr);
    {
        CMouseHook a;
        CMouseHook b;
        EXPECT_NE(MouseHooks::mhHook(), nullptr);
        EXPECT_EQ(MouseHooks::mlngHookCount(), 2);
    }
    EXPECT_EQ(MouseHooks::mhHook(), nullptr);
    EXPECT_EQ(MouseHooks::mlngHookCount(), 0);
}
