#include "features/dashboard/SalesBreakdown.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace tarnvale::dashboard {

namespace {

// Trimmed, "_" as blanks, runs of blanks as one. A text in one case
// throughout has its words capitalised, but for short words in capitals
// ("CREDIT_CARD" → "Credit Card", "QR CODE" → "QR Code", "UPI"); a text in
// mixed case is kept as sent ("MasterCard"). Nothing for missing or blank.
std::optional<QString> shownLabel(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString t = *text;
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    t = t.simplified();
    if (t.isEmpty())
        return std::nullopt;
    const bool lower = std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLower(); });
    const bool upper = std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isUpper(); });
    if (lower && upper)
        return t;
    QStringList words = t.split(QLatin1Char(' '));
    for (QString &word : words)
        if (lower || word.size() > 3)
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The rows of one dimension as the list is walked. Labels are made once
// per distinct text as sent: a list repeats a handful of methods, cashiers
// and order types many thousand times.
class Grouper {
public:
    using Label = std::optional<QString> (*)(const std::optional<QString> &);
    Grouper(Label label, QString missing, bool filters)
        : m_label(label), m_missing(std::move(missing)), m_filters(filters)
    {
    }

    void add(const std::optional<QString> &text, double total)
    {
        BreakdownRow &row = m_rows[size_t(rowOf(text))];
        row.total += total;
        ++row.count;
    }

    std::vector<BreakdownRow> take() { return std::move(m_rows); }

private:
    qint32 rowOf(const std::optional<QString> &text)
    {
        if (!text)
            return missingRow();
        // The reader keeps one copy of a text that repeats, so most sales
        // share their text's characters with an earlier sale: found by
        // where they lie, without hashing them. (The list outlives the
        // walk, so no other text can come to lie there meanwhile.)
        Slot &slot = m_byPlace[(quintptr(text->constData()) >> 4) % m_byPlace.size()];
        if (slot.data == text->constData() && slot.size == text->size())
            return slot.row;
        qint32 row;
        const auto known = m_byText.constFind(*text);
        if (known != m_byText.constEnd()) {
            row = *known;
        } else {
            const std::optional<QString> label = m_label(text);
            row = label ? rowFor(*label) : missingRow();
            m_byText.insert(*text, row);
        }
        slot = {text->constData(), text->size(), row};
        return row;
    }
    qint32 missingRow()
    {
        if (m_missingRow < 0)
            m_missingRow = rowFor(m_missing);
        return m_missingRow;
    }
    qint32 rowFor(const QString &label)
    {
        const QString key = label.toCaseFolded();
        auto it = m_byKey.find(key);
        if (it == m_byKey.end()) {
            it = m_byKey.insert(key, qint32(m_rows.size()));
            BreakdownRow row;
            row.label = label;
            if (m_filters)
                row.orderTypeFilter = label;
            m_rows.push_back(std::move(row));
        }
        return *it;
    }

    // A text's characters and its row; a slot holds the last text met of
    // those whose characters lie where its index says.
    struct Slot {
        const QChar *data = nullptr;
        qsizetype size = -1;
        qint32 row = -1;
    };

    Label m_label;
    QString m_missing;
    bool m_filters;
    std::array<Slot, 256> m_byPlace;
    QHash<QString, qint32> m_byText;
    QHash<QString, qint32> m_byKey;
    qint32 m_missingRow = -1;
    std::vector<BreakdownRow> m_rows;
};

std::optional<QString> orderLabel(const std::optional<QString> &text)
{
    return sales::normalizeLabel(text);
}

bool before(const BreakdownRow &a, const BreakdownRow &b)
{
    if (a.total != b.total)
        return a.total > b.total;
    if (a.count != b.count)
        return a.count > b.count;
    return QString::compare(a.label, b.label, Qt::CaseInsensitive) < 0;
}

} // namespace

SalesBreakdown breakDownSales(const std::vector<sales::Sale> &sales)
{
    Grouper methods(shownLabel, QStringLiteral("No payment method"), false);
    Grouper cashiers(shownLabel, QStringLiteral("No cashier"), false);
    // A sale without an order type is what the Sales screen's filter calls
    // "Sale", so every order type is one of its filters.
    Grouper orders(orderLabel, QStringLiteral("Sale"), true);

    BreakdownRow refunds;
    refunds.label = QStringLiteral("Refunds");
    refunds.refunds = true;
    double salesTotal = 0;
    for (const sales::Sale &sale : sales) {
        if (sales::isRefund(sale)) {
            refunds.total += sales::signedTotal(sale);
            ++refunds.count;
            continue;
        }
        salesTotal += sale.total();
        methods.add(sale.paymentMethod(), sale.total());
        cashiers.add(sale.cashierName(), sale.total());
        orders.add(sale.orderType(), sale.total());
    }

    SalesBreakdown out;
    out.salesTotal = salesTotal;
    Grouper *groupers[kBreakdownDimensions] = {&methods, &cashiers, &orders};
    for (int d = 0; d < kBreakdownDimensions; ++d) {
        std::vector<BreakdownRow> rows = groupers[d]->take();
        std::sort(rows.begin(), rows.end(), before);
        if (refunds.count > 0)
            rows.push_back(refunds);
        if (salesTotal > 0)
            for (BreakdownRow &row : rows)
                row.share = row.total / salesTotal;
        out.rows[size_t(d)] = std::move(rows);
    }
    return out;
}

} // namespace tarnvale::dashboard
