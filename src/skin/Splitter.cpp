/*
 * Moves the borders between panes when the user drags a splitter strip. A splitbar is the strip: a
 * QLabel child fills it, and the bar filters that label's mouse events. It records where a button
 * went down and, on each move with the button held, hands the pointer and that grab point to its
 * own split. The split holds weak pointers to the controls registered on each side and, given a
 * step in twips, shifts the bar and resizes or moves those controls through the twips geometry
 * helpers. The split measures its bounds against the bar's window, which is set each time the bar
 * is shown, so no move happens before the first show.
 */
#include "skin/Splitter.h"

#include "common/Twips.h"
#include "skin/InputCodes.h"
#include "skin/SkinColours.h"
#include "skin/TwipsGeometry.h"

#include <QMouseEvent>
#include <cmath>

namespace vd::skin {

namespace {
// The closest a bar may come to either edge of the container, and the narrowest a left-side
// control may be made by a left-right step.
constexpr float kMargin = 700; // twips

// A length in whole twips, ties to the even number. (Kept in 32 bits: a 16-bit count would
// stop a bar 32767 twips, about 2184 pixels, from the window's edge while its neighbours
// went on moving.)
int wholeTwips(float v) {
    return int(std::nearbyint(v)); // the default rounding: to nearest, ties to even
}

} // namespace

// The last call with a recognised side sets the mode, so a bar given both left and up controls
// moves up-down. Any other mode string adds nothing and leaves the mode alone. Lowercasing first
// lets "Left" and "LEFT" match. The lists hold QPointers, so a deleted control becomes null and
// the move loops skip it.
void split::regrister(QWidget* ctl, const QString& mode) {
    const QString m = mode.toLower();
    if (m == QLatin1String("left")) {
        movemode = QStringLiteral("LR");
        left_ << ctl;
    } else if (m == QLatin1String("right")) {
        movemode = QStringLiteral("LR");
        right_ << ctl;
    } else if (m == QLatin1String("up")) {
        movemode = QStringLiteral("UD");
        up_ << ctl;
    } else if (m == QLatin1String("down")) {
        movemode = QStringLiteral("UD");
        down_ << ctl;
    }
}

void split::resize(float x, float y, float maxheight, float maxwidth, float xpos, float ypos) {
    // Without a bar there is nothing to measure from; with no mode set, neither branch below runs.
    if (!bar_)
        return;
    if (movemode == QLatin1String("LR"))
        moveLeftRight(x, xpos, maxwidth);
    else if (movemode == QLatin1String("UD"))
        moveUpDown(y, ypos, maxheight);
}

void split::moveLeftRight(float x, float xpos, float maxwidth) {
    // The bar moves with the pointer, so the next step measures from the grab point again.
    const int d = wholeTwips(x - xpos);
    const QRectF bar = twipsGeometry(bar_);
    // L and W come from the bar's kept twips, so they may be fractional even though d is whole.
    const double L = bar.left(), W = bar.width();
    // The whole step is dropped if the moved bar would leave the band kMargin inside the
    // container. With L = 1000, W = 60 and d = -400 the new left is 600, which is not above 700,
    // so nothing moves; with maxwidth 9000 the right edge must stay under 8300.
    if (!(L + d > kMargin && L + W + d < maxwidth - kMargin))
        return;
    // The side that shrinks is handled first, so its size check can end the step before the
    // growing side is touched. Moving left shrinks left_ and widens right_; moving right does the
    // reverse.
    if (d < 0) {
        for (QWidget* c : std::as_const(left_)) {
            if (!c)
                continue;
            const double width = twipsGeometry(c).width();
            if (width + d < kMargin)
                return;
            setTwipsWidth(c, width + d);
        }
        for (QWidget* c : std::as_const(right_)) {
            if (!c)
                continue;
            const QRectF g = twipsGeometry(c);
            // A right-side control keeps its right edge: its left moves by d and its width changes
            // by -d. For example, left 2000, width 3000 and d = -200 give left 1800 and width
            // 3200.
            setTwipsGeometry(c, QRectF(g.left() + d, g.top(), g.width() - d, g.height()));
        }
    } else {
        for (QWidget* c : std::as_const(right_)) {
            if (!c)
                continue;
            const QRectF g = twipsGeometry(c);
            // A right-side control must stay wider than the step, so with d = 300 a control
            // exactly 300 twips wide ends the step here.
            if (!(g.width() > d))
                return;
            setTwipsGeometry(c, QRectF(g.left() + d, g.top(), g.width() - d, g.height()));
        }
        for (QWidget* c : std::as_const(left_)) {
            if (c)
                setTwipsWidth(c, twipsGeometry(c).width() + d);
        }
    }
    // The bar's new left is rounded to whole twips, so a fractional L is not carried into later
    // steps.
    setTwipsLeft(bar_, wholeTwips(float(L + d)));
}

void split::moveUpDown(float y, float ypos, float maxheight) {
    const int d = wholeTwips(y - ypos);
    const QRectF bar = twipsGeometry(bar_);
    const double T = bar.top(), H = bar.height();
    // The same band rule as left-right steps, checked against the container's height.
    if (!(T + d > kMargin && T + H + d < maxheight - kMargin))
        return;
    // Heights are not checked: a control may be squeezed to nothing, never below it.
    for (QWidget* c : std::as_const(up_))
        if (c)
            setTwipsHeight(c, std::max(0.0, twipsGeometry(c).height() + d));
    // A down-side control keeps its bottom edge while there is room: its top moves by d and its
    // height by -d, with the height floored at zero. So height 100 and d = 300 give top +300 and
    // height 0.
    for (QWidget* c : std::as_const(down_)) {
        if (!c)
            continue;
        const QRectF g = twipsGeometry(c);
        setTwipsGeometry(c,
                         QRectF(g.left(), g.top() + d, g.width(), std::max(0.0, g.height() - d)));
    }
    setTwipsTop(bar_, wholeTwips(float(T + d)));
}

// The bar is its own split's bar, so a split reached through splitter() always moves this widget.
splitbar::splitbar(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    split_.setBar(this);
    label_->setObjectName(QStringLiteral("Label"));
    // Tracking lets moves without a button reach the filter, so the sizing pointer appears on
    // hover.
    label_->setMouseTracking(true);
    applyLook();
    // The label covers the bar and receives the input, so the bar watches the label's events
    // rather than its own.
    label_->installEventFilter(this);
    // The label is sized to the bar here and again on every resize.
    label_->setGeometry(rect());
    setAccessibleName(QStringLiteral("Splitter"));
}

void splitbar::applyLook() {
    QPalette p = label_->palette();
    // Stored colour codes are resolved against the bar's own palette, then set on the label, which
    // is what shows.
    p.setColor(QPalette::Window, storedColour(backColor_, palette()));
    p.setColor(QPalette::WindowText, storedColour(foreColor_, palette()));
    label_->setPalette(p);
    label_->setAutoFillBackground(backStyle_ != 0); // 0 transparent, 1 opaque
    // Any nonzero border style draws a plain box; 0 draws none.
    label_->setFrameStyle(borderStyle_ != 0 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

void splitbar::applyPointer(qint16 pointer) {
    switch (pointer) {
    case 7:
        label_->setCursor(Qt::SizeVerCursor);
        break;
    case 9:
        label_->setCursor(Qt::SizeHorCursor);
        break;
    // Any other code clears the label's cursor, so the label shows the cursor it inherits.
    default:
        label_->unsetCursor();
        break;
    }
}

void splitbar::setBackColor(quint32 colour) {
    backColor_ = colour;
    applyLook();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void splitbar::setForeColor(quint32 colour) {
    foreColor_ = colour;
    applyLook();
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void splitbar::setEnabledProperty(bool enabled) {
    setEnabled(enabled);
    emit propertyChanged(QStringLiteral("Enabled"));
}

void splitbar::setFont(const QFont& font) {
    label_->setFont(font);
    emit propertyChanged(QStringLiteral("Font"));
}

void splitbar::setBackStyle(qint16 style) {
    backStyle_ = style;
    applyLook();
    emit propertyChanged(QStringLiteral("BackStyle"));
}

void splitbar::setBorderStyle(qint16 style) {
    borderStyle_ = style;
    applyLook();
    emit propertyChanged(QStringLiteral("BorderStyle"));
}

void splitbar::setMousePointer(qint16 pointer) {
    mousePointer_ = pointer;
    applyPointer(pointer);
    emit propertyChanged(QStringLiteral("MousePointer"));
}

void splitbar::setScaleLeft(float left) {
    scaleLeft_ = left;
    emit propertyChanged(QStringLiteral("ScaleLeft"));
}

void splitbar::setScaleTop(float top) {
    scaleTop_ = top;
    emit propertyChanged(QStringLiteral("ScaleTop"));
}

void splitbar::restore(const PropertyStore& store) {
    // Fields are assigned directly, so no propertyChanged is emitted, and the look and pointer are
    // applied once at the end. A missing Font falls back to the parent's font, or to the bar's own
    // font when there is no parent.
    const QFont container = parentWidget() ? parentWidget()->font() : QWidget::font();
    backColor_ = store.read(QStringLiteral("BackColor"), 0x8000000Fu).toUInt();
    foreColor_ = store.read(QStringLiteral("ForeColor"), 0x80000012u).toUInt();
    // setEnabled goes through changeEvent, which enables or disables the label along with the bar.
    setEnabled(store.read(QStringLiteral("Enabled"), true).toBool());
    label_->setFont(store.read(QStringLiteral("Font"), container).value<QFont>());
    backStyle_ = qint16(store.read(QStringLiteral("BackStyle"), 1).toInt());
    borderStyle_ = qint16(store.read(QStringLiteral("BorderStyle"), 0).toInt());
    mousePointer_ = qint16(store.read(QStringLiteral("MousePointer"), 0).toInt());
    scaleLeft_ = store.read(QStringLiteral("ScaleLeft"), 0.0f).toFloat();
    scaleTop_ = store.read(QStringLiteral("ScaleTop"), 0.0f).toFloat();
    applyLook();
    applyPointer(mousePointer_);
}

void splitbar::save(PropertyStore& store) const {
    const QFont container = parentWidget() ? parentWidget()->font() : QWidget::font();
    // Each write passes the same default that restore reads with, so the two stay paired; changing
    // one means changing both.
    store.write(QStringLiteral("BackColor"), backColor_, 0x8000000Fu);
    store.write(QStringLiteral("ForeColor"), foreColor_, 0x80000012u);
    store.write(QStringLiteral("Enabled"), isEnabled(), true);
    store.write(QStringLiteral("Font"), label_->font(), container);
    store.write(QStringLiteral("BackStyle"), backStyle_, qint16(1));
    store.write(QStringLiteral("BorderStyle"), borderStyle_, qint16(0));
    store.write(QStringLiteral("MousePointer"), mousePointer_, qint16(0));
    store.write(QStringLiteral("ScaleLeft"), scaleLeft_, 0.0f);
    store.write(QStringLiteral("ScaleTop"), scaleTop_, 0.0f);
}

void splitbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    label_->setGeometry(rect());
}

void splitbar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The container is taken at each show as the bar's top-level window, whose size bounds the
    // moves.
    split_.setrequied(window());
}

void splitbar::changeEvent(QEvent* event) {
    // A disabled bar's strip takes no mouse input: it neither moves nor raises events.
    if (event->type() == QEvent::EnabledChange)
        label_->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

bool splitbar::eventFilter(QObject* watched, QEvent* event) {
    // A filter sees a disabled strip's input too: it is left alone.
    if (watched != label_ || !label_->isEnabled())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        // Moves report every held button; the other events report only the button that changed.
        short button =
            mouseButtonBits(event->type() == QEvent::MouseMove ? m->buttons() : m->button());
        short shift = shiftBits(m->modifiers());
        // Positions are relative to the label, which fills the bar, and are converted to twips.
        float X = float(m->position().x() * kTwipsPerPixel);
        float Y = float(m->position().y() * kTwipsPerPixel);
        if (event->type() == QEvent::MouseButtonPress) {
            // The grab point stays fixed until the next press, and each move measures from it.
            DownX = X;
            DownY = Y;
            pressedInside_ = true;
            emit MouseDown(button, shift, X, Y);
        } else if (event->type() == QEvent::MouseMove) {
            // Every move sets the sizing pointer, whatever MousePointer held.
            mousePointer_ = split_.movemode == QLatin1String("LR") ? 9 : 7;
            applyPointer(mousePointer_);
            // A step needs the button bits to equal 1, a registered side and a shown bar;
            // otherwise only the event is raised.
            if (button == 1 && split_.iscanmove() && split_.container()) {
                QWidget* c = split_.container();
                // Height comes before width, matching the order of resize's parameters.
                split_.resize(X, Y, float(twipsHeight(c)), float(twipsWidth(c)), DownX, DownY);
            }
            emit MouseMove(button, shift, X, Y);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            emit MouseUp(button, shift, X, Y);
            // Click needs both the press and the release to happen on the strip.
            if (pressedInside_ && label_->rect().contains(m->position().toPoint()))
                emit Click();
            pressedInside_ = false;
        } else {
            emit DblClick();
        }
        // The four mouse events are consumed so the label does not handle them itself.
        return true;
    }
    default:
        // Other label events go on to the label unchanged.
        return false;
    }
}

} // namespace vd::skin
