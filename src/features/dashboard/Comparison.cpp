/*
 * Turns a figure and its predecessor into the percentage, arrow, tone and spoken sentence of a
 * change, and builds the tooltip line of the earlier figure. The percentage is rounded first, and
 * direction, tone and wording are all taken from the rounded value, so they cannot contradict the
 * digits shown. No state is kept between calls.
 */
#include "features/dashboard/Comparison.h"

#include <QLocale>

#include <cmath>

namespace tarnvale::dashboard {

namespace {

constexpr double kMostPercentShown = 999;

QString percentText(double rounded)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const double size = std::abs(rounded);
    if (size > kMostPercentShown)
        return QStringLiteral(">999%");
    return english.toString(size, 'f', size < 100 ? 1 : 0) + QLatin1Char('%');
}

// Half away from zero at one decimal under 100, at whole numbers from there.
double roundedPercent(double percent)
{
    const double tenths = std::round(percent * 10) / 10;
    // 99.94 gives tenths of 99.9 and keeps them; 99.96 gives 100 and goes on to whole percents.
    return std::abs(tenths) < 100 ? tenths : std::round(percent);
}

} // namespace

FigureChange compareFigures(double current, std::optional<double> earlier, Better better)
{
    FigureChange change;
    // The empty test must come first, since the others dereference `earlier`. The early return
    // leaves the defaults: "--", no arrow, a neutral tone.
    if (!earlier || !std::isfinite(*earlier) || *earlier == 0 || !std::isfinite(current)) {
        change.spoken = QStringLiteral("No figure of the period before to compare with");
        return change;
    }
    const double percent = roundedPercent((current - *earlier) / std::abs(*earlier) * 100);
    change.percentText = percentText(percent);
    // -0.04 rounds to negative zero, which also equals 0, and percentText drops the sign.
    if (percent == 0) {
        change.direction = FigureChange::Direction::level;
        change.spoken = QStringLiteral("Level with the period before");
        return change;
    }
    const bool up = percent > 0;
    change.direction = up ? FigureChange::Direction::up : FigureChange::Direction::down;
    change.arrow = up ? QStringLiteral("↑") : QStringLiteral("↓");
    // A fall in a figure that does better lower compares false with false, so it counts as better.
    change.tone = up == (better == Better::higher) ? FigureChange::Tone::better : FigureChange::Tone::worse;
    const QString by
        = std::abs(percent) > kMostPercentShown ? QStringLiteral("more than 999%") : change.percentText;
    change.spoken = (up ? QStringLiteral("Up ") : QStringLiteral("Down ")) + by
        + QStringLiteral(" on the period before");
    return change;
}

QString earlierTip(const QString &datesText, EarlierState state, const QString &earlierText)
{
    const QString head = QStringLiteral("The period before (%1): ").arg(datesText);
    switch (state) {
    case EarlierState::loading:
        return head + QStringLiteral("loading");
    case EarlierState::unavailable:
        return head + QStringLiteral("not available");
    case EarlierState::ready:
        break;
    }
    // Appended rather than passed to arg(), so a percent sign in the text stays as it is.
    return head + earlierText;
}

} // namespace tarnvale::dashboard
