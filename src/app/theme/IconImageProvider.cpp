/*
 * Turns an image request into a tinted icon: the id is split into name and colour, and the SVG is
 * drawn on a transparent canvas and then recoloured.
 */
#include "app/theme/IconImageProvider.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tarnvale::app {

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

QImage IconImageProvider::render(const QString &iconName, const QColor &color, QSize size)
{
    if (!size.isValid() || size.isEmpty())
        size = QSize(24, 24);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(iconName));
    // An icon that cannot be loaded gives a transparent image of the asked size, not a null one.
    if (!svg.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    // The SVGs carry no colour: keep their shape, paint it in `color`.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn scales the colour by the alpha already drawn, so smooth edges stay smooth.
    painter.fillRect(image.rect(), color);
    return image;
}

QImage IconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // "e5cd/ff0000" gives the name e5cd and the colour #ff0000; without a slash the colour is a
    // bare "#", which is invalid, so black is used.
    const QString name = id.section(QLatin1Char('/'), 0, 0);
    const QString colourText = id.section(QLatin1Char('/'), 1, 1);
    const QColor color(QLatin1Char('#') + colourText);
    QImage image = render(name, color.isValid() ? color : QColor(Qt::black), requestedSize);
    if (size)
        *size = image.size();
    return image;
}

} // namespace tarnvale::app
