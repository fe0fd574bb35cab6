/*
 * Formats amounts, dates, quantities and counts for display and sorts payment labels into tones.
 * The functions for amounts and quantities turn away non-finite values, format the rest and pass
 * the text through withoutNegativeZero() last, since a rounded zero shows only once the digits
 * exist. Grouped amounts, dates and times share one en_US locale, so the machine's language does
 * not change them.
 */
#include "features/sales/DisplayFormats.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tarnvale::sales {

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
    // -0.004 with two decimals gives "-0.00", which holds no digit from 1 to 9, so the minus goes;
    // "-0.01" keeps it.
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
    return usLocale().toString(at.toLocalTime(), QStringLiteral("MMM dd, yyyy"));
}

QString timeText(const QDateTime &at)
{
    return usLocale().toString(at.toLocalTime(), QStringLiteral("hh:mm AP"));
}

QString quantityText(double quantity)
{
    if (!std::isfinite(quantity))
        return QStringLiteral("--");
    // Tested before rounding: 2.0 gives "2", but 1.999 is not whole and gives "2.00".
    if (quantity == std::trunc(quantity))
        return withoutNegativeZero(QString::number(quantity, 'f', 0));
    return withoutNegativeZero(QString::number(quantity, 'f', 2));
}

QString countText(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

PaymentTone paymentTone(const QString &paymentLabel)
{
    const QString t = paymentLabel.toLower();
    const auto has = [&t](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(),
                           [&t](const char *w) { return t.contains(QLatin1String(w)); });
    };
    // Words match anywhere in the label, and "unpaid" contains "paid" just as "unsuccessful"
    // contains "success"; with the paid test moved up, both would count as paid.
    if (has({"unpaid", "not paid"}))
        return PaymentTone::unpaid;
    if (has({"incomplete", "unsuccessful", "failed", "cancel"}))
        return PaymentTone::failed;
    if (has({"paid", "complete", "success"}))
        return PaymentTone::paid;
    if (has({"pending", "partial"}))
        return PaymentTone::pending;
    return PaymentTone::other;
}

QString paymentToneName(PaymentTone tone)
{
    // Without a default case, compilers can warn about a tone added to the enum but not named
    // here.
    switch (tone) {
    case PaymentTone::unpaid:
        return QStringLiteral("unpaid");
    case PaymentTone::failed:
        return QStringLiteral("failed");
    case PaymentTone::paid:
        return QStringLiteral("paid");
    case PaymentTone::pending:
        return QStringLiteral("pending");
    case PaymentTone::other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace tarnvale::sales
