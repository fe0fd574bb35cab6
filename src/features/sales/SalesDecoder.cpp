#include "features/sales/SalesDecoder.h"

#include "features/sales/SaleReader.h"

#include "api/ApiException.h"
#include "api/JsonMend.h"

#include <QRandomGenerator>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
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

// The keys a list of sales may be found under, in order.
constexpr std::array<std::string_view, 3> kListKeys = {"sales", "data", "items"};

// The list of an answer: the body when it is an array; otherwise the first
// of kListKeys (in order) holding an array, or holding an object whose own
// search finds a non-empty list. Nothing when there is none.
std::optional<dom::array> listIn(dom::element body)
{
    if (body.type() == element_type::ARRAY)
        return body.get_array().value_unsafe();
    if (body.type() != element_type::OBJECT)
        return std::nullopt;
    const dom::object object = body.get_object().value_unsafe();
    for (std::string_view key : kListKeys) {
        dom::element value;
        if (object.at_key(key).get(value) != simdjson::SUCCESS)
            continue;
        if (value.type() == element_type::ARRAY)
            return value.get_array().value_unsafe();
        if (value.type() == element_type::OBJECT) {
            const auto inner = listIn(value);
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

// A parser lent for one answer or one batch. A fresh parser maps its
// buffers anew, which costs several times the parse itself, so a few are
// kept between uses. Its buffers take about fourteen times the largest text
// it has read, though, so only kKept parsers are kept, and only those that
// have read at most kKeptCapacity bytes: the small answers of a live tick.
// A parser that read a batch of a long list is let go (four such held 40 MB
// after five years were read, and a fresh one costs the load no measurable
// time); a pool thread does not keep one of its own either (with many
// cores, those alone once held hundreds of megabytes).
class LentParser {
public:
    LentParser() : m_parser(take()) { }
    ~LentParser() { giveBack(std::move(m_parser)); }
    LentParser(const LentParser &) = delete;
    LentParser &operator=(const LentParser &) = delete;
    dom::parser *operator->() { return m_parser.get(); }

    static constexpr size_t kKept = 4;
    static constexpr size_t kKeptCapacity = size_t(256) << 10;

private:
    struct Kept {
        std::mutex lock;
        std::vector<std::unique_ptr<dom::parser>> parsers;
    };
    static Kept &kept()
    {
        static Kept *const k = new Kept; // parsers may be given back as the program ends
        return *k;
    }
    static std::unique_ptr<dom::parser> take()
    {
        Kept &k = kept();
        {
            const std::lock_guard guard(k.lock);
            if (!k.parsers.empty()) {
                std::unique_ptr<dom::parser> parser = std::move(k.parsers.back());
                k.parsers.pop_back();
                return parser;
            }
        }
        return std::make_unique<dom::parser>();
    }
    static void giveBack(std::unique_ptr<dom::parser> parser)
    {
        if (parser->capacity() > kKeptCapacity)
            return;
        Kept &k = kept();
        const std::lock_guard guard(k.lock);
        if (k.parsers.size() < kKept)
            k.parsers.push_back(std::move(parser));
    }
    std::unique_ptr<dom::parser> m_parser;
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

// The answer's root: an array or an object. `text` has the parser's
// padding after its end; `mended` keeps the mended copy the root may lie in.
dom::element parseAnswer(LentParser &parser, std::string_view text, std::optional<std::string> &mended)
{
    dom::element root;
    simdjson::error_code error = parser->parse(text.data(), text.size(), false).get(root);
    if (error != simdjson::SUCCESS) {
        // One odd value costs its own field, not the whole answer.
        mended = api::mendJson(text);
        if (mended)
            error = parser->parse(*mended).get(root);
    }
    if (error != simdjson::SUCCESS || (root.type() != element_type::ARRAY && root.type() != element_type::OBJECT))
        throw api::UnreadableAnswerException(); // an answer that is not a list of sales is no empty day
    return root;
}

struct Bounds {
    qint64 start;
    qint64 end;
};

Bounds boundsOf(const std::optional<settings::ReportWindow> &window)
{
    return {window && window->start.isValid() ? window->start.toMSecsSinceEpoch()
                                              : std::numeric_limits<qint64>::min(),
            window && window->end.isValid() ? window->end.toMSecsSinceEpoch()
                                            : std::numeric_limits<qint64>::max()};
}

// One walk through a list in its order (which is how its parsed form lies
// in memory): every sale is checked and its time found, and the ones
// inside the bounds are read in full.
std::vector<Sale> readList(dom::array list, Bounds bounds, SaleReader &reader)
{
    reader.startDocument();
    std::vector<Sale> sales;
    sales.reserve(list.size());
    prefault(sales.data(), list.size() * sizeof(Sale), Use::asWritten); // the window may keep few
    for (dom::element element : list) {
        if (!reader.read(element, bounds.start, bounds.end, sales.emplace_back()))
            sales.pop_back();
    }
    if (sales.size() < sales.capacity() / 2)
        sales.shrink_to_fit(); // the window kept few of many
    return sales;
}

} // namespace

std::vector<Sale> decodeSales(QByteArray body, const std::optional<settings::ReportWindow> &window,
                              SaleOrder order)
{
    if (QByteArrayView(body).trimmed().isEmpty()) // a view: no copy of a large body
        return {};
    // The parser reads a little past the end; give it room without a copy
    // when the buffer already has it.
    if (body.capacity() - body.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    LentParser parser;
    std::optional<std::string> mended;
    const dom::element root
        = parseAnswer(parser, std::string_view(body.constData(), size_t(body.size())), mended);
    const auto list = listIn(root);
    if (!list)
        return {};
    SaleReader reader;
    std::vector<Sale> sales = readList(*list, boundsOf(window), reader);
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

// ---- Reading an answer as it arrives ------------------------------------

struct SalesStreamDecoder::Impl {
    Impl(const std::optional<settings::ReportWindow> &window, size_t batchBytes)
        : bounds(boundsOf(window)), batchBytes(batchBytes)
    {
    }

    enum class Phase { envelope, list, rest };
    // An object or array of the envelope: whether the list may be found
    // inside it (the root, or reached through the list keys alone), and for
    // an object whether a key comes next.
    struct Level {
        bool object;
        bool candidate;
        bool keyNext;
    };

    Bounds bounds;
    size_t batchBytes;
    SaleReader reader;
    Phase phase = Phase::envelope;

    // The envelope: the answer without the contents of the list read as it
    // came, which were taken out at listAt.
    std::string skeleton;
    size_t listAt = 0;
    std::vector<Level> levels;
    bool inString = false;
    bool escaped = false;
    bool inKey = false;
    std::string key; // the last key of the innermost object, when plain and short

    // The list: the text not yet decoded (from just after its "[" or the
    // last comma a batch ended at) and how it nests.
    std::string pending;
    int depth = 0;
    bool opened = false; // a level of the list was just opened
    bool listString = false;
    bool listEscaped = false;
    bool cut = false; // a batch was taken at a comma
    size_t elements = 0;
    std::string batch; // the padded text of the batch being parsed
    std::vector<std::vector<Sale>> parts;
    // A sale the reader refused: the answer's fault only if this list turns
    // out to be the answer's list, which its envelope says at the end.
    std::exception_ptr readError;

    bool listValue() const
    {
        if (levels.empty())
            return true;
        const Level &in = levels.back();
        return in.object && in.candidate
            && std::find(kListKeys.begin(), kListKeys.end(), std::string_view(key)) != kListKeys.end();
    }

    // Reads envelope bytes until the first array that may be the list.
    size_t scanEnvelope(std::string_view bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                {
                    escaped = true;
                    if (inKey)
                        key = "\\"; // an escaped key is no list key
                }
                else if (c == '"')
                    inString = inKey = false;
                else if (inKey && key.size() < 8)
                    key.push_back(c);
                continue;
            }
            switch (c) {
            case '"':
                inString = true;
                if (!levels.empty() && levels.back().object && levels.back().keyNext) {
                    inKey = true;
                    key.clear();
                    levels.back().keyNext = false;
                }
                break;
            case '{':
                levels.push_back({true, listValue(), true});
                break;
            case '[':
                if (listValue()) {
                    skeleton.append(bytes.substr(0, i + 1));
                    listAt = skeleton.size();
                    phase = Phase::list;
                    return i + 1;
                }
                levels.push_back({false, false, false});
                break;
            case '}':
            case ']':
                if (!levels.empty())
                    levels.pop_back();
                break;
            case ',':
                if (!levels.empty() && levels.back().object)
                    levels.back().keyNext = true;
                break;
            default:
                break;
            }
        }
        skeleton.append(bytes);
        return bytes.size();
    }

    // Reads list bytes, decoding a batch whenever enough sales have come,
    // until the list ends.
    size_t scanList(std::string_view bytes)
    {
        size_t from = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (listString) {
                if (listEscaped)
                    listEscaped = false;
                else if (c == '\\')
                    listEscaped = true;
                else if (c == '"')
                    listString = false;
                continue;
            }
            if (opened && !isJsonSpace(c)) {
                // As deep as the parser goes in the whole answer, where the
                // list lies inside the envelope's levels: it counts the
                // levels that hold something.
                opened = false;
                if (c != ']' && c != '}' && levels.size() + 1 + size_t(depth) >= simdjson::DEFAULT_MAX_DEPTH)
                    throw api::UnreadableAnswerException();
            }
            switch (c) {
            case '"':
                listString = true;
                break;
            case '{':
            case '[':
                ++depth;
                opened = true;
                break;
            case '}':
            case ']':
                if (depth-- > 0)
                    break;
                depth = 0;
                pending.append(bytes.substr(from, i - from));
                if (cut || !isJsonSpace(pending))
                    decode(pending);
                pending = std::string();
                phase = Phase::rest;
                return i; // the list's end belongs to the envelope
            case ',':
                if (depth == 0 && pending.size() + (i - from) >= batchBytes) {
                    pending.append(bytes.substr(from, i - from));
                    decode(pending);
                    pending.clear();
                    cut = true;
                    from = i + 1;
                }
                break;
            default:
                break;
            }
        }
        pending.append(bytes.substr(from));
        return bytes.size();
    }

    // Blank as an empty answer may be (what QByteArray::trimmed() drops).
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), [](char c) { return isBlank(c); }); }
    // Space between JSON's tokens: fewer characters than the blanks above (a
    // vertical tab or form feed inside the list breaks it, as it breaks the
    // whole answer).
    static bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isJsonSpace(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return isJsonSpace(c); });
    }

    // Decodes sales separated by commas; a broken batch breaks the answer.
    void decode(std::string_view text)
    {
        if (isJsonSpace(text))
            throw api::UnreadableAnswerException(); // "[,", ",," or ",]"
        batch.clear();
        batch.reserve(text.size() + 2 + simdjson::SIMDJSON_PADDING);
        batch.push_back('[');
        batch.append(text);
        batch.push_back(']');
        LentParser parser;
        std::optional<std::string> mended;
        const dom::element root = parseAnswer(parser, batch, mended);
        const dom::array list = root.get_array().value_unsafe();
        elements += list.size();
        if (readError)
            return;
        try {
            parts.push_back(readList(list, bounds, reader));
        } catch (...) {
            readError = std::current_exception();
        }
    }
};

SalesStreamDecoder::SalesStreamDecoder(const std::optional<settings::ReportWindow> &window, size_t batchBytes)
    : d(std::make_unique<Impl>(window, batchBytes))
{
}

SalesStreamDecoder::~SalesStreamDecoder() = default;

void SalesStreamDecoder::feed(QByteArrayView bytes)
{
    std::string_view rest(bytes.data(), size_t(bytes.size()));
    while (!rest.empty()) {
        switch (d->phase) {
        case Impl::Phase::envelope:
            rest.remove_prefix(d->scanEnvelope(rest));
            break;
        case Impl::Phase::list:
            rest.remove_prefix(d->scanList(rest));
            break;
        case Impl::Phase::rest:
            d->skeleton.append(rest);
            rest = {};
            break;
        }
    }
}

size_t SalesStreamDecoder::heldBytes() const
{
    return d->skeleton.capacity() + d->pending.capacity() + d->batch.capacity();
}

std::vector<std::vector<Sale>> SalesStreamDecoder::finish()
{
    Impl &s = *d;
    if (s.phase == Impl::Phase::list)
        throw api::UnreadableAnswerException(); // the list never ended
    std::vector<std::vector<Sale>> parts;
    if (Impl::isBlank(s.skeleton))
        return parts;
    // The envelope decides which list is the answer's. The one read as it
    // came stands in it as a marker of one element (none when it was empty).
    static const std::string marker
        = "tarnvale list " + std::to_string(QRandomGenerator::global()->generate64());
    if (s.elements > 0)
        s.skeleton.insert(s.listAt, '"' + marker + '"');
    s.skeleton.reserve(s.skeleton.size() + simdjson::SIMDJSON_PADDING);
    LentParser parser;
    std::optional<std::string> mended;
    const dom::element root = parseAnswer(parser, s.skeleton, mended);
    const auto list = listIn(root);
    if (!list)
        return parts;
    std::string_view first;
    if (s.elements > 0 && list->size() == 1 && (*list->begin()).get_string().get(first) == simdjson::SUCCESS
        && first == marker) {
        if (s.readError)
            std::rethrow_exception(s.readError);
        return std::move(s.parts);
    }
    parts.push_back(readList(*list, s.bounds, s.reader));
    return parts;
}

} // namespace tarnvale::sales
