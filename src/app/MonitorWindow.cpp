#include "app/MonitorWindow.h"

#include "common/Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace vd::app {

namespace {
constexpr int kSizeTwips = 750;
// The text format other programs often offer alone.
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");

// A yin-yang disc; `light` and `dark` colour its halves, `ring` its rim.
QPixmap yinYang(int size, QColor light, QColor dark, QColor ring, QColor glow) {
    QPixmap pm(size, size);
    pm.fill(QColor(240, 240, 240));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (glow.isValid()) {
        QRadialGradient g(size / 2.0, size / 2.0, size / 2.0);
        g.setColorAt(0.6, glow);
        g.setColorAt(1.0, QColor(240, 240, 240));
        p.fillRect(pm.rect(), g);
    }
    const qreal m = size * 0.1;
    const QRectF r(m, m, size - 2 * m, size - 2 * m);
    const qreal d = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(r);
    QPainterPath darkHalf;
    darkHalf.moveTo(r.center().x(), r.top());
    darkHalf.arcTo(r, 90, 180);
    darkHalf.arcTo(QRectF(r.center().x() - d / 4, r.center().y(), d / 2, d / 2), 270, 180);
    darkHalf.arcTo(QRectF(r.center().x() - d / 4, r.top(), d / 2, d / 2), 270, -180);
    p.setBrush(dark);
    p.drawPath(darkHalf);
    const qreal dot = d / 8;
    p.setBrush(dark);
    p.drawEllipse(QPointF(r.center().x(), r.top() + d / 4), dot, dot);
    p.setBrush(light);
    p.drawEllipse(QPointF(r.center().x(), r.top() + 3 * d / 4), dot, dot);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, std::max(1.0, size / 25.0)));
    p.drawEllipse(r);
    return pm;
}
} // namespace

QPixmap monitorIdlePicture(int size) {
    return yinYang(size, QColor(235, 235, 235), QColor(90, 90, 90), QColor(120, 120, 120), {});
}

QPixmap monitorActivePicture(int size) {
    return yinYang(size, QColor(255, 236, 140), QColor(124, 26, 215), QColor(255, 140, 0),
                   QColor(255, 200, 80));
}

MonitorWindow::MonitorWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Varedida"));
    const int px = twipsToPixels(kSizeTwips);
    setFixedSize(px, px);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    setToolTip(tr("Drop text here to hear it; double-click to bring Varedida back"));
    // From the keyboard (the window manager's window switch reaches it): Enter or Space brings
    // the main window back, as a double-click does.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Varedida monitor"));
    setAccessibleDescription(tr("Enter or Space brings Varedida back; text dropped here is read"));

    // The two picture holders sit outside the visible area; the window shows a copy of one.
    yin1_ = new QLabel(this);
    yin1_->setObjectName(QStringLiteral("yin1"));
    yin1_->setPixmap(monitorIdlePicture(px));
    yin1_->setGeometry(px, 0, px, px);
    yin1_->hide();
    yin2_ = new QLabel(this);
    yin2_->setObjectName(QStringLiteral("yin2"));
    yin2_->setPixmap(monitorActivePicture(px));
    yin2_->setGeometry(2 * px, 0, px, px);
    yin2_->hide();
    view_ = new QLabel(this);
    view_->setGeometry(0, 0, px, px);
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setActive(false);
}

QPixmap MonitorWindow::idlePicture() const {
    return yin1_->pixmap();
}
QPixmap MonitorWindow::activePicture() const {
    return yin2_->pixmap();
}
QPixmap MonitorWindow::shownPicture() const {
    return view_->pixmap();
}

void MonitorWindow::setActive(bool active) {
    active_ = active;
    view_->setPixmap(active ? yin2_->pixmap() : yin1_->pixmap());
}

void MonitorWindow::makeTopmost() {
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (isVisible())
        raise();
}

bool MonitorWindow::offersPlainText(const QMimeData* data) {
    if (!data)
        return false;
    const bool text = data->hasText() || data->hasFormat(kUtf8Text);
    if (!text)
        return false;
    // A file manager offers the paths of dragged files as text too; a drop of files is not
    // text to read.
    if (data->hasUrls()) {
        const auto urls = data->urls();
        const bool allFiles =
            std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
        if (!urls.isEmpty() && allFiles)
            return false;
    }
    return true;
}

void MonitorWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    pressed_ = true;
    moving_ = false;
    manualMove_ = false;
    grabOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void MonitorWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!pressed_ || event->buttons() == Qt::NoButton)
        return;
    if (!moving_) {
        // The move starts once the pointer really moves, so a double-click stays a
        // double-click. The window manager moves the window as if it were dragged by a
        // caption bar; where there is none to ask, the window follows the mouse itself.
        moving_ = true;
        manualMove_ = !(windowHandle() && windowHandle()->startSystemMove());
    }
    if (manualMove_)
        move(event->globalPosition().toPoint() - grabOffset_);
}

void MonitorWindow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->buttons() == Qt::NoButton)
        pressed_ = moving_ = manualMove_ = false;
}

void MonitorWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    pressed_ = moving_ = manualMove_ = false;
    emit doubleClicked();
}

void MonitorWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        emit doubleClicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MonitorWindow::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void MonitorWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (offersPlainText(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MonitorWindow::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!offersPlainText(data)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QString text = data->text();
    if (text.isEmpty() && data->hasFormat(kUtf8Text))
        text = QString::fromUtf8(data->data(kUtf8Text));
    emit textDropped(text);
}

} // namespace vd::app
