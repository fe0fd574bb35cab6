#include "features/sales/SalesFilter.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace tarnvale::sales {

namespace {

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
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *serial);
    return std::string_view(digits, size_t(end - digits)).find(s) != std::string_view::npos;
}

// Marks every entry of `text` (entry i ends at ends[i]) that contains
// `needle` (not empty), with one scan of the whole text.
void markContaining(std::string_view text, const std::vector<quint32> &ends, std::string_view needle,
                    std::vector<char> &hits)
{
    size_t pos = 0;
    auto entry = ends.begin();
    while (pos < text.size()) {
        const void *found = memmem(text.data() + pos, text.size() - pos, needle.data(), needle.size());
        if (!found)
            return;
        const size_t at = size_t(static_cast<const char *>(found) - text.data());
        // The entry holding `at`: the first that ends after it. Matches come
        // in order and mostly in the next few entries, so a step at a time
        // beats a search (and the steps of a whole scan add up to the count).
        while (entry != ends.end() && *entry <= at)
            ++entry;
        if (entry == ends.end())
            return;
        if (at + needle.size() <= *entry) {
            hits[size_t(entry - ends.begin())] = 1;
            pos = *entry; // the rest of this entry does not matter
        } else {
            pos = at + 1; // a match across two entries is none
        }
    }
}

} // namespace

SalesFilter::SalesFilter()
    : m_sales(std::make_shared<const std::vector<Sale>>()), m_index(SalesIndex::build(*m_sales))
{
}

void SalesFilter::setSales(SalesList sales, std::shared_ptr<const SalesIndex> index)
{
    m_sales = sales ? std::move(sales) : std::make_shared<const std::vector<Sale>>();
    m_index = index ? std::move(index) : SalesIndex::build(*m_sales);
    refilter();
}

SalesFilter SalesFilter::withSales(SalesList sales, std::shared_ptr<const SalesIndex> index) const
{
    SalesFilter next;
    next.m_search = m_search;
    next.m_paymentFilter = m_paymentFilter;
    next.m_orderFilter = m_orderFilter;
    next.setSales(std::move(sales), std::move(index));
    return next;
}

void SalesFilter::setSearchText(const QString &text)
{
    m_search = text;
    refilter();
}

void SalesFilter::setPaymentStatusFilter(const QString &option)
{
    m_paymentFilter = option;
    refilter();
}

void SalesFilter::setOrderTypeFilter(const QString &option)
{
    m_orderFilter = option;
    refilter();
}

void SalesFilter::clearSearch()
{
    setSearchText(QString());
}

void SalesFilter::clearAll()
{
    m_search.clear();
    m_paymentFilter.reset();
    m_orderFilter.reset();
    refilter();
}

bool SalesFilter::canClearAll() const
{
    return !m_search.trimmed().isEmpty() || m_paymentFilter || m_orderFilter;
}

QStringList SalesFilter::withKept(const QStringList &options, const std::optional<QString> &filter)
{
    if (!filter || options.contains(*filter))
        return options;
    QStringList entries = options;
    const auto at = std::upper_bound(entries.begin(), entries.end(), *filter, lowerFirst);
    entries.insert(at, *filter);
    return entries;
}

bool SalesFilter::matchesSearch(const Sale &sale, const QString &search)
{
    const Search query(search);
    if (query.empty())
        return true;
    if (utf8(sale.id.toString().toLower()).find(query.q) != std::string::npos)
        return true;
    if (serialContains(sale.serialNumber, query.s))
        return true;
    return std::any_of(sale.items.begin(), sale.items.end(), [&](const SaleItem &item) {
        return utf8(item.name->toLower()).find(query.q) != std::string::npos;
    });
}

std::shared_ptr<const SalesIndex> SalesIndex::build(const std::vector<Sale> &sales)
{
    auto index = std::make_shared<SalesIndex>();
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
        std::vector<qint32> sortedPosition(size_t(seen.size()));
        for (qsizetype k = 0; k < options.size(); ++k)
            sortedPosition[size_t(byLabel.value(options[k]))] = qint32(k);
        of.assign(n, -1);
        for (size_t i = 0; i < n; ++i)
            if (firstSeen[i] >= 0)
                of[i] = sortedPosition[size_t(firstSeen[i])];
    };
    QHash<QString, std::optional<QString>> normalised;
    auto cachedNormalize = [&normalised](const std::optional<QString> &raw) -> std::optional<QString> {
        if (!raw)
            return std::nullopt;
        auto it = normalised.find(*raw);
        if (it == normalised.end())
            it = normalised.insert(*raw, normalizeLabel(raw));
        return *it;
    };
    optionsOf([&](const Sale &s) { return cachedNormalize(s.paymentStatus()); }, index->paymentOptions,
              index->paymentOf);
    optionsOf(
        [&](const Sale &s) -> std::optional<QString> {
            if (auto label = cachedNormalize(s.orderType()))
                return label;
            return orderTypeLabel(s);
        },
        index->orderOptions, index->orderOf);

    index->signedTotals.resize(n);
    index->idEnds.resize(n);
    index->serialEnds.resize(n);
    index->hasSerial.resize(n);
    index->nameRefEnds.resize(n);
    index->ids.reserve(n * 24);
    index->serials.reserve(n * 6);
    QHash<QString, quint32> nameIndex;
    for (size_t i = 0; i < n; ++i) {
        const Sale &sale = sales[i];
        index->signedTotals[i] = signedTotal(sale);
        index->ids += utf8(sale.id.toString().toLower());
        index->idEnds[i] = quint32(index->ids.size());
        if (sale.serialNumber) {
            char digits[24];
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *sale.serialNumber);
            index->serials.append(digits, size_t(end - digits));
            index->hasSerial[i] = 1;
        }
        index->serialEnds[i] = quint32(index->serials.size());
        for (const SaleItem &item : sale.items) {
            auto it = nameIndex.find(*item.name);
            if (it == nameIndex.end()) {
                it = nameIndex.insert(*item.name, quint32(index->names.size()));
                index->names.push_back(utf8(item.name->toLower()));
            }
            index->nameRefs.push_back(*it);
        }
        index->nameRefEnds[i] = quint32(index->nameRefs.size());
    }
    // Held as long as the list is: none of the room reserved or grown into.
    index->ids.shrink_to_fit();
    index->serials.shrink_to_fit();
    index->nameRefs.shrink_to_fit();
    return index;
}

void SalesFilter::refilter()
{
    const SalesIndex &x = *m_index;
    const size_t n = m_sales->size();
    const Search query(m_search);
    const qint32 paymentWanted
        = m_paymentFilter ? qint32(x.paymentOptions.indexOf(*m_paymentFilter)) : qint32(-2);
    const qint32 orderWanted = m_orderFilter ? qint32(x.orderOptions.indexOf(*m_orderFilter)) : qint32(-2);

    // The search runs over whole buffers rather than sale by sale.
    std::vector<char> idOrSerial;
    std::vector<char> nameMatches;
    if (!query.empty()) {
        idOrSerial.assign(n, 0);
        markContaining(x.ids, x.idEnds, query.q, idOrSerial);
        if (query.s.empty())
            std::transform(x.hasSerial.begin(), x.hasSerial.end(), idOrSerial.begin(), idOrSerial.begin(),
                           [](char serial, char hit) { return char(serial | hit); });
        else
            markContaining(x.serials, x.serialEnds, query.s, idOrSerial);
        nameMatches.resize(x.names.size());
        for (size_t k = 0; k < x.names.size(); ++k)
            nameMatches[k] = x.names[k].find(query.q) != std::string::npos;
    }

    m_filtered.clear();
    m_filteredTotal = 0;
    for (size_t i = 0; i < n; ++i) {
        // A filter that is not among the options (-1) lets nothing pass.
        if (paymentWanted != -2 && (paymentWanted < 0 || x.paymentOf[i] != paymentWanted))
            continue;
        if (orderWanted != -2 && (orderWanted < 0 || x.orderOf[i] != orderWanted))
            continue;
        if (!query.empty() && !idOrSerial[i]) {
            bool match = false;
            const quint32 refStart = i == 0 ? 0 : x.nameRefEnds[i - 1];
            for (quint32 r = refStart; r < x.nameRefEnds[i] && !match; ++r)
                match = nameMatches[x.nameRefs[r]];
            if (!match)
                continue;
        }
        m_filtered.push_back(quint32(i));
        m_filteredTotal += x.signedTotals[i];
    }
}

} // namespace tarnvale::sales
