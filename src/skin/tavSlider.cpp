/*
 * Paints the slider from its SliderModel and passes input to that model; the widget holds no
 * slider state of its own. Model signals drive the work: a redraw request repaints a retained
 * image (back colour, shared background picture, rail, thumb), a size change resizes the widget,
 * and the control's events are re-emitted. paintEvent only copies that image and adds the focus
 * mark, so focus changes need just an update(). Size flows both ways: twips from the host or a
 * resize from outside go to the model first, and the widget then takes whatever size the model
 * settles on.
 */
#include "skin/tavSlider.h"

#include "common/Twips.h"
#include "skin/SliderDesign.h"

#include "skin/InputCodes.h"
#include "skin/PictureButton.h"
#include "skin/SkinColours.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>

namespace vd::skin {

namespace {

// Built once, on first use, and shared by every slider, since it does not depend on any control's
// properties.
const QPixmap& backgroundPixmap() {
    static const QPixmap background = QPixmap::fromImage(sliderBackground());
    return background;
}

// One bevel line around r (right and bottom exclusive): top and left in one colour, bottom and
// right in the other.
void drawBorder(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // An empty or inverted rectangle draws nothing; this also keeps the width()-1 and height()-1
    // lengths below from going negative.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // Top and left lines stop one pixel short, so the bottom-right colour owns both far corners:
    // for a 10x4 rect at the origin, top covers x 0..8 and left y 0..2, while bottom covers x 0..9
    // and right y 0..3.
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

} // namespace

tavSlider::tavSlider(QWidget* parent) : QWidget(parent) {
    connect(&model_, &SliderModel::redrawRequested, this, &tavSlider::redraw);
    connect(&model_, &SliderModel::sizeChanged, this, &tavSlider::followModelSize);
    connect(&model_, &SliderModel::Click, this, &tavSlider::Click);
    connect(&model_, &SliderModel::ArrivedFirst, this, &tavSlider::ArrivedFirst);
    connect(&model_, &SliderModel::ArrivedLast, this, &tavSlider::ArrivedLast);
    // A value change is also announced to assistive technology, with the new value, before the
    // control's own event goes out.
    connect(&model_, &SliderModel::ValueChanged, this, [this] {
        QAccessibleValueChangeEvent changed(this, model_.Value());
        QAccessible::updateAccessibility(&changed);
        emit ValueChanged();
    });
    // Strong focus lets Tab and clicks give the control the keyboard, which keyPressEvent needs.
    setFocusPolicy(Qt::StrongFocus);
    connect(&model_, &SliderModel::MouseDown, this, &tavSlider::MouseDown);
    connect(&model_, &SliderModel::MouseUp, this, &tavSlider::MouseUp);
    connect(&model_, &SliderModel::propertyChanged, this, &tavSlider::propertyChanged);
}

void tavSlider::initNew() {
    model_.initNew(sliderDesignIcon());
}

// The model applies its own size rule first; the widget then takes the model's resulting pixel
// size, not necessarily the requested one.
void tavSlider::resizeTwips(int widthTwips, int heightTwips) {
    model_.setSizeTwips(widthTwips, heightTwips);
    followModelSize();
}

void tavSlider::moveTwips(int leftTwips, int topTwips) {
    move(twipsToPixels(leftTwips), twipsToPixels(topTwips));
}

void tavSlider::followModelSize() {
    const QSize wanted(model_.surfaceWidth(), model_.surfaceHeight());
    // Returning early when sizes already match means no resize event is raised at all.
    if (size() == wanted)
        return;
    // The guard tells resizeEvent that this resize comes from the model, so it is not sent back
    // into the model; the rollback clears it again when the function returns.
    QScopedValueRollback<bool> guard(followingModel_, true);
    resize(wanted);
}

void tavSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (followingModel_)
        return;
    // A size given from outside: the control's resize routine decides what it keeps.
    model_.setSizeTwips(pixelsToTwips(width()), pixelsToTwips(height()));
    // The widget is then resized to the model's answer, which may differ from the size just given.
    followModelSize();
}

void tavSlider::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.show();
}

QColor tavSlider::backColour() const {
    return storedColour(model_.BackColor(), palette());
}

// Converts the model's image to a pixmap only when the image's cacheKey differs from the stored
// key or no pixmap exists yet. A null image clears both the pixmap and the key. The members are
// mutable, so const painting code can refresh them.
const QPixmap& tavSlider::cached(const QImage& image, QPixmap& pixmap, qint64& key) const {
    if (image.isNull()) {
        pixmap = QPixmap();
        key = 0;
    } else if (key != image.cacheKey() || pixmap.isNull()) {
        pixmap = QPixmap::fromImage(image);
        key = image.cacheKey();
    }
    return pixmap;
}

void tavSlider::drawRailEdge(QPainter& painter) const {
    // The model's right and bottom rail edges are exclusive, so one is subtracted: a rail from 10
    // to 110 becomes a QRect spanning x 10..109, 100 pixels wide.
    const QRect rail(QPoint(model_.railRectLeft(), model_.railRectTop()),
                     QPoint(model_.railRectRight() - 1, model_.railRectBottom() - 1));
    const QPalette& pal = palette();
    const QColor highlight = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor darkShadow = pal.color(QPalette::Shadow);
    const QColor light = pal.color(QPalette::Midlight);
    // The inner line is inset by one pixel on each side and sits directly inside the outer one.
    const QRect inner = rail.adjusted(1, 1, -1, -1);
    switch (model_.RailStyle()) {
    case 0: // sunken, outer and inner
        drawBorder(painter, rail, shadow, highlight);
        drawBorder(painter, inner, darkShadow, light);
        break;
    case 1: // raised, outer and inner
        drawBorder(painter, rail, light, darkShadow);
        drawBorder(painter, inner, highlight, shadow);
        break;
    case 2: // sunken outer line only
        drawBorder(painter, rail, shadow, highlight);
        break;
    case 3: // raised inner line only
        drawBorder(painter, inner, highlight, shadow);
        break;
    default: // 4 has no edge; other styles draw nothing
        break;
    }
}

void tavSlider::redraw() {
    const QSize px(model_.surfaceWidth(), model_.surfaceHeight());
    // With no area there is nothing to draw; the image is dropped, so repaints show nothing.
    if (px.isEmpty()) {
        surface_ = QPixmap();
        update();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The image is sized in device pixels and reallocated only when the size or ratio changes: a
    // 200x30 control at ratio 2 gets a 400x60 pixmap drawn as 200x30.
    if (surface_.size() != px * dpr || surface_.devicePixelRatio() != dpr) {
        surface_ = QPixmap(px * dpr);
        surface_.setDevicePixelRatio(dpr);
    }
    QPainter painter(&surface_);
    // 1. Back colour, then the background picture from the top-left corner.
    painter.fillRect(QRect(QPoint(0, 0), px), backColour());
    painter.drawPixmap(0, 0, backgroundPixmap());
    // 2-3. The rail.
    if (model_.RailStyle() == SliderModel::PictureRail) {
        const QPixmap& rail = cached(model_.RailPicture(), railPixmap_, railKey_);
        const int o = model_.Orientation();
        // The rail picture is placed only for the horizontal and vertical orientations; other
        // orientation values get no rail.
        if (!rail.isNull() && (o == SliderModel::Horizontal || o == SliderModel::Vertical))
            painter.drawPixmap(model_.railPicturePosition(), rail);
    } else {
        drawRailEdge(painter);
    }
    // 4. The thumb.
    const QPixmap& thumb = cached(model_.SliderIcon(), thumbPixmap_, thumbKey_);
    // The thumb is drawn last so it lies over the rail. Its position is fractional, hence QPointF.
    if (!thumb.isNull())
        painter.drawPixmap(QPointF(model_.thumbLeft(), model_.thumbTop()), thumb);
    // The painter must release the pixmap before update() lets paintEvent draw it.
    painter.end();
    update();
}

void tavSlider::paintEvent(QPaintEvent*) {
    // Plain repaints show the retained image; drawing happens only in redraw().
    QPainter painter(this);
    painter.drawPixmap(0, 0, surface_);
    // The focus mark is drawn over the retained image on each paint and never into it, so gaining
    // or losing focus leaves the image unchanged.
    if (hasFocus())
        drawFocusMark(painter, rect());
}

void tavSlider::stepTo(int value) {
    if (!model_.Enabled())
        return;
    model_.setValue(std::clamp(value, model_.min(), model_.Max()));
}

void tavSlider::keyPressEvent(QKeyEvent* event) {
    const int value = model_.Value();
    // A page is a tenth of the range and at least 1: a range of 0..100 gives 10, while 0..5 gives
    // 0 and is raised to 1.
    const int page = std::max(1, (model_.Max() - model_.min()) / 10);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepTo(value - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        stepTo(value + 1);
        break;
    case Qt::Key_PageDown:
        stepTo(value - page);
        break;
    case Qt::Key_PageUp:
        stepTo(value + page);
        break;
    case Qt::Key_Home:
        stepTo(model_.min());
        break;
    case Qt::Key_End:
        stepTo(model_.Max());
        break;
    default:
        // Other keys go to the base class and are not accepted here, so they can still reach the
        // parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void tavSlider::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void tavSlider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void tavSlider::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // A press and a release report the one button that changed, while a move reports every button
    // held (buttons()); all positions are in widget pixels.
    model_.mouseDown(mouseButtonBits(event->button()), shiftBits(event->modifiers()), pos.x(),
                     pos.y());
    event->accept();
}

void tavSlider::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    model_.mouseMove(mouseButtonBits(event->buttons()), shiftBits(event->modifiers()), pos.x(),
                     pos.y());
    event->accept();
}

void tavSlider::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    model_.mouseUp(mouseButtonBits(event->button()), shiftBits(event->modifiers()), pos.x(),
                   pos.y());
    event->accept();
}

} // namespace vd::skin
