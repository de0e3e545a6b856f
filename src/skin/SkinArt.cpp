/*
 * Renders the skin's artwork from SVG resources into pixmaps and images sized for a device pixel
 * ratio. Button pictures use cached renderers keyed by resource path. The background builds a
 * renderer of its own on each call.
 */
#include "skin/SkinArt.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace vd::skin {

namespace {
QSvgRenderer& renderer(const QString& resource) {
    // Renderers are created on first use and kept for the life of the program, one per path,
    // including paths whose file does not load.
    static QHash<QString, QSvgRenderer*> renderers;
    auto it = renderers.constFind(resource);
    if (it == renderers.constEnd())
        it = renderers.insert(resource, new QSvgRenderer(resource));
    return **it;
}
} // namespace

QPixmap skinButtonPicture(const QString& name, bool hover, qreal devicePixelRatio) {
    QSvgRenderer& svg =
        renderer(QStringLiteral(":/skin/buttons/%1-%2.svg")
                     .arg(name, hover ? QStringLiteral("hover") : QStringLiteral("normal")));
    if (!svg.isValid())
        return {};
    const QSize logical = svg.defaultSize();
    // A ratio of 0 or less is treated as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // Rounds up, so 17 logical pixels at ratio 1.5 give 26 device pixels.
    QPixmap picture(int(std::ceil(logical.width() * ratio)),
                    int(std::ceil(logical.height() * ratio)));
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QImage skinBackgroundImage(const QSize& logical, qreal devicePixelRatio, const QColor& base) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(base);
    QSvgRenderer svg(QStringLiteral(":/skin/background.svg"));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The logical rectangle is enough because the image's device pixel ratio scales the painter to
    // cover every device pixel.
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(logical)));
    return image;
}

} // namespace vd::skin
