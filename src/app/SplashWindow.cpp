/*
 * Draws the splash picture once, in the constructor, into image_; paintEvent only copies that
 * picture onto the window.
 */
#include "app/SplashWindow.h"

#include "common/Twips.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace vd::app {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("start"));
    // The size is given in twips and converted to pixels.
    const QSize size(twipsToPixels(6735), twipsToPixels(4725));
    setFixedSize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));

    image_ = QPixmap(size);
    // The window colour is filled first, so it shows in the 8-pixel margin that the inset gradient
    // leaves on each side.
    image_.fill(palette().color(QPalette::Window));
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(124, 26, 215));
    g.setColorAt(1, QColor(40, 10, 90));
    p.fillRect(QRect(QPoint(8, 8), size - QSize(16, 16)), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    // The text rows sit at fixed pixel offsets; the loading line starts 60 pixels above the bottom
    // edge.
    p.drawText(QRect(0, 60, size.width(), 60), Qt::AlignCenter,
               QStringLiteral("Varedida " VAREDIDA_VERSION));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 140, size.width(), 40), Qt::AlignCenter, tr("Listen to your documents"));
    p.drawText(QRect(0, size.height() - 60, size.width(), 30), Qt::AlignCenter, tr("Loading..."));
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The pixmap is the window's fixed size, so one draw covers the whole window.
    p.drawPixmap(0, 0, image_);
}

} // namespace vd::app
