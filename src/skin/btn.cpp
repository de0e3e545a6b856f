/*
 * A picture button that shows one of three pixmaps and raises Click. With Style 0 it is a push
 * button; with any other Style it toggles Value and shows the down picture while Value is nonzero.
 * UpdatePicture picks the resting picture from Enabled, Style and Value. The mouse and key
 * handlers show a pressed or released look while a press lasts, and clicked flips Value and raises
 * Click. Each property setter emits propertyChanged, and restore and save use the same keys and
 * defaults.
 */
#include "skin/btn.h"

#include "common/Twips.h"
#include "skin/InputCodes.h"
#include "skin/PictureButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vd::skin {

btn::btn(QWidget* parent) : QWidget(parent) {
    // The default size is 4800 by 3600 twips, converted to pixels.
    resize(twipsToPixels(4800), twipsToPixels(3600));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    initNew();
}

void btn::initNew() {
    backColor_ = foreColor_ = 0;
    enabled_ = true;
    // Without a parent the button's own font is used.
    font_ = parentWidget() ? parentWidget()->font() : QWidget::font();
    backStyle_ = borderStyle_ = 0;
    up_ = down_ = disabled_ = QPixmap();
    style_ = value_ = 0;
}

void btn::setBackColor(quint32 colour) {
    backColor_ = colour;
    emit propertyChanged(QStringLiteral("BackColor"));
}

void btn::setForeColor(quint32 colour) {
    foreColor_ = colour;
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void btn::setEnabled(bool enabled) {
    enabled_ = enabled;
    emit propertyChanged(QStringLiteral("Enabled"));
    QWidget::setEnabled(enabled);
    UpdatePicture();
}

void btn::setFont(const QFont& font) {
    font_ = font;
    emit propertyChanged(QStringLiteral("Font"));
}

void btn::setBackStyle(qint16 style) {
    backStyle_ = style;
    emit propertyChanged(QStringLiteral("BackStyle"));
}

void btn::setBorderStyle(qint16 style) {
    borderStyle_ = style;
    emit propertyChanged(QStringLiteral("BorderStyle"));
}

void btn::setUpPicture(const QPixmap& picture) {
    up_ = picture;
    emit propertyChanged(QStringLiteral("UpPicture"));
    UpdatePicture();
}

void btn::setDownPicture(const QPixmap& picture) {
    down_ = picture;
    emit propertyChanged(QStringLiteral("DownPicture"));
    UpdatePicture();
}

void btn::setDisablePicture(const QPixmap& picture) {
    disabled_ = picture;
    emit propertyChanged(QStringLiteral("DisablePicture"));
    UpdatePicture();
}

void btn::setStyle(qint32 style) {
    style_ = style;
    emit propertyChanged(QStringLiteral("Style"));
}

void btn::setValue(qint32 value) {
    value_ = value;
    emit propertyChanged(QStringLiteral("Value"));
    UpdatePicture();
}

void btn::restore(const PropertyStore& store) {
    backColor_ = store.read(QStringLiteral("BackColor"), 0u).toUInt();
    foreColor_ = store.read(QStringLiteral("ForeColor"), 0u).toUInt();
    // Read, this shows the disabled picture but leaves the input as it is.
    enabled_ = store.read(QStringLiteral("Enabled"), true).toBool();
    const QFont container = parentWidget() ? parentWidget()->font() : QWidget::font();
    // The same font fallback as initNew.
    font_ = store.read(QStringLiteral("Font"), container).value<QFont>();
    backStyle_ = qint16(store.read(QStringLiteral("BackStyle"), 0).toInt());
    borderStyle_ = qint16(store.read(QStringLiteral("BorderStyle"), 0).toInt());
    up_ = store.read(QStringLiteral("UpPicture")).value<QPixmap>();
    down_ = store.read(QStringLiteral("DownPicture")).value<QPixmap>();
    disabled_ = store.read(QStringLiteral("DisablePicture")).value<QPixmap>();
    style_ = store.read(QStringLiteral("Style"), 0).toInt();
    value_ = store.read(QStringLiteral("Value"), 0).toInt();
    UpdatePicture();
}

void btn::save(PropertyStore& store) const {
    const QFont container = parentWidget() ? parentWidget()->font() : QWidget::font();
    store.write(QStringLiteral("BackColor"), backColor_, 0u);
    store.write(QStringLiteral("ForeColor"), foreColor_, 0u);
    store.write(QStringLiteral("Enabled"), enabled_, true);
    store.write(QStringLiteral("Font"), font_, container);
    store.write(QStringLiteral("BackStyle"), backStyle_, qint16(0));
    store.write(QStringLiteral("BorderStyle"), borderStyle_, qint16(0));
    // A null picture removes its key rather than being written, so an absent key stands for no
    // picture.
    for (const auto& [key, picture] : {std::pair{QStringLiteral("UpPicture"), up_},
                                       std::pair{QStringLiteral("DownPicture"), down_},
                                       std::pair{QStringLiteral("DisablePicture"), disabled_}}) {
        if (picture.isNull())
            store.remove(key);
        else
            store.write(key, picture);
    }
    store.write(QStringLiteral("Style"), style_, 0);
    store.write(QStringLiteral("Value"), value_, 0);
}

void btn::UpdatePicture() {
    // A disabled button shows its disabled picture whatever its Value; a toggle with a nonzero
    // Value rests on the down picture.
    if (!enabled_)
        show(disabled_);
    else if (style_ != 0 && value_ != 0)
        show(down_);
    else
        show(up_);
}

void btn::show(const QPixmap& picture) {
    shown_ = picture;
    update();
}

// While held, a toggle previews the look it will take after the click: Style 1 with Value 1 rests
// on the down picture and shows the up picture while pressed.
const QPixmap& btn::pressedLook() const {
    if (style_ == 0)
        return down_;
    return value_ != 0 ? up_ : down_;
}

// The resting look, shown when a held pointer leaves the button.
const QPixmap& btn::releasedLook() const {
    if (style_ == 0)
        return up_;
    return value_ != 0 ? down_ : up_;
}

void btn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!shown_.isNull())
        p.drawPixmap(0, 0, shown_); // never stretched
    if (hasFocus())
        drawFocusMark(p, rect());
}

void btn::mousePressEvent(QMouseEvent* event) {
    lastButton_ = mouseButtonBits(event->button());
    pressed_ = true;
    // Only button code 1 shows the pressed look, and clicked ignores other codes as well.
    if (lastButton_ == 1)
        show(pressedLook());
    event->accept();
}

void btn::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF at = event->position();
    // The test includes width() and height(), so a pointer one pixel past the last column or row
    // still counts as over.
    const bool over = at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height();
    show(over ? pressedLook() : releasedLook());
}

void btn::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    // The second click of a double click is a double click, not a click.
    const bool second = std::exchange(secondOfDouble_, false);
    // A click needs a press seen by this button and a release inside it.
    if (wasPressed && !second && rect().contains(event->position().toPoint()))
        clicked();
    event->accept();
}

void btn::mouseDoubleClickEvent(QMouseEvent* event) {
    lastButton_ = mouseButtonBits(event->button());
    // Marks the press so the next release is recognised, but shows no pressed look.
    pressed_ = true;
    secondOfDouble_ = true;
    event->accept();
}

void btn::keyPressEvent(QKeyEvent* event) {
    // Keyboard access: Space or Enter clicks the focused button as the left button does.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        pressByKeyboard();
        return;
    }
    QWidget::keyPressEvent(event);
}

void btn::pressByKeyboard() {
    // Key clicks act as button code 1, so clicked does not ignore them.
    lastButton_ = 1;
    clicked();
}

void btn::clicked() {
    if (lastButton_ != 1)
        return;
    if (style_ == 0) {
        // A push button returns to its up picture after a click.
        show(up_);
    } else {
        // A Value of 0 becomes 1 and a Value of 1 becomes 0.
        value_ = 1 - value_; // not marked changed
        show(value_ == 0 ? up_ : down_);
    }
    // Click is raised after the picture and Value change, so a handler sees the new Value.
    emit Click();
}

} // namespace vd::skin
