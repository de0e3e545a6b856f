#pragma once

// The program's mouse hook and its listeners (CMouseHook).

#include "pane/ListenerRegistry.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <Qt>

class QWidget;

namespace vd::pane {

class CMouseHook;

// The program's mouse hook: one application-wide event filter on the user-interface thread that
// sees the presses, releases, double clicks and moves of the three mouse buttons at the widget
// that receives them, before that widget does, and hands them to the live `CMouseHook`
// listeners, which may swallow them. Wheel and other events are passed on untouched. Moves are
// seen as Qt delivers them: to widgets that track the mouse, or while a button is held.
namespace MouseHooks {

constexpr int HC_ACTION = 0;

enum class MessageKind { Down, Up, Move, DblClick, Other };

// One mouse message as the hook procedure receives it.
struct MouseMessage {
    MessageKind kind = MessageKind::Other;
    Qt::MouseButton button = Qt::NoButton; // the button of a press, release or double click
    Qt::MouseButtons buttons;              // the buttons held
    Qt::KeyboardModifiers modifiers;       // the modifier keys held
    QPointF globalPos;                     // screen position in pixels
    QWidget* hwnd = nullptr;               // the widget that gets the message
};

using ListenerEntry = ListenerRegistry<CMouseHook>::Entry;

QObject* mhHook();
int mlngHookCount();
bool mblnInHook();
const QList<ListenerEntry>& mcolListeners();

// Whether the desktop swaps the left and right buttons. X11 desktops apply a left-handed
// setting before applications see the buttons and offer no such flag, so it starts false;
// the program may set it.
bool ButtonsSwapped();
void SetButtonsSwapped(bool swapped);

void SetMouseHook();
void RemoveMouseHook();
// Returns true when a listener set cancel, which swallows the message.
bool MouseProc(int code, const MouseMessage& message);
short GetShiftState();
short GetShiftState(Qt::KeyboardModifiers modifiers);
// 1 left, 2 right (swapped: 2 and 1), 4 for any other button.
short GetButtonFromMessage(Qt::MouseButton button);
// The sum of the held buttons' values as GetButtonFromMessage gives them.
short GetMouseButtons(Qt::MouseButtons buttons);
short GetMouseButtons();
void DispatchMouseDown(const MouseMessage& record, bool& cancel, short& Button);
void DispatchMouseUp(const MouseMessage& record, bool& cancel, short& Button);
void DispatchMouseMove(const MouseMessage& record, bool& cancel);
void DispatchDblClick(const MouseMessage& record, bool& cancel);
CMouseHook* PtrToListener(quintptr address);

} // namespace MouseHooks

// A mouse listener; see CKeyboardHook. X and Y are screen positions in twips.
class CMouseHook : public QObject {
    Q_OBJECT
public:
    explicit CMouseHook(QObject* parent = nullptr);
    ~CMouseHook() override;

    void RaiseMouseDown(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                        bool& cancel) {
        emit MouseDown(hwnd, Button, Shift, X, Y, cancel);
    }
    void RaiseMouseMove(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                        bool& cancel) {
        emit MouseMove(hwnd, Button, Shift, X, Y, cancel);
    }
    void RaiseMouseUp(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y,
                      bool& cancel) {
        emit MouseUp(hwnd, Button, Shift, X, Y, cancel);
    }
    void RaiseDblClick(QWidget* hwnd, bool& cancel) { emit DblClick(hwnd, cancel); }

signals:
    void MouseDown(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void MouseMove(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void MouseUp(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void DblClick(QWidget* hwnd, bool& cancel);
};

} // namespace vd::pane
