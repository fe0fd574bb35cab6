/*
 * Computes the positions, sizes and labels of the sales chart without painting anything. The slot
 * width and the amount at the top of the scale are settled first, because bands, bars, earlier
 * points and labels are all placed from them. Vertical positions grow downwards, so amounts are
 * subtracted from the bottom line. Text is measured only through the callback, which must use the
 * font the labels are drawn in.
 */
#include "features/dashboard/ChartGeometry.h"

#include "features/dashboard/SalesChart.h"

#include <algorithm>
#include <cmath>

namespace tarnvale::dashboard {

namespace {

constexpr double kLeft = 70; // room for the value labels
constexpr double kRightInset = 16;
constexpr double kTop = 8;
constexpr double kBottomInset = 30; // room for the axis labels
constexpr double kValueLabelWidth = 58;
constexpr int kGridSteps = 4;

} // namespace

ChartGeometry chartGeometry(std::span<const double> totals, std::span<const QString> axisLabels, QSizeF size,
                            const TextWidth &textWidth, std::span<const double> earlier)
{
    ChartGeometry g;
    const double w = size.width();
    const double h = size.height();
    const double plotWidth = w - kLeft - kRightInset;
    const double plotHeight = h - kTop - kBottomInset;
    // Written as negations so that a size that is not a number is turned away too. The area must
    // be wider than 86 and higher than 38.
    if (!(plotWidth > 0) || !(plotHeight > 0))
        return g;
    g.drawn = true;
    const double x0 = kLeft;
    const double y0 = h - kBottomInset;
    g.plot = QRectF(x0, kTop, plotWidth, plotHeight);

    const int n = int(totals.size());
    g.slotWidth = n > 0 ? plotWidth / n : 0;
    const double s = g.slotWidth;
    for (double t : totals)
        g.greatest = std::max(g.greatest, t);
    const size_t aligned = std::min(earlier.size(), size_t(n));
    double scaled = g.greatest;
    for (size_t i = 0; i < aligned; ++i)
        if (std::isfinite(earlier[i]))
            scaled = std::max(scaled, earlier[i]);
    g.scaleTop = scaled > 0 ? 1.18 * scaled : 1000;

    for (int i = 0; i < n; i += 2)
        g.bands.push_back({QRectF(x0 + i * s + 0.22 * s, kTop, 0.32 * s, plotHeight)});

    double valueLabelWidth = kValueLabelWidth;
    for (int l = 0; l <= kGridSteps; ++l) {
        ChartGeometry::GridLine line;
        const double y = y0 - plotHeight * l / kGridSteps;
        line.line = QLineF(x0, y, w - kRightInset, y);
        line.value = l * g.scaleTop / kGridSteps;
        line.label = compactMoney(line.value);
        // Half the label height above the line, which centres the box on it. The width stays 0
        // until the widest label is known.
        line.labelBox = QRectF(0, y - 8, 0, ChartGeometry::kLabelHeight);
        valueLabelWidth = std::max(valueLabelWidth, textWidth(line.label));
        g.grid.push_back(line);
    }
    // Right-aligned on one edge, wide enough for the widest value.
    for (ChartGeometry::GridLine &line : g.grid)
        line.labelBox.setWidth(valueLabelWidth);

    // A slot of 30 gives a bar of 8.4; one of 10 is held at 5 and one of 100 at 14.
    const double barWidth = std::clamp(0.28 * s, 5.0, 14.0);
    for (int i = 0; i < n; ++i) {
        const double t = totals[size_t(i)];
        // Totals of 0 or less get no bar, so a bar's place in the list can differ from its slot;
        // index keeps the slot.
        if (!(t > 0))
            continue;
        ChartGeometry::Bar bar;
        bar.index = i;
        const double top = y0 - t / g.scaleTop * plotHeight;
        bar.rect = QRectF(x0 + i * s + (s - barWidth) / 2, top, barWidth, y0 - top);
        // Exact comparison works because greatest is a copy of one of these totals. Equal highest
        // totals are all marked as peaks.
        bar.peak = t == g.greatest;
        bar.colour = bar.peak ? ChartGeometry::kPeakColour : ChartGeometry::kBarColour;
        g.bars.push_back(bar);
    }

    for (size_t i = 0; i < aligned; ++i) {
        // An unusable or negative total still gets a point, on the bottom line, so that points and
        // slots stay matched by index.
        const double t = std::isfinite(earlier[i]) ? std::max(0.0, earlier[i]) : 0.0;
        g.earlier.emplace_back(x0 + double(i) * s + s / 2, y0 - t / g.scaleTop * plotHeight);
    }

    std::vector<ChartGeometry::AxisLabel> candidates;
    for (int i : chartLabelIndexes(n)) {
        ChartGeometry::AxisLabel label;
        label.index = i;
        label.text = size_t(i) < axisLabels.size() ? axisLabels[size_t(i)] : QString();
        const double width = textWidth(label.text);
        const double centre = x0 + i * s + 0.6 * s;
        // The upper bound is kept at 0 or more because std::clamp needs ordered bounds; a text
        // wider than the area starts at the left edge.
        const double left = std::clamp(centre - width / 2, 0.0, std::max(0.0, w - width));
        label.box = QRectF(left, y0 + 10, width, ChartGeometry::kLabelHeight);
        candidates.push_back(label);
    }
    for (size_t k = 0; k < candidates.size(); ++k) {
        const bool inner = k > 0 && k + 1 < candidates.size();
        // Compared with the last label kept, not the last candidate, so a label left out frees its
        // room. If that one ends at 100, the next must start at 106 or later. The first candidate
        // is always kept, so back() has an element here.
        if (inner
            && (candidates[k].box.left() < g.labels.back().box.right() + ChartGeometry::kLabelGap
                || candidates[k].box.right() + ChartGeometry::kLabelGap > candidates.back().box.left()))
            continue;
        g.labels.push_back(candidates[k]);
    }
    return g;
}

} // namespace tarnvale::dashboard
