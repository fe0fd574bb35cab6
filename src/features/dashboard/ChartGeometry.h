#pragma once

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace tarnvale::dashboard {

// Everything the sales chart draws, in item coordinates; the painter only
// draws it.
struct ChartGeometry {
    struct Band {
        QRectF rect; // rounded to half its width at both ends
    };
    struct GridLine {
        QLineF line;
        double value = 0; // the amount at the line
        QString label; // compactMoney of the value
        QRectF labelBox; // right-aligned, top-aligned; one right edge for all
    };
    struct Bar {
        int index = 0;
        QRectF rect;
        bool peak = false;
        QColor colour;
    };
    struct AxisLabel {
        int index = 0;
        QString text;
        QRectF box; // as wide as its text, top-aligned, one line
    };

    bool drawn = false; // false: the area is too small and nothing is drawn
    QRectF plot;
    double slotWidth = 0;
    double greatest = 0; // the highest bucket total, or 0 when none is above 0
    double scaleTop = 0; // the amount at the top of the plot
    std::vector<Band> bands;
    std::vector<GridLine> grid; // from the bottom line up
    std::vector<Bar> bars;
    std::vector<AxisLabel> labels;
    // The period before, bucket by bucket: a point over the centre of each
    // slot that has an earlier bucket, at its total (0 and below on the
    // bottom line).
    std::vector<QPointF> earlier;

    static constexpr double kBarRadius = 4;
    static constexpr int kLabelPixelSize = 11;
    static constexpr double kLabelHeight = 16;
    static constexpr double kLabelGap = 6; // the least room between two axis labels
    static inline const QColor kBandColour = [] {
        QColor c(0xF8, 0xFA, 0xFC);
        c.setAlphaF(0.72f);
        return c;
    }();
    static inline const QColor kGridColour{0xE2, 0xE8, 0xF0};
    static inline const QColor kBarColour{0x1E, 0x3A, 0x8A};
    static inline const QColor kPeakColour{0xFF, 0x98, 0x00};
    static inline const QColor kLabelColour{0x64, 0x74, 0x8B};
    static inline const QColor kEarlierColour = [] {
        QColor c(0x64, 0x74, 0x8B);
        c.setAlphaF(0.55f);
        return c;
    }();
};

// The width of a label's text in the labels' font.
using TextWidth = std::function<double(const QString &)>;

// The chart of the bucket totals (left to right) with their axis labels,
// drawn into an area of `size`.
//
// Labels are boxed to their measured text, so nothing of them is cut: the
// value labels share one right edge, at least 58 from the left; an axis
// label is centred on its slot's label centre (0.6 of a slot from the
// slot's left edge), moved inward where it would leave the area, and an
// inner one that would come closer than kLabelGap to the label before it
// or to the last label is left out. The first and the last always stay.
//
// `earlier` (the period before's totals) is aligned with `totals` by
// index; its buckets beyond the last of `totals` are left out, and its
// highest counts for the scale, not for the peak.
ChartGeometry chartGeometry(std::span<const double> totals, std::span<const QString> axisLabels, QSizeF size,
                            const TextWidth &textWidth, std::span<const double> earlier = {});

} // namespace tarnvale::dashboard
