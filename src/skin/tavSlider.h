#pragma once

// The skin's slider control: the widget that paints a SliderModel and forwards the mouse to it.

#include "common/PropertyStore.h"
#include "skin/SliderModel.h"

#include <QPixmap>
#include <QWidget>

namespace vd::skin {

// The self-drawn slider control: a rail and a draggable thumb painted from pictures over a
// background picture, so that it blends into the skinned window. The logic lives in the
// SliderModel it owns; this widget paints the model into a retained image, shows that image on
// every plain repaint, forwards the mouse, and keeps its size in step with the model's (the
// model sizes itself, in twips, by its own rule).
//
// The control's own Enabled property is model().Enabled(); the widget itself stays enabled, so
// that a click on the thumb is still reported when dragging is switched off.
class tavSlider : public QWidget {
    Q_OBJECT
public:
    explicit tavSlider(QWidget* parent = nullptr);

    SliderModel& model() { return model_; }
    const SliderModel& model() const { return model_; }

    // Lifecycle entry points of the control host.
    // A new control: every property at its default and the design thumb icon.
    void initNew();
    // Stored properties (throws PropertyError and changes nothing for a refused value).
    void restore(const PropertyStore& store) { model_.restore(store); }
    void save(PropertyStore& store) const { model_.save(store); }
    // Outer size and position as the container sees them, in twips.
    void resizeTwips(int widthTwips, int heightTwips);
    void moveTwips(int leftTwips, int topTwips);
    QSize sizeTwips() const { return model_.sizeTwips(); }

    // The control's value; setValue() throws PropertyError for a value outside [min, Max].
    int Value() const { return model_.Value(); }
    void setValue(int value) { model_.setValue(value); }

    // Moves to a value as a user's step does: kept within [min, Max], nothing while the
    // control is disabled.
    void stepTo(int value);

    // The retained image every repaint shows.
    const QPixmap& surface() const { return surface_; }

signals:
    // The control's events, forwarded from the model as they are raised.
    void Click();
    void ArrivedFirst();
    void ArrivedLast();
    void ValueChanged();
    void MouseDown(short& shift);
    void MouseUp(short& shift);
    void propertyChanged(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Keyboard access: arrows step by 1, Page Up/Down by a tenth of the range, Home and End
    // go to the ends.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void redraw();
    void followModelSize();
    void drawRailEdge(QPainter& painter) const;
    QColor backColour() const;
    const QPixmap& cached(const QImage& image, QPixmap& pixmap, qint64& key) const;

    SliderModel model_;
    QPixmap surface_;
    bool followingModel_ = false;

    mutable QPixmap thumbPixmap_;
    mutable qint64 thumbKey_ = 0;
    mutable QPixmap railPixmap_;
    mutable qint64 railKey_ = 0;
};

} // namespace vd::skin
