#include "features/sales/SalesDecoder.h"

#include "features/sales/SaleReader.h"

#include "api/ApiException.h"
#include "api/JsonMend.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tarnvale::sales {

namespace {

namespace dom = simdjson::dom;
using simdjson::dom::element_type;

// ---- Envelope and parsing ----------------------------------------------

// The list of an answer: the body when it is an array; otherwise the first
// key (in order) holding an array, or holding an object whose own search
// finds a non-empty list. Nothing when there is none.
std::optional<dom::array> listIn(dom::element body, std::initializer_list<std::string_view> keys)
{
    if (body.type() == element_type::ARRAY)
        return body.get_array().value_unsafe();
    if (body.type() != element_type::OBJECT)
        return std::nullopt;
    const dom::object object = body.get_object().value_unsafe();
    for (std::string_view key : keys) {
        dom::element value;
        if (object.at_key(key).get(value) != simdjson::SUCCESS)
            continue;
        if (value.type() == element_type::ARRAY)
            return value.get_array().value_unsafe();
        if (value.type() == element_type::OBJECT) {
            const auto inner = listIn(value, keys);
            if (inner && inner->size() > 0)
                return inner;
        }
    }
    return std::nullopt;
}

// Spares a buffer of records most of its page faults: with tens of
// megabytes of records, faulting them in 4 KB at a time as the writing
// reaches them costs more than the decoding. A buffer of kOwnMapping bytes
// or more, which the allocator mostly maps on its own (so the advice goes
// with it when it is freed), is asked for in pages of 2 MB where the
// system offers them; `Use::whole` (the buffer is about to be written in
// full) also maps it all at once now. Only hints, given where the system
// knows them: otherwise the faults happen as before. Neither changes what
// memory holds, so where such a buffer shares its first or last page with
// another allocation after all, that page is only backed differently.
constexpr size_t kOwnMapping = size_t(32) << 20;
constexpr size_t kHugePage = size_t(2) << 20;
enum class Use { asWritten, whole };
void prefault(void *data, size_t bytes, Use use)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    // A large buffer's advice covers the pages of its first and last bytes:
    // in a mapping of its own, they hold nothing else but the allocator's
    // header. A smaller one's stays within the pages it fills.
    const bool own = bytes >= kOwnMapping;
    const uintptr_t begin = own ? uintptr_t(data) & ~(page - 1) : (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end
        = own ? (uintptr_t(data) + bytes + page - 1) & ~(page - 1) : (uintptr_t(data) + bytes) & ~(page - 1);
    if (end <= begin)
        return;
    const auto region = reinterpret_cast<void *>(begin);
    if (own)
        madvise(region, end - begin, MADV_HUGEPAGE);
    if (use == Use::whole)
        madvise(region, end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
    Q_UNUSED(use);
#endif
}

// The capacity to reserve for `count` records: for a buffer with a mapping
// of its own, as many as fill a whole number of 2 MB pages together with
// the allocator's header of two words. The system then starts such a
// mapping on a 2 MB boundary, so that all of it can be mapped in large
// pages rather than its ends in small ones.
template <typename T> size_t capacityInWholePages(size_t count)
{
    constexpr size_t kHeader = 2 * sizeof(size_t);
    const size_t bytes = count * sizeof(T);
    if (bytes < kOwnMapping)
        return count;
    const size_t mapping = (bytes + kHeader + kHugePage - 1) / kHugePage * kHugePage;
    return (mapping - kHeader) / sizeof(T);
}

// The parser of this thread, kept from answer to answer: a fresh parser
// maps its buffers anew for every answer, which costs several times the
// parse itself. Its buffers grow to the largest answer it has read; after
// an answer of more than kKeptCapacity bytes they are released, so a thread
// keeps at most a few tens of megabytes (and a pool thread frees them when
// it ends after idling).
class ThreadParser {
public:
    ThreadParser() : m_parser(parser()) { }
    ~ThreadParser()
    {
        if (m_parser.capacity() > kKeptCapacity)
            m_parser = dom::parser();
    }
    ThreadParser(const ThreadParser &) = delete;
    ThreadParser &operator=(const ThreadParser &) = delete;
    dom::parser *operator->() { return &m_parser; }

private:
    static constexpr size_t kKeptCapacity = size_t(8) << 20;
    static dom::parser &parser()
    {
        thread_local dom::parser kept;
        return kept;
    }
    dom::parser &m_parser;
};

// ---- Joining -------------------------------------------------------------

// Where a record of the joined lists comes from, and how late it is: its
// distance from the newest time, so that a smaller rank is newer.
struct JoinKey {
    quint64 rank;
    quint32 list;
    quint32 position;
};

std::vector<JoinKey> joinKeys(const std::vector<std::vector<Sale>> &lists)
{
    size_t total = 0;
    for (const std::vector<Sale> &list : lists)
        total += list.size();
    std::vector<JoinKey> keys;
    keys.reserve(total);
    prefault(keys.data(), total * sizeof(JoinKey), Use::whole);
    qint64 newest = std::numeric_limits<qint64>::min();
    for (size_t l = 0; l < lists.size(); ++l) {
        for (size_t p = 0; p < lists[l].size(); ++p) {
            const qint64 at = lists[l][p].createdAtMs;
            newest = std::max(newest, at);
            keys.push_back({quint64(at), quint32(l), quint32(p)});
        }
    }
    // Unsigned arithmetic: the span between two 64-bit times fits in 64 bits.
    for (JoinKey &key : keys)
        key.rank = quint64(newest) - key.rank;
    return keys;
}

// Sorts the keys by rank, keeping the order of equal ones (which is the
// lists' order, then the order within a list). A radix sort, least
// significant digit first, over just the bits the ranks use: a month of
// sales takes three passes over the keys, each cheaper than a comparison
// sort's.
void sortJoinKeys(std::vector<JoinKey> &keys)
{
    constexpr int kDigitBits = 11;
    constexpr size_t kBuckets = size_t(1) << kDigitBits;
    quint64 widest = 0;
    for (const JoinKey &key : keys)
        widest |= key.rank;
    const int bits = std::bit_width(widest);
    if (bits == 0)
        return; // all made at one time
    const size_t count = keys.size();
    const std::unique_ptr<JoinKey[]> scratch(new JoinKey[count]);
    prefault(scratch.get(), count * sizeof(JoinKey), Use::whole);
    JoinKey *from = keys.data();
    JoinKey *to = scratch.get();
    std::vector<size_t> starts(kBuckets);
    for (int shift = 0; shift < bits; shift += kDigitBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (size_t i = 0; i < count; ++i)
            ++starts[(from[i].rank >> shift) & (kBuckets - 1)];
        size_t next = 0;
        for (size_t &start : starts)
            next += std::exchange(start, next);
        for (size_t i = 0; i < count; ++i)
            to[starts[(from[i].rank >> shift) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys.data())
        std::copy_n(from, count, keys.data());
}

} // namespace

std::vector<Sale> decodeSales(QByteArray body, const std::optional<settings::ReportWindow> &window,
                              SaleOrder order)
{
    std::vector<Sale> sales;
    if (QByteArrayView(body).trimmed().isEmpty()) // a view: no copy of a large body
        return sales;
    // The parser reads a little past the end; give it room without a copy
    // when the buffer already has it.
    if (body.capacity() - body.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    ThreadParser parser;
    dom::element root;
    std::optional<std::string> mended;
    simdjson::error_code error = parser->parse(body.constData(), size_t(body.size()), false).get(root);
    if (error != simdjson::SUCCESS) {
        // One odd value costs its own field, not the whole answer.
        mended = api::mendJson(std::string_view(body.constData(), size_t(body.size())));
        if (mended)
            error = parser->parse(*mended).get(root);
    }
    if (error != simdjson::SUCCESS || (root.type() != element_type::ARRAY && root.type() != element_type::OBJECT))
        throw api::UnreadableAnswerException(); // an answer that is not a list of sales is no empty day
    const auto list = listIn(root, {"sales", "data", "items"});
    if (!list)
        return sales;

    // One walk through the answer in its order (which is how its parsed
    // form lies in memory): every sale is checked and its time found, and
    // the ones inside the window are read in full.
    SaleReader reader;
    const qint64 start = window && window->start.isValid() ? window->start.toMSecsSinceEpoch()
                                                           : std::numeric_limits<qint64>::min();
    const qint64 end = window && window->end.isValid() ? window->end.toMSecsSinceEpoch()
                                                       : std::numeric_limits<qint64>::max();
    sales.reserve(list->size());
    prefault(sales.data(), list->size() * sizeof(Sale), Use::asWritten); // the window may keep few
    for (dom::element element : *list) {
        if (!reader.read(element, start, end, sales.emplace_back()))
            sales.pop_back();
    }
    if (sales.size() < sales.capacity() / 2)
        sales.shrink_to_fit(); // the window kept few of many
    if (order == SaleOrder::newestFirst)
        sortNewestFirst(sales);
    return sales;
}

std::vector<Sale> keepInWindow(std::vector<Sale> sales, const settings::ReportWindow &window)
{
    const qint64 start
        = window.start.isValid() ? window.start.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 end
        = window.end.isValid() ? window.end.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    std::erase_if(sales, [&](const Sale &s) { return s.createdAtMs < start || s.createdAtMs >= end; });
    return sales;
}

void sortNewestFirst(std::vector<Sale> &sales)
{
    if (std::is_sorted(sales.begin(), sales.end(),
                       [](const Sale &a, const Sale &b) { return a.createdAtMs > b.createdAtMs; }))
        return;
    std::vector<std::vector<Sale>> one;
    one.push_back(std::move(sales));
    sales = joinNewestFirst(std::move(one));
}

std::vector<Sale> joinNewestFirst(std::vector<std::vector<Sale>> lists)
{
    // The keys are sorted, then each record moves once.
    std::vector<JoinKey> keys = joinKeys(lists);
    sortJoinKeys(keys);
    std::vector<Sale> joined;
    joined.reserve(capacityInWholePages<Sale>(keys.size()));
    prefault(joined.data(), joined.capacity() * sizeof(Sale), Use::whole);
    // The records are taken in an order of their own: each is asked for a
    // few steps ahead, so that it is in the cache when its turn comes.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < keys.size(); ++i) {
#if defined(__GNUC__)
        if (i + kAhead < keys.size()) {
            const auto *next
                = reinterpret_cast<const char *>(&lists[keys[i + kAhead].list][keys[i + kAhead].position]);
            for (size_t line = 0; line < sizeof(Sale); line += 64)
                __builtin_prefetch(next + line);
        }
#endif
        joined.push_back(std::move(lists[keys[i].list][keys[i].position]));
    }
    return joined;
}

} // namespace tarnvale::sales
