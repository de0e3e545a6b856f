#include "skin/Splitter.h"

#include "common/Twips.h"
#include "skin/TwipsGeometry.h"

#include <QMouseEvent>
#include <cmath>
#include <limits>

namespace vd::skin {

namespace {
constexpr float kMargin = 700; // twips

// A length in whole twips as a 16-bit count, ties to the even number.
qint16 wholeTwips(float v) {
    const float r = std::nearbyint(v); // the default rounding: to nearest, ties to even
    return qint16(std::clamp<float>(r, std::numeric_limits<qint16>::min(),
                                    std::numeric_limits<qint16>::max()));
}

short buttonCode(Qt::MouseButtons buttons) {
    short code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

short shiftCode(Qt::KeyboardModifiers modifiers) {
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}
} // namespace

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
    if (!bar_)
        return;
    if (movemode == QLatin1String("LR"))
        moveLeftRight(x, xpos, maxwidth);
    else if (movemode == QLatin1String("UD"))
        moveUpDown(y, ypos, maxheight);
}

void split::moveLeftRight(float x, float xpos, float maxwidth) {
    // The bar moves with the pointer, so the next step measures from the grab point again.
    const qint16 d = wholeTwips(x - xpos);
    const QRectF bar = twipsGeometry(bar_);
    const double L = bar.left(), W = bar.width();
    if (!(L + d > kMargin && L + W + d < maxwidth - kMargin))
        return;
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
            setTwipsGeometry(c, QRectF(g.left() + d, g.top(), g.width() - d, g.height()));
        }
    } else {
        for (QWidget* c : std::as_const(right_)) {
            if (!c)
                continue;
            const QRectF g = twipsGeometry(c);
            if (!(g.width() > d))
                return;
            setTwipsGeometry(c, QRectF(g.left() + d, g.top(), g.width() - d, g.height()));
        }
        for (QWidget* c : std::as_const(left_)) {
            if (c)
                setTwipsWidth(c, twipsGeometry(c).width() + d);
        }
    }
    setTwipsLeft(bar_, wholeTwips(float(L + d)));
}

void split::moveUpDown(float y, float ypos, float maxheight) {
    const qint16 d = wholeTwips(y - ypos);
    const QRectF bar = twipsGeometry(bar_);
    const double T = bar.top(), H = bar.height();
    if (!(T + d > kMargin && T + H + d < maxheight - kMargin))
        return;
    // Heights are not checked: a control may be squeezed to nothing, never below it.
    for (QWidget* c : std::as_const(up_))
        if (c)
            setTwipsHeight(c, std::max(0.0, twipsGeometry(c).height() + d));
    for (QWidget* c : std::as_const(down_)) {
        if (!c)
            continue;
        const QRectF g = twipsGeometry(c);
        setTwipsGeometry(c,
                         QRectF(g.left(), g.top() + d, g.width(), std::max(0.0, g.height() - d)));
    }
    setTwipsTop(bar_, wholeTwips(float(T + d)));
}

splitbar::splitbar(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    split_.setBar(this);
    label_->setObjectName(QStringLiteral("Label"));
    label_->setAutoFillBackground(true);
    label_->setMouseTracking(true);
    label_->installEventFilter(this);
    label_->setGeometry(rect());
    setAccessibleName(QStringLiteral("Splitter"));
}

QColor splitbar::BackColor() const {
    return label_->palette().color(QPalette::Window);
}

void splitbar::setBackColor(const QColor& colour) {
    QPalette p = label_->palette();
    p.setColor(QPalette::Window, colour);
    label_->setPalette(p);
}

void splitbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    label_->setGeometry(rect());
}

void splitbar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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
        short button = buttonCode(event->type() == QEvent::MouseMove ? m->buttons() : m->button());
        short shift = shiftCode(m->modifiers());
        float X = float(m->position().x() * kTwipsPerPixel);
        float Y = float(m->position().y() * kTwipsPerPixel);
        if (event->type() == QEvent::MouseButtonPress) {
            DownX = X;
            DownY = Y;
            pressedInside_ = true;
            emit MouseDown(button, shift, X, Y);
        } else if (event->type() == QEvent::MouseMove) {
            label_->setCursor(split_.movemode == QLatin1String("LR") ? Qt::SizeHorCursor
                                                                     : Qt::SizeVerCursor);
            if (button == 1 && split_.iscanmove() && split_.container()) {
                QWidget* c = split_.container();
                split_.resize(X, Y, float(twipsHeight(c)), float(twipsWidth(c)), DownX, DownY);
            }
            emit MouseMove(button, shift, X, Y);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            emit MouseUp(button, shift, X, Y);
            if (pressedInside_ && label_->rect().contains(m->position().toPoint()))
                emit Click();
            pressedInside_ = false;
        } else {
            emit DblClick();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace vd::skin
