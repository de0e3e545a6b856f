#pragma once

// A button drawn entirely from pictures: one for released, one for pressed, one for
// disabled. Style 0 is a push button; any other Style is a toggle button that stays pressed
// after a click until the next (Value 1 pressed, 0 released). Only Click is ever raised.
// Properties are kept in a property store under their names.

#include "common/PropertyStore.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

namespace vd::skin {

class btn : public QWidget {
    Q_OBJECT
public:
    explicit btn(QWidget* parent = nullptr);

    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 colour);
    quint32 ForeColor() const { return foreColor_; }
    void setForeColor(quint32 colour);
    // Enabled chooses the disabled picture; setting it also switches the control's input.
    // (It hides QWidget::setEnabled, which it calls.)
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    QFont Font() const { return font_; }
    void setFont(const QFont& font);
    qint16 BackStyle() const { return backStyle_; }
    void setBackStyle(qint16 style);
    qint16 BorderStyle() const { return borderStyle_; }
    void setBorderStyle(qint16 style);
    QPixmap UpPicture() const { return up_; }
    void setUpPicture(const QPixmap& picture);
    QPixmap DownPicture() const { return down_; }
    void setDownPicture(const QPixmap& picture);
    QPixmap DisablePicture() const { return disabled_; }
    void setDisablePicture(const QPixmap& picture);
    qint32 Style() const { return style_; }
    void setStyle(qint32 style);
    qint32 Value() const { return value_; }
    void setValue(qint32 value);

    // The control host's lifecycle: a new control (defaults, empty pictures), stored
    // properties read (then the resting look), and written with their defaults.
    void initNew();
    void restore(const PropertyStore& store);
    void save(PropertyStore& store) const;

    // Shows the resting look: disabled, else pressed for a pressed toggle, else released.
    void UpdatePicture();
    // The picture shown now.
    const QPixmap& shownPicture() const { return shown_; }
    // A click from the keyboard or assistive technology, as the left button's.
    void pressByKeyboard();
    // The button (1 left, 2 right, 4 middle) of the last press on the control.
    int mintLastButton() const { return lastButton_; }

signals:
    void Click();
    // Declared for the host, never raised.
    void DblClick();
    void KeyDown(short& KeyCode, short& Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    // A property was set (for the property store).
    void propertyChanged(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(const QPixmap& picture);
    // The look while the left button is held over the control, and the look without it.
    const QPixmap& pressedLook() const;
    const QPixmap& releasedLook() const;
    void clicked();

    quint32 backColor_ = 0;
    quint32 foreColor_ = 0;
    bool enabled_ = true;
    QFont font_;
    qint16 backStyle_ = 0;
    qint16 borderStyle_ = 0;
    QPixmap up_, down_, disabled_;
    qint32 style_ = 0;
    qint32 value_ = 0;
    QPixmap shown_;
    int lastButton_ = 0;
    bool pressed_ = false;
    bool secondOfDouble_ = false;
};

} // namespace vd::skin
