/*
 * Narrows a list of sales by search text, payment status and order type, and keeps the positions
 * that pass together with the sum of their signed totals. A new list is first turned into flat
 * arrays parallel to it, so the filter pass compares integers and searches prepared UTF-8 text
 * instead of normalising and lowercasing every sale again. Setting a filter or the search runs
 * only that pass, at once, so the result is current when the setter returns. Indexing must come
 * before filtering, because the pass reads those arrays at the list's size.
 */
#include "features/sales/SalesView.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace tarnvale::sales {

namespace {

// Texts that differ only in case tie here, so the stable sort in index() leaves them in first-seen
// order.
bool lowerFirst(const QString &a, const QString &b)
{
    return a.toLower() < b.toLower();
}

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The search in its two forms: q for ids and names, s for serial numbers.
struct Search {
    std::string q;
    std::string s;

    explicit Search(const QString &text)
    {
        const QString lower = text.trimmed().toLower();
        QString serial = lower;
        // With the prefix, "SN-12-3" becomes "123", which can be found in a plain number. Without
        // it the dashes stay, so "12-3" matches no serial number; q keeps the typed form either
        // way.
        if (serial.startsWith(QLatin1String("sn")))
            serial = serial.mid(2).remove(QLatin1Char('-'));
        q = utf8(lower);
        s = utf8(serial);
    }
    bool empty() const { return q.empty(); }
};

bool serialContains(const std::optional<qint64> &serial, std::string_view s)
{
    if (!serial)
        return false;
    // The longest qint64 takes 20 characters with its sign, so the conversion cannot run out of
    // room and ec needs no check.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *serial);
    return std::string_view(digits, size_t(end - digits)).find(s) != std::string_view::npos;
}

} // namespace

SalesView::SalesView() : m_sales(std::make_shared<const std::vector<Sale>>()) { }

void SalesView::setSales(SalesList sales)
{
    // A null list becomes an empty one, as in the constructor: index() and refilter() dereference
    // m_sales without a test.
    m_sales = sales ? std::move(sales) : std::make_shared<const std::vector<Sale>>();
    index();
    refilter();
}

void SalesView::setSearchText(const QString &text)
{
    m_search = text;
    refilter();
}

void SalesView::setPaymentStatusFilter(const QString &option)
{
    m_paymentFilter = option;
    refilter();
}

void SalesView::setOrderTypeFilter(const QString &option)
{
    m_orderFilter = option;
    refilter();
}

void SalesView::clearSearch()
{
    setSearchText(QString());
}

void SalesView::clearAll()
{
    // All three are reset before the single pass; going through the setters would filter the whole
    // list three times.
    m_search.clear();
    m_paymentFilter.reset();
    m_orderFilter.reset();
    refilter();
}

bool SalesView::canClearAll() const
{
    // Blank text counts as no search, in line with Search, which trims before it tests for empty.
    return !m_search.trimmed().isEmpty() || m_paymentFilter || m_orderFilter;
}

QStringList SalesView::withKept(const QStringList &options, const std::optional<QString> &filter)
{
    if (!filter || options.contains(*filter))
        return options;
    QStringList entries = options;
    // The binary search needs options in lowerFirst order, which index() gives them. With "Card"
    // and "Paid" offered, a kept "Due" goes between them.
    const auto at = std::upper_bound(entries.begin(), entries.end(), *filter, lowerFirst);
    entries.insert(at, *filter);
    return entries;
}

// Tests one sale without the index, by the same three rules as refilter(); a change to either
// belongs in both, or they will disagree.
bool SalesView::matchesSearch(const Sale &sale, const QString &search)
{
    const Search query(search);
    if (query.empty())
        return true;
    if (utf8(sale.id.toLower()).find(query.q) != std::string::npos)
        return true;
    if (serialContains(sale.serialNumber, query.s))
        return true;
    return std::any_of(sale.items.begin(), sale.items.end(), [&](const SaleItem &item) {
        return utf8(item.name.toLower()).find(query.q) != std::string::npos;
    });
}

void SalesView::index()
{
    const std::vector<Sale> &sales = *m_sales;
    const size_t n = sales.size();

    // Labels are normalised once per distinct text as sent.
    auto optionsOf = [&](auto labelOf, QStringList &options, std::vector<qint32> &of) {
        QHash<QString, qint32> byLabel; // normalised label → first-seen position
        QStringList seen;
        std::vector<qint32> firstSeen(n, -1);
        for (size_t i = 0; i < n; ++i) {
            const std::optional<QString> label = labelOf(sales[i]);
            if (!label)
                continue;
            auto it = byLabel.find(*label);
            if (it == byLabel.end()) {
                it = byLabel.insert(*label, qint32(seen.size()));
                seen.append(*label);
            }
            firstSeen[i] = *it;
        }
        options = seen;
        std::stable_sort(options.begin(), options.end(), lowerFirst);
        // Turns first-seen numbers into sorted ones. If "Paid" (0) came before "Due" (1), the
        // options sort to Due, Paid and this holds {1, 0}, so a paid sale ends up with 1, its
        // place in the options.
        std::vector<qint32> sortedPosition(size_t(seen.size()));
        for (qsizetype k = 0; k < options.size(); ++k)
            sortedPosition[size_t(byLabel.value(options[k]))] = qint32(k);
        // Sales without a label keep -1 and so fail any filter on that field.
        of.assign(n, -1);
        for (size_t i = 0; i < n; ++i)
            if (firstSeen[i] >= 0)
                of[i] = sortedPosition[size_t(firstSeen[i])];
    };
    // Shared by both calls below; a text that normalises to nothing is remembered too.
    QHash<QString, std::optional<QString>> normalised;
    auto cachedNormalize = [&normalised](const std::optional<QString> &raw) -> std::optional<QString> {
        if (!raw)
            return std::nullopt;
        auto it = normalised.find(*raw);
        if (it == normalised.end())
            it = normalised.insert(*raw, normalizeLabel(raw));
        return *it;
    };
    optionsOf([&](const Sale &s) { return cachedNormalize(s.paymentStatus); }, m_paymentOptions, m_paymentOf);
    optionsOf(
        [&](const Sale &s) -> std::optional<QString> {
            if (auto label = cachedNormalize(s.orderType))
                return label;
            return orderTypeLabel(s);
        },
        m_orderOptions, m_orderOf);

    m_signedTotals.resize(n);
    m_ids.clear();
    // Ids lie end to end and each entry is where one stops: "a1" and "b22" give "a1b22" with ends
    // 2 and 5, so sale 1 owns bytes 2 to 5. m_nameRefEnds divides m_nameRefs in the same way.
    m_idEnds.resize(n);
    m_names.clear();
    m_nameRefs.clear();
    m_nameRefEnds.resize(n);
    QHash<QString, quint32> nameIndex;
    for (size_t i = 0; i < n; ++i) {
        const Sale &sale = sales[i];
        m_signedTotals[i] = signedTotal(sale);
        m_ids += utf8(sale.id.toLower());
        m_idEnds[i] = quint32(m_ids.size());
        for (const SaleItem &item : sale.items) {
            auto it = nameIndex.find(item.name);
            if (it == nameIndex.end()) {
                it = nameIndex.insert(item.name, quint32(m_names.size()));
                m_names.push_back(utf8(item.name.toLower()));
            }
            m_nameRefs.push_back(*it);
        }
        m_nameRefEnds[i] = quint32(m_nameRefs.size());
    }
}

void SalesView::refilter()
{
    const std::vector<Sale> &sales = *m_sales;
    const size_t n = sales.size();
    const Search query(m_search);
    const qint32 paymentWanted
        = m_paymentFilter ? qint32(m_paymentOptions.indexOf(*m_paymentFilter)) : qint32(-2);
    const qint32 orderWanted = m_orderFilter ? qint32(m_orderOptions.indexOf(*m_orderFilter)) : qint32(-2);

    std::vector<char> nameMatches;
    if (!query.empty()) {
        // Each distinct item name is searched once here; the rows then only look up the answer
        // through their references.
        nameMatches.resize(m_names.size());
        for (size_t k = 0; k < m_names.size(); ++k)
            nameMatches[k] = m_names[k].find(query.q) != std::string::npos;
    }

    m_filtered.clear();
    m_filteredTotal = 0;
    const std::string_view ids(m_ids);
    for (size_t i = 0; i < n; ++i) {
        // A filter that is not among the options (-1) lets nothing pass.
        if (paymentWanted != -2 && (paymentWanted < 0 || m_paymentOf[i] != paymentWanted))
            continue;
        if (orderWanted != -2 && (orderWanted < 0 || m_orderOf[i] != orderWanted))
            continue;
        if (!query.empty()) {
            // Cutting out the sale's own slice stops a query from matching across two neighbouring
            // ids.
            const quint32 idStart = i == 0 ? 0 : m_idEnds[i - 1];
            bool match = ids.substr(idStart, m_idEnds[i] - idStart).find(query.q) != std::string_view::npos
                || serialContains(sales[i].serialNumber, query.s);
            if (!match) {
                const quint32 refStart = i == 0 ? 0 : m_nameRefEnds[i - 1];
                for (quint32 r = refStart; r < m_nameRefEnds[i] && !match; ++r)
                    match = nameMatches[m_nameRefs[r]];
            }
            if (!match)
                continue;
        }
        m_filtered.push_back(quint32(i));
        m_filteredTotal += m_signedTotals[i];
    }
}

} // namespace tarnvale::sales
