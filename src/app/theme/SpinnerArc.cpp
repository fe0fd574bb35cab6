/*
 * Paints the arc centred in the largest square the item holds; a changed colour or stroke
 * schedules a repaint and notifies QML.
 */
#include "app/theme/SpinnerArc.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace tarnvale::app {

SpinnerArc::SpinnerArc(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SpinnerArc::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void SpinnerArc::setStroke(qreal stroke)
{
    if (qFuzzyCompare(stroke, m_stroke))
        return;
    m_stroke = stroke;
    update();
    emit strokeChanged();
}

void SpinnerArc::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    // From here down the circle's diameter, side - m_stroke, would be zero or negative.
    if (side <= m_stroke)
        return;
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    // The pen straddles its path, so half a stroke keeps the outer edge inside: at 40 by 24 with
    // stroke 2, the circle starts at (9, 1) and is 22 across.
    const qreal inset = m_stroke / 2;
    const QRectF circle((width() - side) / 2 + inset, (height() - side) / 2 + inset, side - m_stroke,
                        side - m_stroke);
    // From three o'clock, clockwise through three quarters (angles count
    // counter-clockwise, in sixteenths of a degree).
    painter->drawArc(circle, 0, -270 * 16);
}

} // namespace tarnvale::app
