#pragma once

// Splitter bars: a thin strip between panes that the user drags to move the border between
// them. `split` keeps the controls on each side of one bar and moves them; `splitbar` is the
// strip itself, which turns the mouse into move steps. A left-right bar never comes within
// 700 twips of either edge of its window, never makes a control on its left narrower than 700
// twips, and leaves a control on its right at least 1 twip wide.

#include "common/PropertyStore.h"

#include <QFont>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vd::skin {

class split {
public:
    // "LR" (left-right), "UD" (up-down) or "" before any registration.
    QString movemode;

    // The window the bar sits on, and the bar that moves (the one being dragged).
    void setrequied(QWidget* obj) { container_ = obj; }
    void setBar(QWidget* bar) { bar_ = bar; }
    QWidget* container() const { return container_; }
    // Adds a control to the side named by `mode` ("left", "right", "up" or "down", in any
    // case, nothing else); the side sets the move mode.
    void regrister(QWidget* ctl, const QString& mode);
    bool iscanmove() const {
        return movemode == QLatin1String("LR") || movemode == QLatin1String("UD");
    }
    // One step of a drag, all in twips: the pointer's position on the bar (x, y), the
    // window's height and width, and where on the bar the button went down.
    void resize(float x, float y, float maxheight, float maxwidth, float xpos, float ypos);

    const QList<QPointer<QWidget>>& LeftSide() const { return left_; }
    const QList<QPointer<QWidget>>& RightSide() const { return right_; }
    const QList<QPointer<QWidget>>& UpSide() const { return up_; }
    const QList<QPointer<QWidget>>& DownSide() const { return down_; }

private:
    void moveLeftRight(float x, float xpos, float maxwidth);
    void moveUpDown(float y, float ypos, float maxheight);

    QPointer<QWidget> container_;
    QPointer<QWidget> bar_;
    QList<QPointer<QWidget>> left_, right_, up_, down_;
};

// The splitter strip. `Label` covers it, takes its mouse input and gives it its look.
class splitbar : public QWidget {
    Q_OBJECT
public:
    explicit splitbar(QWidget* parent = nullptr);

    split& splitter() { return split_; }
    QLabel* Label() const { return label_; }
    void of_regrister(QWidget* ctl, const QString& mode) { split_.regrister(ctl, mode); }

    // Where (twips, relative to the bar) a mouse button last went down on the bar.
    float DownX = 0;
    float DownY = 0;

    // The strip's look, kept in the property store under these names (colours as
    // SkinColours.h stores them; MousePointer 0 default, 7 north-south, 9 west-east sizing).
    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 colour);
    quint32 ForeColor() const { return foreColor_; }
    void setForeColor(quint32 colour);
    bool Enabled() const { return isEnabled(); }
    void setEnabledProperty(bool enabled);
    QFont Font() const { return label_->font(); }
    void setFont(const QFont& font);
    qint16 BackStyle() const { return backStyle_; }
    void setBackStyle(qint16 style);
    qint16 BorderStyle() const { return borderStyle_; }
    void setBorderStyle(qint16 style);
    qint16 MousePointer() const { return mousePointer_; }
    void setMousePointer(qint16 pointer);
    float ScaleLeft() const { return scaleLeft_; }
    void setScaleLeft(float left);
    float ScaleTop() const { return scaleTop_; }
    void setScaleTop(float top);
    // The store, read and written in the order above.
    void restore(const PropertyStore& store);
    void save(PropertyStore& store) const;

signals:
    void Click();
    void DblClick();
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    // A property was set (for the property store).
    void propertyChanged(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyLook();
    void applyPointer(qint16 pointer);

    split split_;
    QLabel* label_;
    bool pressedInside_ = false;
    quint32 backColor_ = 0x8000000F;
    quint32 foreColor_ = 0x80000012;
    qint16 backStyle_ = 1;
    qint16 borderStyle_ = 0;
    qint16 mousePointer_ = 0;
    float scaleLeft_ = 0;
    float scaleTop_ = 0;
};

} // namespace vd::skin
