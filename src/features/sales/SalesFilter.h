#pragma once

#include "features/sales/Sale.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnvale::sales {

// The lengths of the entries of a text laid end to end (or of a list of
// lists), a byte each while below 255 and the longer ones apart: read in
// order, from the first, by a Walk.
class EntryLengths {
public:
    void push(size_t length)
    {
        m_short.push_back(quint8(std::min<size_t>(length, kLong)));
        if (length >= kLong)
            m_long.push_back(length);
    }
    size_t size() const { return m_short.size(); }
    void shrink()
    {
        m_short.shrink_to_fit();
        m_long.shrink_to_fit();
    }

    // Gives the end of each entry in turn.
    class Walk {
    public:
        explicit Walk(const EntryLengths &lengths) : m_lengths(lengths) { }
        size_t next()
        {
            const quint8 length = m_lengths.m_short[m_entry++];
            m_end += length < kLong ? length : m_lengths.m_long[m_longAt++];
            return m_end;
        }

    private:
        const EntryLengths &m_lengths;
        size_t m_entry = 0;
        size_t m_longAt = 0;
        size_t m_end = 0;
    };

private:
    static constexpr quint8 kLong = 255;
    std::vector<quint8> m_short;
    std::vector<size_t> m_long;
};

// What the filters look up in a loaded list, built once per list. Pure and
// thread-safe to build: a loader may build it on its worker thread so the
// UI thread only swaps it in.
struct SalesIndex {
    QStringList paymentOptions; // sorted by lower-case form
    QStringList orderOptions;
    // The options of one set of labels (an index into the options, -1 for
    // none). A sale without an order type of its own is a "Sale" or a
    // "Refund" by what refunds says of it: kByRefund.
    static constexpr qint32 kByRefund = -3;
    struct LabelOptions {
        qint32 payment = -1;
        qint32 order = -1;
    };
    // Sales point at shared labels, so the options are kept once for each
    // set of labels the list's sales point at, not once a sale.
    QHash<const SaleLabels *, LabelOptions> optionsOfLabels;
    qint32 saleOption = -1; // "Sale" and "Refund" among the order options
    qint32 refundOption = -1;
    std::vector<bool> refunds; // per sale, isRefund
    std::string ids; // lower-case ids, UTF-8, end to end
    EntryLengths idLengths;
    std::string serials; // serial numbers in decimal, end to end (none: empty)
    EntryLengths serialLengths;
    std::vector<std::string> names; // distinct lower-case line names, UTF-8
    // Per sale, its lines' names, in two bytes while there are no more
    // than 65,536 distinct names.
    std::variant<std::vector<quint16>, std::vector<quint32>> nameRefs;
    EntryLengths nameCounts; // per sale, how many of nameRefs are its own

    LabelOptions optionsOf(const Sale &sale) const { return optionsOfLabels.value(&sale.labels.get()); }

    static std::shared_ptr<const SalesIndex> build(const std::vector<Sale> &sales);
};

// The search and filters of the sales history over one loaded list, and
// what follows from them: the options of the two filters, the filtered
// list (as positions in the loaded list, newest first as loaded), its
// count and its total. Every change recomputes the filtered list at once;
// the loaded list is indexed once when it is set, so a keystroke or a
// filter change over 100,000 sales stays a single linear pass.
class SalesFilter {
public:
    using SalesList = std::shared_ptr<const std::vector<Sale>>;

    SalesFilter();

    // A newly loaded list. The search and the filters stay in force, also a
    // filter that is no longer among the options. Without an index (built
    // from this very list) it is built here.
    void setSales(SalesList sales, std::shared_ptr<const SalesIndex> index = nullptr);
    // The same search and filters over another list, filtered: pure and
    // thread-safe, so that a worker may filter a new list ahead of its swap.
    SalesFilter withSales(SalesList sales, std::shared_ptr<const SalesIndex> index) const;
    // Whether `other` has the same search and filters.
    bool sameChoices(const SalesFilter &other) const
    {
        return m_search == other.m_search && m_paymentFilter == other.m_paymentFilter
            && m_orderFilter == other.m_orderFilter;
    }
    const std::vector<Sale> &sales() const { return *m_sales; }
    const std::shared_ptr<const SalesIndex> &index() const { return m_index; }
    const SalesList &salesList() const { return m_sales; }

    // The search as typed (field text and search text alike).
    void setSearchText(const QString &text);
    // Choosing an option sets the filter; only clearAll removes it.
    void setPaymentStatusFilter(const QString &option);
    void setOrderTypeFilter(const QString &option);
    // Empties the search; the filters stay.
    void clearSearch();
    // Empties the search and removes both filters, in one change.
    void clearAll();
    // Offered while the trimmed search is not empty or a filter is set.
    bool canClearAll() const;

    const QString &searchText() const { return m_search; }
    const std::optional<QString> &paymentStatusFilter() const { return m_paymentFilter; }
    const std::optional<QString> &orderTypeFilter() const { return m_orderFilter; }

    // The distinct normalised payment statuses and order-type labels of
    // the whole loaded list, sorted by their lower-case forms.
    const QStringList &paymentStatusOptions() const { return m_index->paymentOptions; }
    const QStringList &orderTypeOptions() const { return m_index->orderOptions; }
    // What the selectors offer: the options, plus a filter in force that is
    // no longer among them (in its sorted place), so that no sale is hidden
    // by a filter the owner cannot see.
    QStringList paymentStatusEntries() const { return withKept(paymentStatusOptions(), m_paymentFilter); }
    QStringList orderTypeEntries() const { return withKept(orderTypeOptions(), m_orderFilter); }

    // Positions in sales() of the sales that pass, in loaded order.
    const std::vector<quint32> &filtered() const { return m_filtered; }
    const Sale &filteredSale(qsizetype row) const { return (*m_sales)[m_filtered[size_t(row)]]; }
    qsizetype filteredCount() const { return qsizetype(m_filtered.size()); }
    qsizetype loadedCount() const { return qsizetype(m_sales->size()); }
    // The sum of the signed totals of the filtered sales (refunds count
    // negatively), starting from 0.
    double filteredTotal() const { return m_filteredTotal; }

    // Whether one sale matches a search (trimmed, in lower case, not empty):
    // its id contains it; or, with any leading "sn" dropped and then every
    // "-", its serial number's digits contain it; or a line's name does.
    static bool matchesSearch(const Sale &sale, const QString &search);

private:
    static QStringList withKept(const QStringList &options, const std::optional<QString> &filter);
    void refilter();

    SalesList m_sales;
    QString m_search;
    std::optional<QString> m_paymentFilter;
    std::optional<QString> m_orderFilter;

    std::shared_ptr<const SalesIndex> m_index;

    std::vector<quint32> m_filtered;
    double m_filteredTotal = 0;
};

} // namespace tarnvale::sales
