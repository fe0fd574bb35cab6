/*
 * Narrows a list of sales by a search text, a payment status and an order type, and totals what is
 * left. SalesIndex::build goes over the list once and lays ids, serial numbers and item names out
 * as buffers with lengths, and labels as places in sorted option lists. Every change of list,
 * search or filter ends in refilter, which scans those buffers and then walks the sales by
 * position. List and index therefore have to belong together. matchesSearch applies the same
 * search rule to a single sale without an index.
 */
#include "features/sales/SalesFilter.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tarnvale::sales {

namespace {

// Labels that differ only in case compare as equal here, so callers rely on a stable sort or an
// upper bound to keep such labels in a settled order.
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

    // "SN-1042" gives q "sn-1042" and s "1042". Dashes are dropped only after an "sn" prefix, so
    // "10-42" stays as typed in both forms. A bare "sn" leaves s empty while q is not, and that
    // matches any sale that has a serial number.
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
    // A qint64 takes at most 20 characters with its sign, so the conversion always fits and ec
    // needs no check.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *serial);
    // An empty s is found at position 0, so any serial number passes; refilter treats this case
    // separately to get the same answer.
    return std::string_view(digits, size_t(end - digits)).find(s) != std::string_view::npos;
}

// Marks every entry of `text` (of the lengths `lengths`) that contains
// `needle` (not empty), with one scan of the whole text.
void markContaining(std::string_view text, const EntryLengths &lengths, std::string_view needle,
                    std::vector<char> &hits)
{
    const size_t count = lengths.size();
    if (count == 0)
        return;
    EntryLengths::Walk walk(lengths);
    size_t entry = 0;
    size_t end = walk.next();
    size_t pos = 0;
    while (pos < text.size()) {
        const void *found = memmem(text.data() + pos, text.size() - pos, needle.data(), needle.size());
        if (!found)
            return;
        // With entries "12" and "34" stored as "1234", the needle "23" is found at 1. Entry 0 ends
        // at 2, but the match ends at 3, so it is rejected and the scan resumes at 2.
        const size_t at = size_t(static_cast<const char *>(found) - text.data());
        // The entry holding `at`: the first that ends after it. Matches come
        // in order and mostly in the next few entries, so a step at a time
        // beats a search (and the steps of a whole scan add up to the count).
        while (end <= at) {
            if (++entry == count)
                return;
            end = walk.next();
        }
        if (at + needle.size() <= end) {
            hits[entry] = 1;
            pos = end; // the rest of this entry does not matter
        } else {
            pos = at + 1; // a match across two entries is none
        }
    }
}

} // namespace

// The index is built from *m_sales, so m_sales has to be declared before m_index in the class:
// members are initialised in the order of their declaration.
SalesFilter::SalesFilter()
    : m_sales(std::make_shared<const std::vector<Sale>>()), m_index(SalesIndex::build(*m_sales))
{
}

void SalesFilter::setSales(SalesList sales, std::shared_ptr<const SalesIndex> index)
{
    // A null list becomes an empty one, so m_sales can always be dereferenced. It is set before
    // the index because the fallback on the next line builds from it.
    m_sales = sales ? std::move(sales) : std::make_shared<const std::vector<Sale>>();
    // An index passed in must have been built from this very list: refilter matches the two by
    // position and by the addresses of the sales' label objects.
    m_index = index ? std::move(index) : SalesIndex::build(*m_sales);
    refilter();
}

// Leaves this filter as it is. The search and filters are copied before setSales, so its single
// refilter already applies them to the new list.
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

// The option is compared exactly, case included, with the index's payment options; one that the
// list does not have lets no sale pass until it is cleared or the list changes.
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

// Resets the fields directly rather than through the setters, so the list is filtered once and not
// three times.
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

// Keeps a chosen filter visible when the current list no longer offers it. The options must
// already be sorted by lowerFirst; the addition goes after any that equal it apart from case.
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
    if (serialContains(sale.serialNumber(), query.s))
        return true;
    return std::any_of(sale.items.begin(), sale.items.end(), [&](const SaleItem &item) {
        return utf8(item.name->toLower()).find(query.q) != std::string::npos;
    });
}

std::shared_ptr<const SalesIndex> SalesIndex::build(const std::vector<Sale> &sales)
{
    auto index = std::make_shared<SalesIndex>();
    const size_t n = sales.size();

    // The options in the order the sales first show them, then sorted by
    // their lower-case forms (equal ones keep that order). Labels are
    // normalised once per distinct text as sent.
    struct Seen {
        QHash<QString, qint32> byLabel; // normalised label → first-seen position
        QStringList labels;
        qint32 place(const QString &label)
        {
            // A new label gets the current length of labels as its position, so labels[position]
            // and byLabel always agree; sortedPlaces depends on that.
            auto it = byLabel.find(label);
            if (it == byLabel.end()) {
                it = byLabel.insert(label, qint32(labels.size()));
                labels.append(label);
            }
            return *it;
        }
    };
    Seen payments, orders;
    QHash<QString, std::optional<QString>> normalised;
    auto cachedNormalize = [&normalised](const std::optional<QString> &raw) -> std::optional<QString> {
        if (!raw)
            return std::nullopt;
        auto it = normalised.find(*raw);
        if (it == normalised.end())
            it = normalised.insert(*raw, normalizeLabel(raw));
        return *it;
    };
    // Sales without an order type of their own, by first-seen position of
    // "Sale" and of "Refund" (-1 until seen).
    qint32 saleSeen = -1, refundSeen = -1;

    index->refunds.resize(n);
    index->ids.reserve(n * 24);
    index->serials.reserve(n * 6);
    std::vector<quint32> nameRefs;
    nameRefs.reserve(n * 3);
    QHash<QString, quint32> nameIndex;
    for (size_t i = 0; i < n; ++i) {
        const Sale &sale = sales[i];
        const bool refund = isRefund(sale);
        index->refunds[i] = refund;
        // Looked up by the address of the label object, so sales sharing one are resolved once.
        // The keys stay meaningful only while those objects live.
        auto labels = index->optionsOfLabels.find(&sale.labels.get());
        if (labels == index->optionsOfLabels.end()) {
            LabelOptions seen;
            if (const std::optional<QString> payment = cachedNormalize(sale.paymentStatus()))
                seen.payment = payments.place(*payment);
            if (const std::optional<QString> order = cachedNormalize(sale.orderType()))
                seen.order = orders.place(*order);
            else
                seen.order = kByRefund;
            labels = index->optionsOfLabels.insert(&sale.labels.get(), seen);
        }
        // Done for each sale, not just for new label objects, since a sale and a refund may share
        // one. The label is placed when its first sale turns up, which keeps the first-seen order
        // right.
        if (labels->order == kByRefund) {
            qint32 &seen = refund ? refundSeen : saleSeen;
            if (seen < 0)
                seen = orders.place(orderTypeLabel(sale));
        }

        const std::string id = utf8(sale.id.toString().toLower());
        // Ids are joined without a separator; the lengths, counted in UTF-8 bytes, are the only
        // record of where one ends.
        index->ids += id;
        index->idLengths.push(id.size());
        size_t serialLength = 0;
        if (sale.serialNumber()) {
            char digits[24];
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *sale.serialNumber());
            serialLength = size_t(end - digits);
            index->serials.append(digits, serialLength);
        }
        // A sale without a serial number still pushes a length of 0, which keeps entry i on sale i
        // and can never hold a match.
        index->serialLengths.push(serialLength);
        const size_t refsBefore = nameRefs.size();
        for (const SaleItem &item : sale.items) {
            // Names are told apart by their exact text, so "Tea" and "tea" become two entries with
            // the same lower-case form. Each sale keeps only positions in names, one per item.
            auto it = nameIndex.find(*item.name);
            if (it == nameIndex.end()) {
                it = nameIndex.insert(*item.name, quint32(index->names.size()));
                index->names.push_back(utf8(item.name->toLower()));
            }
            nameRefs.push_back(*it);
        }
        index->nameCounts.push(nameRefs.size() - refsBefore);
    }

    // The first-seen positions become places among the sorted options.
    auto sortedPlaces = [](const Seen &seen, QStringList &options) {
        options = seen.labels;
        std::stable_sort(options.begin(), options.end(), lowerFirst);
        std::vector<qint32> place(size_t(options.size()));
        for (qsizetype k = 0; k < options.size(); ++k)
            place[size_t(seen.byLabel.value(options[k]))] = qint32(k);
        return place;
    };
    const std::vector<qint32> paymentPlace = sortedPlaces(payments, index->paymentOptions);
    const std::vector<qint32> orderPlace = sortedPlaces(orders, index->orderOptions);
    for (LabelOptions &options : index->optionsOfLabels) {
        if (options.payment >= 0)
            options.payment = paymentPlace[size_t(options.payment)];
        if (options.order >= 0)
            options.order = orderPlace[size_t(options.order)];
    }
    index->saleOption = saleSeen < 0 ? -1 : orderPlace[size_t(saleSeen)];
    index->refundOption = refundSeen < 0 ? -1 : orderPlace[size_t(refundSeen)];

    // Held as long as the list is: none of the room reserved or grown into.
    index->ids.shrink_to_fit();
    index->serials.shrink_to_fit();
    index->idLengths.shrink();
    index->serialLengths.shrink();
    index->nameCounts.shrink();
    // With 0x10000 names the highest position is 65535, which still fits in a quint16.
    if (index->names.size() <= 0x10000)
        index->nameRefs = std::vector<quint16>(nameRefs.begin(), nameRefs.end());
    else
        index->nameRefs = std::vector<quint32>(nameRefs.begin(), nameRefs.end());
    return index;
}

void SalesFilter::refilter()
{
    const SalesIndex &x = *m_index;
    const std::vector<Sale> &sales = *m_sales;
    const size_t n = sales.size();
    const Search query(m_search);
    const qint32 paymentWanted
        = m_paymentFilter ? qint32(x.paymentOptions.indexOf(*m_paymentFilter)) : qint32(-2);
    const qint32 orderWanted = m_orderFilter ? qint32(x.orderOptions.indexOf(*m_orderFilter)) : qint32(-2);

    // The search runs over whole buffers rather than sale by sale.
    std::vector<char> idOrSerial;
    std::vector<char> nameMatches;
    if (!query.empty()) {
        idOrSerial.assign(n, 0);
        markContaining(x.ids, x.idLengths, query.q, idOrSerial);
        if (query.s.empty()) {
            for (size_t i = 0; i < n; ++i)
                idOrSerial[i] = char(idOrSerial[i] | sales[i].serialNumber().has_value());
        } else {
            // Adds to the marks the ids left, since markContaining only ever sets entries to 1.
            markContaining(x.serials, x.serialLengths, query.s, idOrSerial);
        }
        nameMatches.resize(x.names.size());
        // Each distinct name is searched once here; the sales below only look up the result by
        // position.
        for (size_t k = 0; k < x.names.size(); ++k)
            nameMatches[k] = x.names[k].find(query.q) != std::string::npos;
    }

    m_filtered.clear();
    m_filteredTotal = 0;
    // Sales in a row mostly share their labels: the last ones looked up are
    // kept at hand.
    const SaleLabels *lastLabels = nullptr;
    SalesIndex::LabelOptions lastOptions;
    std::visit(
        [&](const auto &nameRefs) {
            EntryLengths::Walk names(x.nameCounts);
            size_t refEnd = 0;
            for (size_t i = 0; i < n; ++i) {
                const Sale &sale = sales[i];
                const size_t refStart = refEnd;
                // Must run for every sale before any continue, or the item runs of all later sales
                // would be shifted.
                refEnd = names.next();
                if (paymentWanted != -2 || orderWanted != -2) {
                    if (&sale.labels.get() != lastLabels) {
                        lastLabels = &sale.labels.get();
                        lastOptions = x.optionsOf(sale);
                    }
                    // A filter that is not among the options (-1) lets nothing pass.
                    if (paymentWanted != -2 && (paymentWanted < 0 || lastOptions.payment != paymentWanted))
                        continue;
                    const qint32 order = lastOptions.order != SalesIndex::kByRefund ? lastOptions.order
                        : x.refunds[i]                                              ? x.refundOption
                                                                                    : x.saleOption;
                    if (orderWanted != -2 && (orderWanted < 0 || order != orderWanted))
                        continue;
                }
                // Item names are looked at only when neither id nor serial number matched.
                if (!query.empty() && !idOrSerial[i]) {
                    bool match = false;
                    for (size_t r = refStart; r < refEnd && !match; ++r)
                        match = nameMatches[nameRefs[r]];
                    if (!match)
                        continue;
                }
                // Positions in m_sales are kept rather than copies, in the order of the list.
                m_filtered.push_back(quint32(i));
                // As signedTotal, with the refunds found once.
                m_filteredTotal += x.refunds[i] ? -std::abs(sale.total()) : sale.total();
            }
        },
        x.nameRefs);
}

} // namespace tarnvale::sales
