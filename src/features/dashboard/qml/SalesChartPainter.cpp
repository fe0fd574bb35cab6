/*
 * Draws a sales chart as one Qt Quick item: bands, a labelled grid, bars, a line of earlier totals
 * and the axis labels, painted in that order so that later parts lie on top. The setters store a
 * value, signal it and ask for a repaint. The paint step then works the whole geometry out again
 * from the stored lists, the font and the item's size, so nothing derived is kept between paints
 * and the setters may be called in any order.
 */
#include "features/dashboard/qml/SalesChartPainter.h"

#include "features/dashboard/ChartGeometry.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tarnvale::dashboard {

SalesChartPainter::SalesChartPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The geometry depends on the item's size, so a resize needs a repaint even though no chart
    // property changed.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SalesChartPainter::setTotals(const QList<double> &totals)
{
    // An equal list ends here, without a signal or a repaint; the other setters keep the same
    // rule.
    if (totals == m_totals)
        return;
    m_totals = totals;
    Q_EMIT totalsChanged();
    update();
}

void SalesChartPainter::setAxisLabels(const QStringList &labels)
{
    if (labels == m_axisLabels)
        return;
    m_axisLabels = labels;
    Q_EMIT axisLabelsChanged();
    update();
}

void SalesChartPainter::setEarlierTotals(const QList<double> &totals)
{
    if (totals == m_earlierTotals)
        return;
    m_earlierTotals = totals;
    Q_EMIT earlierTotalsChanged();
    update();
}

void SalesChartPainter::setFontFamily(const QString &family)
{
    if (family == m_fontFamily)
        return;
    m_fontFamily = family;
    Q_EMIT fontFamilyChanged();
    update();
}

// Total i and label i come from the same bucket, so the two lists stay parallel. The earlier
// totals are left as they were.
void SalesChartPainter::setBuckets(const std::vector<ChartBucket> &buckets)
{
    QList<double> totals;
    QStringList labels;
    for (const ChartBucket &b : buckets) {
        totals.append(b.total);
        labels.append(b.axisLabel);
    }
    setTotals(totals);
    setAxisLabels(labels);
}

void SalesChartPainter::paint(QPainter *painter)
{
    QFont font(m_fontFamily);
    font.setPixelSize(ChartGeometry::kLabelPixelSize);
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    // Labels are measured with the same font that draws them below. Rounding up counts a width of
    // 23.2 as 24, so the geometry is never told less than a label needs.
    const ChartGeometry g = chartGeometry(
        std::span<const double>(m_totals.constData(), size_t(m_totals.size())),
        std::span<const QString>(m_axisLabels.constData(), size_t(m_axisLabels.size())), size(),
        [&metrics](const QString &text) { return std::ceil(metrics.horizontalAdvance(text)); },
        std::span<const double>(m_earlierTotals.constData(), size_t(m_earlierTotals.size())));
    if (!g.drawn)
        return;
    painter->setRenderHint(QPainter::Antialiasing);

    painter->setPen(Qt::NoPen);
    painter->setBrush(ChartGeometry::kBandColour);
    for (const ChartGeometry::Band &band : g.bands) {
        // Half the width as radius makes the ends of a tall band semicircles: a band 20 wide gets
        // 10.
        const double r = band.rect.width() / 2;
        painter->drawRoundedRect(band.rect, r, r);
    }

    painter->setFont(font);
    // Under a right-to-left layout Qt would mirror AlignRight, so the direction is fixed.
    painter->setLayoutDirection(Qt::LeftToRight);
    for (const ChartGeometry::GridLine &line : g.grid) {
        painter->setPen(QPen(ChartGeometry::kGridColour, 1));
        painter->drawLine(line.line);
        painter->setPen(ChartGeometry::kLabelColour);
        painter->drawText(line.labelBox,
                          Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, line.label);
    }

    // Without this the bars would be outlined in the pen left by the grid labels.
    painter->setPen(Qt::NoPen);
    for (const ChartGeometry::Bar &bar : g.bars) {
        painter->setBrush(bar.colour);
        painter->drawRoundedRect(bar.rect, ChartGeometry::kBarRadius, ChartGeometry::kBarRadius);
    }

    // A single point gives no line, but its dot, 5 across, is still drawn.
    if (!g.earlier.empty()) {
        QPen line(ChartGeometry::kEarlierColour, 2);
        line.setStyle(Qt::DashLine);
        line.setCapStyle(Qt::RoundCap);
        painter->setPen(line);
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(g.earlier.data(), int(g.earlier.size()));
        painter->setPen(Qt::NoPen);
        painter->setBrush(ChartGeometry::kEarlierColour);
        for (const QPointF &p : g.earlier)
            painter->drawEllipse(p, 2.5, 2.5);
    }

    // The pen was switched off for the shapes above, and Qt draws no text without one.
    painter->setPen(ChartGeometry::kLabelColour);
    for (const ChartGeometry::AxisLabel &label : g.labels)
        painter->drawText(label.box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                          label.text);
}

} // namespace tarnvale::dashboard
