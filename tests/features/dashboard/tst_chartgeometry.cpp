// What the sales chart draws: plot area, bands, grid values, bars and their
// colours, axis labels, and when nothing is drawn.
#include "features/dashboard/ChartGeometry.h"
#include "features/dashboard/SalesChart.h"
#include "features/dashboard/qml/SalesChartPainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

#include <QtTest>

using namespace tarnvale::dashboard;

// Checks the chart's layout as plain numbers, then checks painted pixels against it. The layout
// tests pass totals, labels, a size and a text-measuring function to chartGeometry and compare the
// result with values worked out by hand. The painter tests give SalesChartPainter its data and
// size, paint it onto a white QImage and read pixels where the same arithmetic says something
// must, or must not, be drawn. The expected numbers rest on fixed margins around the plot: 70
// left, 16 right, 8 above and 30 below. The metatype declarations let the test tables carry these
// containers in their QVariant columns.
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<QString>)
Q_DECLARE_METATYPE(std::vector<QPointF>)

namespace {

// The bar and peak colours as the owner sees them: navy and orange.
const QColor kNavy(0x1E, 0x3A, 0x8A);
const QColor kOrange(0xFF, 0x98, 0x00);

// A fixed-width font: 6.5 pixels a character.
double measure(const QString &text)
{
    // Fixed widths keep label edges independent of the installed fonts, so they can be written
    // down as exact numbers: "L10" is 3 × 6.5 = 19.5 wide.
    return 6.5 * text.size();
}

ChartGeometry geometry(const std::vector<double> &totals, QSizeF size, std::vector<QString> labels = {})
{
    // With no labels given, one is made per total, "L0", "L1" and so on, so both lists have the
    // same length and a label's text tells its index. With no totals both stay empty.
    if (labels.empty())
        for (size_t i = 0; i < totals.size(); ++i)
            labels.push_back(QStringLiteral("L%1").arg(i));
    return chartGeometry(totals, labels, size, measure);
}

const char *const kMonths[]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Hourly labels from 6 AM.
std::vector<QString> hourLabels()
{
    std::vector<QString> labels;
    // k runs past midnight, up to hour 29, so hourLabel is also asked for hours of 24 and over.
    for (int k = 0; k < 24; ++k)
        labels.push_back(hourLabel(6 + k));
    return labels;
}

// "Dec 21", "Jan 22", ... for `count` months.
std::vector<QString> monthLabels(int count)
{
    std::vector<QString> labels;
    // Counts from month index 11 of year 21: k = 0 gives "Dec" and 21 + 11 / 12 = 21, k = 1 gives
    // 12 % 12 = 0, "Jan", and 21 + 12 / 12 = 22. The year relies on whole-number division.
    for (int k = 0; k < count; ++k)
        labels.push_back(QStringLiteral("%1 %2").arg(kMonths[(11 + k) % 12]).arg(21 + (11 + k) / 12));
    return labels;
}

// "Mar 1", "Mar 2", ... for `count` days.
std::vector<QString> dayLabels(int count)
{
    std::vector<QString> labels;
    // Days do not roll over into April, so count must stay within 31.
    for (int d = 1; d <= count; ++d)
        labels.push_back(QStringLiteral("Mar %1").arg(d));
    return labels;
}

// Weekly labels from Jun 23.
std::vector<QString> weekLabels(int count)
{
    std::vector<QString> labels;
    // The loop ends on the number of labels, not on a date, and QDate carries it over month ends:
    // Jun 23, Jun 30, Jul 7. QDate counts months from 1, kMonths from 0.
    for (QDate d(2025, 6, 23); int(labels.size()) < count; d = d.addDays(7))
        labels.push_back(QStringLiteral("%1 %2").arg(kMonths[d.month() - 1]).arg(d.day()));
    return labels;
}

// 486 × 268 gives a plot 400 wide and 230 high.
const QSizeF kSize(486, 268);

} // namespace

// Qt Test runs the private slots as tests; one whose name ends in _data only fills the table for
// its namesake, which then runs once per row. A row's values must follow the order and types of
// the addColumn calls, and QFETCH names must match the column names. A failing QCOMPARE or QVERIFY
// returns from the slot, so a size check placed ahead of an index lookup guards it.
class TestChartGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tooSmallToDraw_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("drawn");
        // The margins take 70 + 16 = 86 of the width and 8 + 30 = 38 of the height. At 86 or 38
        // the plot has no extent left, and one pixel more is enough to draw.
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
        // The totals are above zero, so empty lists can only come from the size and not from a
        // lack of data.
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
        // With no total above zero there is nothing to scale to, and the top falls back to 1000.
        // Four steps of 250 give five grid values, listed from the bottom line up.
        QCOMPARE(g.scaleTop, 1000.0);
        QStringList values;
        for (const auto &line : g.grid)
            values << line.label;
        QCOMPARE(values, (QStringList{"Rs 0", "Rs 250", "Rs 500", "Rs 750", "Rs 1.0K"}));
        QCOMPARE(g.grid.front().line, QLineF(70, 238, 470, 238));
        QCOMPARE(g.grid.back().line, QLineF(70, 8, 470, 8));
        QCOMPARE(g.grid[1].labelBox, QRectF(0, 172.5, 58, 16)); // 8 above the line at 180.5
        QVERIFY(g.bars.empty());
        // 24 slots with a band on every second one make 12; bands do not depend on there being
        // bars.
        QCOMPARE(g.bands.size(), size_t(12));
    }

    void bandsOnEveryOtherSlot()
    {
        // 586 - 86 leaves 500 for five buckets. A band starts 22 into its slot and is 32 wide, so
        // the one on slot 2 starts at 70 + 200 + 22 = 292.
        const ChartGeometry g = geometry({1, 2, 3, 4, 5}, QSizeF(586, 268)); // slots of 100
        QCOMPARE(g.slotWidth, 100.0);
        QCOMPARE(g.bands.size(), size_t(3));
        QCOMPARE(g.bands[0].rect, QRectF(92, 8, 32, 230));
        QCOMPARE(g.bands[1].rect, QRectF(292, 8, 32, 230));
        QCOMPARE(g.bands[2].rect, QRectF(492, 8, 32, 230));
    }

    void barsScaleToTheGreatest()
    {
        // Slots of 100: bars 14 wide (0.28 × 100 clamped); the scale tops
        // out 18 % above the greatest, at 139.24, so the greatest bar is
        // 230 / 1.18 high and the half one half of that.
        const ChartGeometry g = geometry({118, 0, 59, -20}, kSize);
        QCOMPARE(g.greatest, 118.0);
        QCOMPARE(g.scaleTop, 139.24);
        QCOMPARE(g.grid.back().label, QStringLiteral("Rs 139"));
        // Zero and negative totals get no bar, so a bar's place in the list is not its bucket: the
        // second bar carries index 2, and that index ties it to its slot.
        QCOMPARE(g.bars.size(), size_t(2));
        QCOMPARE(g.bars[0].index, 0);
        // Slot 0 runs from 70 to 170 and the bar is centred in it: 120 - 7 = 113. Its height is
        // 118 / 139.24 × 230 = 194.92, and its top is 238 less that, 43.08.
        QCOMPARE(g.bars[0].rect, QRectF(113, 43.08474576271186, 14, 194.91525423728814));
        QVERIFY(g.bars[0].peak);
        QCOMPARE(g.bars[0].colour, kOrange);
        QCOMPARE(g.bars[1].index, 2);
        QCOMPARE(g.bars[1].rect, QRectF(313, 140.54237288135593, 14, 97.45762711864407));
        QVERIFY(!g.bars[1].peak);
        QCOMPARE(g.bars[1].colour, kNavy);
    }

    void equalPeaksAreBothOrange()
    {
        // A bar is a peak when its total equals the greatest, not when it is the first to reach
        // it, so a tie colours both.
        const ChartGeometry g = geometry({300, 100, 300}, kSize);
        QCOMPARE(g.bars.size(), size_t(3));
        QCOMPARE(g.bars[0].colour, kOrange);
        QCOMPARE(g.bars[1].colour, kNavy);
        QCOMPARE(g.bars[2].colour, kOrange);
    }

    void onlyNegativeBucketsDrawNoBars()
    {
        const ChartGeometry g = geometry({-100, 0, -5}, kSize);
        QVERIFY(g.bars.empty());
        // The largest of these totals is 0, which counts as nothing to scale to, so the top is the
        // same 1000 as for an empty chart.
        QCOMPARE(g.greatest, 0.0);
        QCOMPARE(g.scaleTop, 1000.0);
    }

    void barWidthIsClamped_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("centre"); // of the first slot
        // A bar is 0.28 of its slot, held between 5 and 14. Two buckets make slots of 200, and 56
        // is cut to 14; twelve make slots of 33.33, and 9.33 stands; two hundred make slots of 2,
        // and 0.56 is raised to 5, wider than the slot itself. The bar stays centred on its slot
        // even then, at 70 + 1 = 71.
        QTest::newRow("few wide slots") << 2 << 14.0 << 170.0;
        QTest::newRow("12 slots") << 12 << 9.333333333333334 << 86.66666666666667;
        QTest::newRow("many narrow slots") << 200 << 5.0 << 71.0;
    }

    void barWidthIsClamped()
    {
        QFETCH(int, buckets);
        QFETCH(double, width);
        QFETCH(double, centre);
        // Equal totals above zero give each bucket a bar, so there is a first one to read.
        const ChartGeometry g = geometry(std::vector<double>(size_t(buckets), 10.0), kSize);
        QCOMPARE(g.bars.front().rect.width(), width);
        QCOMPARE(g.bars.front().rect.center().x(), centre);
    }

    void axisLabels_data()
    {
        // Each label 6.5 a character wide ("L0" 13, "L10" 19.5), centred
        // 0.6 of a slot into its slot: these are the left edges.
        QTest::addColumn<int>("buckets");
        QTest::addColumn<std::vector<int>>("indexes");
        QTest::addColumn<std::vector<double>>("lefts");
        // Labels stand a sixth of the bucket count apart, rounded up, and the last bucket is
        // added: 24 gives steps of 4, then 23. Slots are 16.67 wide, so the first centre is 70 +
        // 10 = 80 and its left edge 80 - 6.5 = 73.5.
        QTest::newRow("24 hours") << 24 << std::vector<int>{0, 4, 8, 12, 16, 20, 23}
                                  << std::vector<double>{73.5, 140.16666666666666, 206.83333333333334, 270.25,
                                                         336.9166666666667, 403.5833333333333, 453.5833333333333};
        QTest::newRow("7 days") << 7 << std::vector<int>{0, 2, 4, 6}
                                << std::vector<double>{97.78571428571429, 212.07142857142858, 326.35714285714283,
                                                       440.64285714285717};
        // 31 / 6 rounds up to 6, and as 30 is itself on a step, the last bucket is not listed
        // twice.
        QTest::newRow("31 days") << 31 << std::vector<int>{0, 6, 12, 18, 24, 30}
                                 << std::vector<double>{71.24193548387096, 148.66129032258064, 222.83064516129033, 300.25,
                                                        377.6693548387097, 455.08870967741933};
        QTest::newRow("60 months") << 60 << std::vector<int>{0, 10, 20, 30, 40, 50, 59}
                                   << std::vector<double>{67.5, 130.91666666666666, 197.58333333333334, 264.25,
                                                          330.9166666666667, 397.5833333333333, 457.5833333333333};
        // One slot of 400 puts the centre at 70 + 240 = 310, and a label 13 wide starts at 303.5.
        QTest::newRow("1 bucket") << 1 << std::vector<int>{0} << std::vector<double>{303.5};
        QTest::newRow("none") << 0 << std::vector<int>{} << std::vector<double>{};
    }

    void axisLabels()
    {
        QFETCH(int, buckets);
        QFETCH(std::vector<int>, indexes);
        QFETCH(std::vector<double>, lefts);
        // The totals are all zero: labels belong to the buckets and do not need bars.
        const ChartGeometry g = geometry(std::vector<double>(size_t(buckets), 0.0), kSize);
        std::vector<int> got;
        for (const auto &label : g.labels) {
            got.push_back(label.index);
            QCOMPARE(label.text, QStringLiteral("L%1").arg(label.index));
        }
        // Has to pass before the loop below, which reads lefts by label number; lefts is written
        // with as many entries as indexes.
        QCOMPARE(got, indexes);
        for (size_t k = 0; k < g.labels.size(); ++k) // one line of 16 under the plot's 238
            QCOMPARE(g.labels[k].box, QRectF(lefts[k], 248, g.labels[k].index < 10 ? 13 : 19.5, 16));
    }

    // Each label as wide as its text, inside the item, apart from its
    // neighbours; inner labels that would touch another are left out, the
    // first and the last never. Widths are the painter's at 390, 900 (with
    // the rail) and 1440 (with the rail) wide windows.
    void axisLabelsStayWholeAndApart_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<std::vector<QString>>("labels");
        QTest::addColumn<std::vector<int>>("shown");
        // Each shown label's centre: 0.6 of a slot into its slot, or as far
        // in as keeps a last label whole (306.5 is 326 less half of "Mar 30").
        QTest::addColumn<std::vector<double>>("centres");
        // The plot is 240 wide and a slot 10. Index 20 would span 263 to 289 while the last label
        // starts at 293, only 4 further on, so 20 gives way and 23 stays.
        QTest::newRow("24 hours, 326 wide") << 326.0 << hourLabels() << std::vector<int>{0, 4, 8, 12, 16, 23}
                                            << std::vector<double>{76, 116, 156, 196, 236, 306};
        // Steps of 11 slots lie 43.3 apart for labels 39 wide, a gap of 4.3, so 11, 33 and 55 are
        // left out. The last centre would be 308.4 with a right edge at 327.9, past the item, and
        // is moved in to 306.5.
        QTest::newRow("61 months, 326 wide")
            << 326.0 << monthLabels(61) << std::vector<int>{0, 22, 44, 60}
            << std::vector<double>{72.36065573770492, 158.91803278688525, 245.47540983606558, 306.5};
        // One-digit days are 32.5 wide, two-digit days 39. Steps of 5 lie 42.9 apart, which is
        // enough up to "Mar 11" but leaves only 3.9 between two of the longer labels, so 15 and 25
        // are left out.
        QTest::newRow("28 days, 326 wide")
            << 326.0 << dayLabels(28) << std::vector<int>{0, 5, 10, 20, 27}
            << std::vector<double>{75.14285714285714, 118, 160.85714285714286, 246.57142857142858, 306.5};
        // Room is measured from the last label kept, not the last one tried: 10 is dropped for
        // being 4.25 from 5, and 15 is then kept although it would be too near 10. Index 25 is
        // clear of 15 but would run into the last label.
        QTest::newRow("30 days, 326 wide") << 326.0 << dayLabels(30) << std::vector<int>{0, 5, 15, 29}
                                           << std::vector<double>{74.8, 114.8, 194.8, 306.5};
        // Index 25 is on a step but only one slot of 17.5 from the last label, so it is dropped.
        // The last label ends at 554.5, inside 558, and keeps its centre.
        QTest::newRow("27 weeks, 558 wide")
            << 558.0 << weekLabels(27) << std::vector<int>{0, 5, 10, 15, 20, 26}
            << std::vector<double>{80.4888888888889, 167.8962962962963, 255.3037037037037, 342.7111111111111, 430.1185185185185,
                                   535.0074074074074};
        // Here there is room for the whole list of steps: even 55 and 60 are 83 apart, and the
        // last label needs no moving in.
        QTest::newRow("61 months, 1098 wide")
            << 1098.0 << monthLabels(61) << std::vector<int>{0, 11, 22, 33, 44, 55, 60}
            << std::vector<double>{79.95409836065573, 262.44590163934424, 444.9377049180328, 627.4295081967213, 809.9213114754099,
                                   992.4131147540984, 1075.3639344262296};
    }

    void axisLabelsStayWholeAndApart()
    {
        QFETCH(double, width);
        QFETCH(std::vector<QString>, labels);
        QFETCH(std::vector<int>, shown);
        QFETCH(std::vector<double>, centres);
        const ChartGeometry g
            = geometry(std::vector<double>(labels.size(), 10.0), QSizeF(width, 268), labels);
        std::vector<int> got;
        for (size_t k = 0; k < g.labels.size(); ++k) {
            const ChartGeometry::AxisLabel &label = g.labels[k];
            const QRectF &box = label.box;
            got.push_back(label.index);
            QCOMPARE(label.text, labels[size_t(label.index)]);
            QCOMPARE(box.width(), measure(label.text));
            QCOMPARE(box.top(), 248.0);
            QVERIFY2(box.left() >= 0 && box.right() <= width, qPrintable(label.text));
            // The indexes are compared only after the loop, so a surplus label must not read past
            // the end of centres here; that later check reports it.
            if (k < centres.size())
                QCOMPARE(box.center().x(), centres[k]);
            if (k > 0) // at least 6 apart
                QVERIFY2(box.left() >= g.labels[k - 1].box.right() + 6, qPrintable(label.text));
        }
        QCOMPARE(got, shown);
    }

    // The value labels share one right edge: 58 from the left, or the
    // widest value's width when that is wider.
    void valueLabelsShareOneRightEdge_data()
    {
        QTest::addColumn<double>("greatest");
        QTest::addColumn<QString>("top");
        QTest::addColumn<double>("right");
        // The top value is 1.18 × greatest. "Rs 118" is 39 wide and fits within 58; "Rs 1180.0K"
        // has ten characters, 65 wide, and moves the right edge for the whole column.
        QTest::newRow("hundreds") << 100.0 << QStringLiteral("Rs 118") << 58.0;
        QTest::newRow("a million") << 1e6 << QStringLiteral("Rs 1180.0K") << 65.0;
    }

    void valueLabelsShareOneRightEdge()
    {
        QFETCH(double, greatest);
        QFETCH(QString, top);
        QFETCH(double, right);
        const ChartGeometry g = geometry({greatest, greatest / 2}, kSize);
        QCOMPARE(g.grid.back().label, top);
        for (const auto &line : g.grid) {
            // Qt compares doubles by relative difference, so against 0.0 only an exact zero
            // passes.
            QCOMPARE(line.labelBox.left(), 0.0);
            QCOMPARE(line.labelBox.right(), right);
        }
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
        const ChartGeometry g = chartGeometry(totals, labels, kSize, measure);
        QStringList shown;
        for (const auto &label : g.labels)
            shown << label.text;
        // These are indexes 0 to 20 in steps of 4, then 23. With the plot 400 wide, "2 AM" and "5
        // AM" are 24 apart, so index 20 stays, unlike at 326 wide.
        QCOMPARE(shown, (QStringList{"6 AM", "10 AM", "2 PM", "6 PM", "10 PM", "2 AM", "5 AM"}));
    }

    // The item paints the geometry of its buckets: the peak bar orange, the
    // others navy, and nothing at all when it is too small.
    // The period before, bucket by bucket over the same slots (of 100, the
    // plot 230 high from y 8): a point over each slot's centre; its
    // highest counts for the scale, never for the peak.
    void thePeriodBeforeOverTheSameBuckets_data()
    {
        QTest::addColumn<std::vector<double>>("earlier");
        QTest::addColumn<double>("scaleTop");
        QTest::addColumn<std::vector<QPointF>>("points");
        QTest::newRow("none") << std::vector<double>{} << 118.0 << std::vector<QPointF>{};
        // A zero total has no bar, but a zero here still gets its point, on the bottom line at
        // 238.
        QTest::newRow("lower: the current scale")
            << std::vector<double>{50, 0, 25, 100} << 118.0
            << std::vector<QPointF>{{120, 238 - 50 / 118.0 * 230}, {220, 238}, {320, 238 - 25 / 118.0 * 230},
                                    {420, 238 - 100 / 118.0 * 230}};
        // The scale takes the higher of the two periods: 1.18 × 200 = 236 instead of 1.18 × 100.
        QTest::newRow("higher: scaled to it")
            << std::vector<double>{200, 0, 0, 0} << 236.0
            << std::vector<QPointF>{{120, 238 - 200 / 236.0 * 230}, {220, 238}, {320, 238}, {420, 238}};
        // The fifth value has no slot, so 5000 neither makes a point nor lifts the scale.
        QTest::newRow("more buckets: the extra ones left out, losses on the bottom line")
            << std::vector<double>{-40, 50, 0, 0, 5000} << 118.0
            << std::vector<QPointF>{{120, 238}, {220, 238 - 50 / 118.0 * 230}, {320, 238}, {420, 238}};
        // A shorter list gives fewer points; the remaining slots are not filled with zeros.
        QTest::newRow("fewer buckets") << std::vector<double>{100} << 118.0
                                       << std::vector<QPointF>{{120, 238 - 100 / 118.0 * 230}};
    }

    void thePeriodBeforeOverTheSameBuckets()
    {
        QFETCH(std::vector<double>, earlier);
        QFETCH(double, scaleTop);
        QFETCH(std::vector<QPointF>, points);
        const std::vector<double> totals{100, 0, 50, 0};
        const std::vector<QString> labels{"a", "b", "c", "d"};
        const ChartGeometry g = chartGeometry(totals, labels, kSize, measure, earlier);
        QCOMPARE(g.scaleTop, scaleTop);
        QCOMPARE(g.greatest, 100.0);
        // Checked before the loop, which counts over points and reads g.earlier at the same index.
        QCOMPARE(g.earlier.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            QCOMPARE(g.earlier[i].x(), points[i].x());
            QCOMPARE(g.earlier[i].y(), points[i].y());
        }
        // The bars follow the scale; the current peak stays the peak.
        QCOMPARE(g.bars.front().rect.top(), 238 - 100 / scaleTop * 230);
        QCOMPARE(g.bars.front().colour, kOrange);
    }

    void painterDrawsThePeriodBefore()
    {
        SalesChartPainter item;
        item.setTotals({100, 0, 0, 0});
        item.setAxisLabels({"a", "b", "c", "d"});
        item.setSize(kSize);
        // Paints afresh on white at each call, so two results differ only by what was set on the
        // item in between. The painter is ended before the return, so it is no longer active on
        // the image handed back.
        const auto paint = [&] {
            QImage image(kSize.toSize(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            item.paint(&painter);
            painter.end();
            return image;
        };
        // The earlier point over the empty last slot (no band), off the grid.
        const QPoint point(420, int(std::lround(238 - 40 / 118.0 * 230)));
        // The point is at 238 - 77.97, rounded to y 160, between the grid lines at 123 and 180.5.
        // Slot 3 has no band and a zero total, so the pixel is white until the earlier totals are
        // set.
        QCOMPARE(paint().pixelColor(point), QColor(Qt::white));
        item.setEarlierTotals({0, 0, 0, 40});
        const QColor drawn = paint().pixelColor(point);
        // Asks for some ink with no more red than blue, which rules out the orange of the peak,
        // with red 255 and blue 0, without fixing the exact shade.
        QVERIFY2(drawn != QColor(Qt::white) && drawn.blue() >= drawn.red(), qPrintable(drawn.name()));
    }

    void painterDrawsTheGeometry()
    {
        SalesChartPainter item;
        std::vector<ChartBucket> buckets(4);
        buckets[0].total = 100;
        buckets[2].total = 300;
        item.setBuckets(buckets);
        QCOMPARE(item.totals(), (QList<double>{100, 0, 300, 0}));
        item.setSize(kSize);
        // The labels made here differ from the item's, but only the bars are read from this
        // geometry.
        const ChartGeometry g = geometry({100, 0, 300, 0}, kSize);

        QImage image(kSize.toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner scope destroys the painter, and so ends painting, before the pixels are
            // read.
            QPainter painter(&image);
            item.paint(&painter);
        }
        // bars[1] belongs to bucket 2 with 300, the peak, and bars[0] to bucket 0 with 100.
        QCOMPARE(image.pixelColor(g.bars[1].rect.center().toPoint()), kOrange);
        QCOMPARE(image.pixelColor(g.bars[0].rect.center().toPoint()), kNavy);
        // x 220 is the middle of slot 1, which has no band, and y 100 is clear of the grid lines
        // at 65.5 and 123.
        QCOMPARE(image.pixelColor(QPointF(70 + 150, 100).toPoint()), QColor(Qt::white)); // an empty slot

        // Uses the same item again at a width that leaves no plot, so nothing of the larger layout
        // may show either.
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

    // At a phone's width every shown axis label is drawn whole: its ink
    // spans the text's width, not only the slots around it.
    void painterDrawsWholeLabels()
    {
        const QSizeF size(326, 268);
        SalesChartPainter item;
        std::vector<ChartBucket> buckets(24);
        for (int k = 0; k < 24; ++k)
            buckets[size_t(k)].axisLabel = hourLabel(6 + k);
        item.setBuckets(buckets);
        item.setSize(size);
        QImage image(size.toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            item.paint(&painter);
        }
        // Family, pixel size and weight have to match what the item draws with, or the boxes
        // computed below would not lie where its labels are.
        QFont font(item.fontFamily());
        font.setPixelSize(ChartGeometry::kLabelPixelSize);
        font.setWeight(QFont::Bold);
        const QFontMetricsF metrics(font);
        const std::vector<double> totals(24, 0.0);
        const std::vector<QString> labels(item.axisLabels().cbegin(), item.axisLabels().cend());
        const ChartGeometry g = chartGeometry(
            totals, labels, size, [&](const QString &t) { return std::ceil(metrics.horizontalAdvance(t)); });
        QVERIFY(g.labels.size() >= 2);
        // Looks for pixels that are not white in the label's box and 3 columns either side. Labels
        // are at least 6 apart, so this does not reach a neighbour's box, and the rows start at
        // 248, below the plot's bottom edge at 238.
        for (const ChartGeometry::AxisLabel &label : g.labels) {
            // Start values for a label without any ink: the span worked out below then comes out
            // negative and the check fails.
            int first = image.width();
            int last = -1;
            for (int x = std::max(0, int(label.box.left()) - 3); x <= int(label.box.right()) + 3; ++x)
                for (int y = int(label.box.top()); y < int(label.box.bottom()) && x < image.width(); ++y)
                    if (image.pixelColor(x, y) != QColor(Qt::white)) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            // A text's advance includes blank space beside its outer letters, so ink up to 4
            // pixels narrower still counts as whole.
            QVERIFY2(last - first + 1 >= metrics.horizontalAdvance(label.text) - 4, qPrintable(label.text));
        }
    }
};

// QTEST_MAIN creates a GUI application, which fonts and text painting need. As the class is
// declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestChartGeometry)
#include "tst_chartgeometry.moc"
