/*
 * Gives a QLabel the behaviour of a button. It shows its picture at the picture's own size, uses a
 * drawn hand cursor and draws a focus outline while focused. A left press followed by a left
 * release inside it, or Space or Enter while focused, goes through click(), which emits clicked()
 * only when the button is enabled. Mouse moves are reported for hover pictures, and setChecked
 * tells accessibility clients when the state changes.
 */
#include "skin/PictureButton.h"

#include "common/Twips.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vd::skin {

namespace {
// A pointing hand, 32 x 32, its fingertip the hot spot at (12, 1).
QCursor handPointer() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.moveTo(10, 3);
    hand.quadTo(12, 0, 14, 3);   // fingertip
    hand.lineTo(14, 12);         // finger
    hand.quadTo(16, 10, 18, 13); // knuckles
    hand.quadTo(20, 11, 22, 14);
    hand.quadTo(24, 12, 26, 15);
    hand.lineTo(26, 22);
    hand.quadTo(25, 28, 20, 29); // palm
    hand.lineTo(14, 29);
    hand.quadTo(9, 27, 5, 19); // thumb side
    hand.quadTo(4, 16, 7, 16);
    hand.lineTo(10, 19);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1.3));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    return QCursor(pm, 12, 1);
}
} // namespace

PictureButton::PictureButton(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    // The cursor is drawn once, when the first button is made, and shared by every button.
    static const QCursor pointer = handPointer();
    setCursor(pointer);
    setFocusPolicy(Qt::TabFocus);
    // Mouse tracking delivers moves with no mouse button held, so hovering can be reported.
    setMouseTracking(true);
}

void PictureButton::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter p(this);
        drawFocusMark(p, rect());
    }
}

void drawFocusMark(QPainter& painter, const QRect& r) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 214, 102), 2));
    painter.setBrush(Qt::NoBrush);
    // Insetting by 1 keeps the 2-pixel pen inside `r`, since a pen straddles the line it draws.
    painter.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 6, 6);
    painter.restore();
}

void PictureButton::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved();
    event->accept();
}

void PictureButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    setPixmap(picture);
    // Resizing to the device-independent size keeps a high-DPI picture at its logical size: a
    // 64x64 pixmap with a pixel ratio of 2 gives a 32x32 button.
    resize(picture.deviceIndependentSize().toSize());
}

void PictureButton::moveTwips(int leftTwips, int topTwips) {
    move(twipsToPixels(leftTwips), twipsToPixels(topTwips));
}

bool PictureButton::click() {
    if (!isEnabled())
        return false;
    emit clicked();
    return true;
}

void PictureButton::setChecked(bool checked) {
    // The first call always goes through and makes the button checkable, even when `checked` is
    // false. Later calls with the same state send no event.
    if (checkable_ && checked_ == checked)
        return;
    checkable_ = true;
    checked_ = checked;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    // A press of any other mouse button clears pressed_, so a right press followed by a left
    // release is not a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    // Releasing outside the button after pressing inside it cancels the click.
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        click();
    event->accept();
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    // Keyboard access: Space or Enter on a focused button runs its command.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace vd::skin
