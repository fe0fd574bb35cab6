// What the sales chart draws: plot area, bands, grid values, bars and their
// colours, axis labels, and when nothing is drawn.
#include "features/dashboard/ChartGeometry.h"
#include "features/dashboard/SalesChart.h"
#include "features/dashboard/qml/SalesChartPainter.h"

#include <QImage>
#include <QPainter>

#include <QtTest>

using namespace tarnvale::dashboard;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

ChartGeometry geometry(const std::vector<double> &totals, QSizeF size, std::vector<QString> labels = {})
{
    if (labels.empty())
        for (size_t i = 0; i < totals.size(); ++i)
            labels.push_back(QStringLiteral("L%1").arg(i));
    return chartGeometry(totals, labels, size);
}

// 486 × 268 gives a plot 400 wide and 230 high.
const QSizeF kSize(486, 268);

} // namespace

class TestChartGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tooSmallToDraw_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("86 wide") << QSizeF(86, 300) << false;
        QTest::newRow("87 wide") << QSizeF(87, 300) << true;
        QTest::newRow("38 high") << QSizeF(400, 38) << false;
        QTest::newRow("39 high") << QSizeF(400, 39) << true;
        QTest::newRow("nothing") << QSizeF(0, 0) << false;
    }

    void tooSmallToDraw()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, drawn);
        const ChartGeometry g = geometry(std::vector<double>(24, 100.0), size);
        QCOMPARE(g.drawn, drawn);
        if (!drawn) {
            QVERIFY(g.bands.empty());
            QVERIFY(g.grid.empty());
            QVERIFY(g.bars.empty());
            QVERIFY(g.labels.empty());
        }
    }

    void emptyChartHasItsGridAndNoBars()
    {
        const ChartGeometry g = geometry(std::vector<double>(24, 0.0), kSize);
        QVERIFY(g.drawn);
        QCOMPARE(g.plot, QRectF(70, 8, 400, 230));
        QCOMPARE(g.scaleTop, 1000.0);
        QStringList values;
        for (const auto &line : g.grid)
            values << line.label;
        QCOMPARE(values, (QStringList{"Rs 0", "Rs 250", "Rs 500", "Rs 750", "Rs 1.0K"}));
        QCOMPARE(g.grid.front().line, QLineF(70, 238, 470, 238));
        QCOMPARE(g.grid.back().line, QLineF(70, 8, 470, 8));
        QCOMPARE(g.grid[1].labelBox, QRectF(0, 238 - 57.5 - 8, 58, ChartGeometry::kLabelHeight));
        QVERIFY(g.bars.empty());
        QCOMPARE(g.bands.size(), size_t(12));
    }

    void bandsOnEveryOtherSlot()
    {
        const ChartGeometry g = geometry({1, 2, 3, 4, 5}, QSizeF(586, 268)); // slots of 100
        QCOMPARE(g.slotWidth, 100.0);
        QCOMPARE(g.bands.size(), size_t(3));
        QCOMPARE(g.bands[0].rect, QRectF(70 + 22, 8, 32, 230));
        QCOMPARE(g.bands[1].rect, QRectF(70 + 200 + 22, 8, 32, 230));
        QCOMPARE(g.bands[2].rect, QRectF(70 + 400 + 22, 8, 32, 230));
    }

    void barsScaleToTheGreatest()
    {
        // Slots of 100: bars 14 wide (0.28 × 100 clamped), scale top 1.18 × 118.
        const ChartGeometry g = geometry({118, 0, 59, -20}, kSize);
        QCOMPARE(g.greatest, 118.0);
        QCOMPARE(g.scaleTop, 1.18 * 118);
        QCOMPARE(g.grid.back().label, QStringLiteral("Rs 139"));
        QCOMPARE(g.bars.size(), size_t(2));
        const double h0 = 118 / (1.18 * 118) * 230;
        QCOMPARE(g.bars[0].index, 0);
        QCOMPARE(g.bars[0].rect, QRectF(70 + 43, 238 - h0, 14, h0));
        QVERIFY(g.bars[0].peak);
        QCOMPARE(g.bars[0].colour, ChartGeometry::kPeakColour);
        QCOMPARE(g.bars[1].index, 2);
        QCOMPARE(g.bars[1].rect.height(), h0 / 2);
        QCOMPARE(g.bars[1].rect.bottom(), 238.0);
        QVERIFY(!g.bars[1].peak);
        QCOMPARE(g.bars[1].colour, ChartGeometry::kBarColour);
    }

    void equalPeaksAreBothOrange()
    {
        const ChartGeometry g = geometry({300, 100, 300}, kSize);
        QCOMPARE(g.bars.size(), size_t(3));
        QCOMPARE(g.bars[0].colour, ChartGeometry::kPeakColour);
        QCOMPARE(g.bars[1].colour, ChartGeometry::kBarColour);
        QCOMPARE(g.bars[2].colour, ChartGeometry::kPeakColour);
    }

    void onlyNegativeBucketsDrawNoBars()
    {
        const ChartGeometry g = geometry({-100, 0, -5}, kSize);
        QVERIFY(g.bars.empty());
        QCOMPARE(g.greatest, 0.0);
        QCOMPARE(g.scaleTop, 1000.0);
    }

    void barWidthIsClamped_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<double>("width");
        QTest::newRow("few wide slots") << 2 << 14.0;
        QTest::newRow("12 slots") << 12 << 0.28 * 400 / 12;
        QTest::newRow("many narrow slots") << 200 << 5.0;
    }

    void barWidthIsClamped()
    {
        QFETCH(int, buckets);
        QFETCH(double, width);
        const ChartGeometry g = geometry(std::vector<double>(size_t(buckets), 10.0), kSize);
        QCOMPARE(g.bars.front().rect.width(), width);
        const double s = 400.0 / buckets;
        QCOMPARE(g.bars.front().rect.center().x(), 70 + s / 2);
    }

    void axisLabels_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<std::vector<int>>("indexes");
        QTest::newRow("24 hours") << 24 << std::vector<int>{0, 4, 8, 12, 16, 20, 23};
        QTest::newRow("7 days") << 7 << std::vector<int>{0, 2, 4, 6};
        QTest::newRow("31 days") << 31 << std::vector<int>{0, 6, 12, 18, 24, 30};
        QTest::newRow("60 months") << 60 << std::vector<int>{0, 10, 20, 30, 40, 50, 59};
        QTest::newRow("1 bucket") << 1 << std::vector<int>{0};
        QTest::newRow("none") << 0 << std::vector<int>{};
    }

    void axisLabels()
    {
        QFETCH(int, buckets);
        QFETCH(std::vector<int>, indexes);
        const ChartGeometry g = geometry(std::vector<double>(size_t(buckets), 0.0), kSize);
        std::vector<int> got;
        for (const auto &label : g.labels) {
            got.push_back(label.index);
            QCOMPARE(label.text, QStringLiteral("L%1").arg(label.index));
            const double s = 400.0 / buckets;
            QCOMPARE(label.box,
                     QRectF(70 + label.index * s - 0.3 * s, 248, 1.8 * s, ChartGeometry::kLabelHeight));
        }
        QCOMPARE(got, indexes);
    }

    void hourlyChartOfTheBuckets()
    {
        const auto buckets = buildChartBuckets({}, 6, ChartMode::hourly, {});
        std::vector<double> totals;
        std::vector<QString> labels;
        for (const auto &b : buckets) {
            totals.push_back(b.total);
            labels.push_back(b.axisLabel);
        }
        const ChartGeometry g = chartGeometry(totals, labels, kSize);
        QStringList shown;
        for (const auto &label : g.labels)
            shown << label.text;
        QCOMPARE(shown, (QStringList{"6 AM", "10 AM", "2 PM", "6 PM", "10 PM", "2 AM", "5 AM"}));
    }

    // The item paints the geometry of its buckets: the peak bar orange, the
    // others navy, and nothing at all when it is too small.
    void painterDrawsTheGeometry()
    {
        SalesChartPainter item;
        std::vector<ChartBucket> buckets(4);
        buckets[0].total = 100;
        buckets[2].total = 300;
        item.setBuckets(buckets);
        QCOMPARE(item.totals(), (QList<double>{100, 0, 300, 0}));
        item.setSize(kSize);
        const ChartGeometry g = geometry({100, 0, 300, 0}, kSize);

        QImage image(kSize.toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            item.paint(&painter);
        }
        QCOMPARE(image.pixelColor(g.bars[1].rect.center().toPoint()), ChartGeometry::kPeakColour);
        QCOMPARE(image.pixelColor(g.bars[0].rect.center().toPoint()), ChartGeometry::kBarColour);
        QCOMPARE(image.pixelColor(QPointF(70 + 150, 100).toPoint()), QColor(Qt::white)); // an empty slot

        item.setSize(QSizeF(86, 268));
        QImage small(QSize(86, 268), QImage::Format_ARGB32);
        small.fill(Qt::white);
        {
            QPainter painter(&small);
            item.paint(&painter);
        }
        QImage blank(small.size(), QImage::Format_ARGB32);
        blank.fill(Qt::white);
        QCOMPARE(small, blank);
    }
};

QTEST_MAIN(TestChartGeometry)
#include "tst_chartgeometry.moc"
