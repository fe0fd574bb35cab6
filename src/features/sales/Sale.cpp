/*
 * Turns the texts tills send into instants, amounts and whole numbers, and works out from a sale
 * whether it is a refund, its signed total and its labels. The text readers answer nothing for a
 * malformed text instead of throwing. A date goes first through a quick reading of one fixed form,
 * then through a general one when that declines; both use the same day count, but a time without a
 * zone is left to Qt. The signed total and the order type label share one refund test, so they
 * cannot disagree about a sale.
 */
#include "features/sales/Sale.h"

#include <QStringList>
#include <QTimeZone>

#include <charconv>
#include <cmath>

namespace tarnvale::sales {

namespace {

constexpr qint64 kLargestSeconds = 9'999'999'999LL;

// Spelled out instead of using std::isspace, which depends on the locale and is undefined for a
// negative char, as bytes of UTF-8 letters outside ASCII can be.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && isBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

// Reads `count` digits at `pos` into `out`; false when they are not there.
bool digits(std::string_view t, size_t &pos, int count, int &out)
{
    // Tested before a character is read, so a text cut short fails here. On failure pos and out
    // keep their values, since both are set only after the last digit.
    if (pos + size_t(count) > t.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = t[pos + size_t(i)];
        if (!isDigit(c))
            return false;
        v = v * 10 + (c - '0');
    }
    pos += size_t(count);
    out = v;
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, int m, int d)
{
    // The year is taken to begin in March, which puts the leap day at its end and gives January
    // and February to the year before. For 2024-03-05, era is 5, yoe 24, doy 4 and doe 8770, so
    // the result is 730485 + 8770 - 719468 = 19787.
    y -= m <= 2;
    // Division rounds toward zero, so a negative year is first moved down by 399: year -1 gives
    // era -1 and yoe 399, not a negative yoe.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(qint64 y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// The form nearly every till sends, "2024-03-05T14:30:00.000Z" (or without
// the fraction), read straight off; nothing when the text is not exactly
// that and valid, which leaves it to the general reading.
std::optional<qint64> instantFromUtcStamp(std::string_view t)
{
    // The length is tested first, which makes each fixed position below a valid index, even when
    // the text is empty.
    if ((t.size() != 20 && t.size() != 24) || t.back() != 'Z' || t[4] != '-' || t[7] != '-' || t[10] != 'T'
        || t[13] != ':' || t[16] != ':' || (t.size() == 24 && t[19] != '.'))
        return std::nullopt;
    unsigned notDigits = 0;
    const auto number = [&](size_t at, size_t count) {
        int v = 0;
        for (size_t i = at; i < at + count; ++i) {
            // A character below '0' wraps round to a large unsigned value, so one comparison with
            // 9 catches both sides. Faults are gathered in notDigits, and the numbers mean nothing
            // until it has been tested.
            const unsigned d = unsigned(quint8(t[i])) - '0';
            notDigits |= d > 9;
            v = v * 10 + int(d);
        }
        return v;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    const int ms = t.size() == 24 ? number(20, 3) : 0;
    // The month has to be tested before daysInMonth, which uses it as an index into its table.
    if (notDigits || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;
    return (daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second) * 1000 + ms;
}

} // namespace

std::optional<qint64> instantFromIso(std::string_view t)
{
    if (const std::optional<qint64> at = instantFromUtcStamp(t))
        return at;
    size_t pos = 0;
    qint64 year = 0;
    int month = 0;
    int day = 0;
    // Date: [+-]YYYY[YY]-MM-DD, or YYYYMMDD.
    {
        int sign = 1;
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            sign = t[0] == '-' ? -1 : 1;
            ++pos;
        }
        size_t run = pos;
        while (run < t.size() && isDigit(t[run]))
            ++run;
        const size_t n = run - pos;
        if (n == 8 && sign == 1 && pos == 0) {
            int y = 0;
            digits(t, pos, 4, y);
            digits(t, pos, 2, month);
            digits(t, pos, 2, day);
            year = y;
        } else if (n >= 4 && n <= 6 && run < t.size() && t[run] == '-') {
            for (size_t i = pos; i < run; ++i)
                year = year * 10 + (t[i] - '0');
            year *= sign;
            pos = run + 1;
            if (!digits(t, pos, 2, month) || pos >= t.size() || t[pos] != '-')
                return std::nullopt;
            ++pos;
            if (!digits(t, pos, 2, day))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // The day count does not refuse impossible dates: without this test 2024-02-30 would quietly
    // become March 1.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, ms = 0;
    std::optional<int> offsetSeconds;
    if (pos < t.size()) {
        if (t[pos] != 'T' && t[pos] != ' ')
            return std::nullopt;
        ++pos;
        if (!digits(t, pos, 2, hour))
            return std::nullopt;
        const bool colon = pos < t.size() && t[pos] == ':';
        pos += colon;
        if (!digits(t, pos, 2, minute))
            return std::nullopt;
        // Seconds must be written as the minutes were: after a colon in 14:30:00, directly in
        // 143000. A mix such as 14:3000 leaves characters unread and is refused at the end.
        if (pos < t.size() && (colon ? t[pos] == ':' : isDigit(t[pos]))) {
            pos += colon;
            if (!digits(t, pos, 2, second))
                return std::nullopt;
            if (pos < t.size() && (t[pos] == '.' || t[pos] == ',')) {
                ++pos;
                int count = 0;
                while (pos < t.size() && isDigit(t[pos])) {
                    // Digits past the third are read but dropped, not rounded, so .1239 gives 123.
                    // A shorter fraction is scaled up below: .5 is read as 5 and becomes 500.
                    if (count < 3)
                        ms = ms * 10 + (t[pos] - '0');
                    ++count;
                    ++pos;
                }
                if (count == 0)
                    return std::nullopt;
                for (int i = count; i < 3; ++i)
                    ms *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        if (pos < t.size() && t[pos] == ' ')
            ++pos;
        if (pos < t.size()) {
            if (t[pos] == 'Z' || t[pos] == 'z') {
                ++pos;
                offsetSeconds = 0;
            } else if (t[pos] == '+' || t[pos] == '-') {
                const int sign = t[pos] == '-' ? -1 : 1;
                ++pos;
                int oh = 0, om = 0;
                if (!digits(t, pos, 2, oh))
                    return std::nullopt;
                if (pos < t.size()) {
                    pos += t[pos] == ':';
                    if (!digits(t, pos, 2, om))
                        return std::nullopt;
                }
                if (oh > 23 || om > 59)
                    return std::nullopt;
                offsetSeconds = sign * (oh * 3600 + om * 60);
            }
        }
        if (pos != t.size())
            return std::nullopt;
    }

    // No offset is not the same as an offset of 0: without one, the system's time zone on that day
    // decides the instant. A date alone also comes here, as local midnight.
    if (!offsetSeconds) {
        const QDateTime local(QDate(int(year), month, day), QTime(hour, minute, second, ms), Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        return local.toMSecsSinceEpoch();
    }
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // An offset says how far local time is ahead of UTC, so it is subtracted: 14:30+05:30 is 09:00
    // UTC.
    return (seconds - *offsetSeconds) * 1000 + ms;
}

std::optional<qint64> Sale::idTimestampMs() const
{
    SaleId::Spelling room;
    return timestampFromId(id.view(room));
}

std::optional<qint64> timestampFromId(QStringView id)
{
    qint64 n = 0;
    qsizetype count = 0;
    while (count < id.size() && count < 13 && id[count] >= u'0' && id[count] <= u'9') {
        n = n * 10 + (id[count].unicode() - u'0');
        ++count;
    }
    if (count < 10)
        return std::nullopt;
    // "1709632800-42" starts with ten digits and becomes 1709632800000; "1709632800123XYZ" starts
    // with thirteen and is kept as it is.
    return n <= kLargestSeconds ? n * 1000 : n;
}

// The grammar is checked by hand because std::from_chars would also take words such as inf and
// nan, and refuses a leading plus. A text that fails the check gives nothing; one that passes
// gives a finite value.
std::optional<double> amountFromText(std::string_view text)
{
    std::string_view t = trimmed(text);
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
        t.remove_prefix(1);
    // digits [. digits] [e [sign] digits], at least one digit before the exponent
    size_t pos = 0;
    size_t mantissaDigits = 0;
    while (pos < t.size() && isDigit(t[pos]))
        ++pos, ++mantissaDigits;
    if (pos < t.size() && t[pos] == '.') {
        ++pos;
        while (pos < t.size() && isDigit(t[pos]))
            ++pos, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (pos < t.size() && (t[pos] == 'e' || t[pos] == 'E')) {
        ++pos;
        if (pos < t.size() && (t[pos] == '+' || t[pos] == '-'))
            ++pos;
        size_t exponentDigits = 0;
        while (pos < t.size() && isDigit(t[pos]))
            ++pos, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (pos != t.size())
        return std::nullopt;
    const std::string_view whole = trimmed(text);
    // t has lost its sign, so it is looked up again in the whole text, which cannot be empty here
    // because a digit was found.
    const bool negative = whole[0] == '-';
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Out of range is an overflow to infinity or an underflow to zero:
    // both read as 0, so no text or total ever meets a non-finite amount.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

std::optional<qint64> wholeNumberFromText(std::string_view text)
{
    std::string_view t = trimmed(text);
    const bool plus = !t.empty() && t[0] == '+';
    if (plus)
        t.remove_prefix(1);
    // std::from_chars takes a minus but no plus, hence the removal above; without this test "+-5"
    // would then pass as -5.
    if (t.empty() || (plus && t[0] == '-'))
        return std::nullopt;
    qint64 n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // A number too large for 64 bits gives nothing here, whereas amountFromText gives 0. "12.0" is
    // refused too, for the characters left over.
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return n;
}

namespace {

// Whether `text` holds "refund" in any case. No letter outside ASCII folds
// to one of its letters, so comparing ASCII letters alone is exact, and
// several times faster than a search by Unicode case; it runs for every
// sale of every chart and breakdown.
bool mentionsRefund(QStringView text)
{
    static constexpr char16_t kWord[] = u"refund";
    constexpr qsizetype kLength = 6;
    // This is the view's utf16(), which reads in place. With a QString parameter it could be
    // QString::utf16(), which copies a lasting text (see LastingTexts.h).
    const char16_t *c = text.utf16();
    for (qsizetype i = 0; i + kLength <= text.size(); ++i) {
        qsizetype k = 0;
        for (; k < kLength; ++k) {
            char16_t ch = c[i + k];
            if (ch >= u'A' && ch <= u'Z')
                ch = char16_t(ch + (u'a' - u'A'));
            if (ch != kWord[k])
                break;
        }
        if (k == kLength)
            return true;
    }
    return false;
}

} // namespace

bool isRefund(const Sale &sale)
{
    SaleId::Spelling room;
    return mentionsRefund(sale.id.view(room)) || (sale.saleStatus() && mentionsRefund(*sale.saleStatus()));
}

double signedTotal(const Sale &sale)
{
    // For a refund, 50 and -50 both count as -50; other sales keep the sign they came with.
    return isRefund(sale) ? -std::abs(sale.total()) : sale.total();
}

std::optional<QString> normalizeLabel(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Done after trimming, so outer underscores become blanks that the loop skips: "_CASH__on"
    // gives "Cash On". A text of underscores alone passes the test above and is caught by the one
    // on out.
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    QString out;
    out.reserve(t.size());
    qsizetype i = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i].isSpace())
            ++i;
        qsizetype end = i;
        while (end < t.size() && !t[end].isSpace())
            ++end;
        if (end > i) {
            if (!out.isEmpty())
                out += QLatin1Char(' ');
            const QStringView piece = QStringView(t).mid(i, end - i);
            out += piece.left(1).toString().toUpper();
            out += piece.mid(1).toString().toLower();
        }
        i = end;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString orderTypeLabel(const Sale &sale)
{
    // An order type of blanks or underscores alone counts as missing.
    if (auto label = normalizeLabel(sale.orderType()))
        return *label;
    return isRefund(sale) ? QStringLiteral("Refund") : QStringLiteral("Sale");
}

QString serialLabel(const Sale &sale)
{
    if (!sale.serialNumber() || *sale.serialNumber() < 1)
        return QStringLiteral("N/A");
    return QStringLiteral("SN-") + QString::number(*sale.serialNumber());
}

} // namespace tarnvale::sales
