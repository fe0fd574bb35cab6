/*
 * Turns numbers and times into display text, with one fixed locale shared by the functions that
 * need grouping or month names. The money and quantity functions deal with non-finite values
 * first, then round, and only then look at the sign.
 */
#include "features/data/Formats.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tarnvale::data {

namespace {

const QLocale &usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// "-0.00" (a negative zero, or a small negative that rounds to zero) loses
// its sign.
QString withoutNegativeZero(QString text)
{
    // The rounded text is tested, not the number: -0.004 becomes "-0.00", has no digit from 1 to 9
    // and loses its sign, while "-0.01" keeps it.
    if (text.startsWith(QLatin1Char('-'))
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        text.remove(0, 1);
    return text;
}

} // namespace

QString moneyText(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("--");
    return withoutNegativeZero(usLocale().toString(amount, 'f', 2));
}

QString plainMoneyText(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    return withoutNegativeZero(QString::number(amount, 'f', 2));
}

QString dateText(const QDateTime &at)
{
    // Converted before formatting, so a UTC time near midnight may show the neighbouring day.
    return usLocale().toString(at.toLocalTime(), QStringLiteral("MMM dd, yyyy"));
}

QString timeText(const QDateTime &at)
{
    return usLocale().toString(at.toLocalTime(), QStringLiteral("hh:mm AP"));
}

QString shareText(double fraction)
{
    if (!std::isfinite(fraction))
        return QStringLiteral("--");
    return QString::number(fraction * 100, 'f', 1) + QLatin1Char('%');
}

QString quantityText(double quantity)
{
    if (!std::isfinite(quantity))
        return QStringLiteral("--");
    // Wholeness is tested before rounding: 1.999 is not whole and reads "2.00", not "2".
    if (quantity == std::trunc(quantity))
        return withoutNegativeZero(QString::number(quantity, 'f', 0));
    return withoutNegativeZero(QString::number(quantity, 'f', 2));
}

QString countText(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

} // namespace tarnvale::data
