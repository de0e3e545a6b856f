#pragma once

// The skin's picture button (a picture that acts as a button) and the skin's focus mark.

#include <QLabel>
#include <QPixmap>

class QPainter;

namespace vd::skin {

// A picture that acts as a button: it shows its picture at natural size, shows a hand pointer,
// reports mouse moves over it, and emits clicked() on a left-button release over it. A
// disabled button does not react.
class PictureButton : public QLabel {
    Q_OBJECT
public:
    explicit PictureButton(const QString& name, QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }
    // The text tag the skin keeps with each button.
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // Places the button at a design position given in twips, keeping its picture's size.
    void moveTwips(int leftTwips, int topTwips);

    // Runs the command as a click does (only when enabled); returns whether it ran.
    bool click();

    // A button that stands for a state (play while reading, pause while paused) tells screen
    // readers whether the state holds: once set, the button is checkable and checked or not.
    void setChecked(bool checked);
    bool isCheckable() const { return checkable_; }
    bool isChecked() const { return checked_; }

signals:
    void clicked();
    // The mouse moved over the button (with or without a button held).
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap picture_;
    QString tag_;
    bool pressed_ = false;
    bool checkable_ = false;
    bool checked_ = false;
};

// The skin's focus mark: a bright rounded outline just inside `r`.
void drawFocusMark(QPainter& painter, const QRect& r);

} // namespace vd::skin
