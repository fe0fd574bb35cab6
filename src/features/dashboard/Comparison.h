#pragma once

#include <QString>

#include <optional>

namespace tarnvale::dashboard {

// Which way a figure does better: sales up, discounts and refunds down.
enum class Better { higher, lower };

// A figure against the same figure one period back.
struct FigureChange {
    enum class Direction { up, down, level, none }; // none: nothing to compare with
    enum class Tone { better, worse, neutral };

    Direction direction = Direction::none;
    Tone tone = Tone::neutral;
    QString percentText = QStringLiteral("--"); // "12.5%", "250%", "0.0%", "--"
    QString arrow; // "↑", "↓", or none
    QString spoken; // "Up 12.5% on the period before", …

    bool operator==(const FigureChange &) const = default;
};

// The change from `earlier` to `current` as a share of the earlier figure
// (its size, so that a change from a loss reads the right way round),
// rounded half away from zero to one decimal under 100 % and to whole
// percent from there, ">999%" beyond 999 %. Nothing to compare ("--") when
// the earlier figure is unknown, 0 or not finite, or the current one is not
// finite. A change that rounds to 0.0 % is level, neither better nor worse.
FigureChange compareFigures(double current, std::optional<double> earlier, Better better);

// The tooltip line of the earlier figure: "The period before (Jan 03,
// 2027): 1,234.00", or "…: not available" when it could not be brought
// in, or "…: loading" while it is on its way.
enum class EarlierState { loading, ready, unavailable };
QString earlierTip(const QString &datesText, EarlierState state, const QString &earlierText);

} // namespace tarnvale::dashboard
