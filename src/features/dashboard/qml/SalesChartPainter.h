#pragma once

#include "features/dashboard/SalesChart.h"

#include <QList>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tarnvale::dashboard {

// The sales chart: paints the geometry of its bucket totals and axis labels
// (chartGeometry) into its own size, and nothing else.
class SalesChartPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // One total per bucket, left to right.
    Q_PROPERTY(QList<double> totals READ totals WRITE setTotals NOTIFY totalsChanged)
    // The axis label of each bucket, in the same order.
    Q_PROPERTY(QStringList axisLabels READ axisLabels WRITE setAxisLabels NOTIFY axisLabelsChanged)
    // The period before's totals, drawn faintly over the same buckets
    // (none: not drawn).
    Q_PROPERTY(QList<double> earlierTotals READ earlierTotals WRITE setEarlierTotals NOTIFY earlierTotalsChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
public:
    explicit SalesChartPainter(QQuickItem *parent = nullptr);

    QList<double> totals() const { return m_totals; }
    void setTotals(const QList<double> &totals);
    QStringList axisLabels() const { return m_axisLabels; }
    void setAxisLabels(const QStringList &labels);
    QList<double> earlierTotals() const { return m_earlierTotals; }
    void setEarlierTotals(const QList<double> &totals);
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family);

    // Totals and axis labels of the buckets at once.
    void setBuckets(const std::vector<ChartBucket> &buckets);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void totalsChanged();
    void axisLabelsChanged();
    void fontFamilyChanged();
    void earlierTotalsChanged();

private:
    QList<double> m_totals;
    QStringList m_axisLabels;
    QList<double> m_earlierTotals;
    QString m_fontFamily = QStringLiteral("Inter");
};

} // namespace tarnvale::dashboard
