#include "features/sales/SaleLines.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tarnvale::sales {

namespace {

// What tells one line from another in the lasting lines: its name's lasting
// text (one address a text) and its numbers to the bit, so that 0 and -0
// stay apart, as the line read says.
struct LineKey {
    const QString *name = nullptr;
    quint64 quantity = 0;
    quint64 unitPrice = 0;
    quint64 lineTotal = 0;
    bool operator==(const LineKey &) const = default;
};

std::optional<LineKey> keyOf(const SaleItem &line)
{
    if (!line.name || !line.name.isLasting())
        return std::nullopt;
    return LineKey{&*line.name, std::bit_cast<quint64>(line.quantity), std::bit_cast<quint64>(line.unitPrice),
                   std::bit_cast<quint64>(line.lineTotal)};
}

// Every bit of the key stirs every bit of the hash (the numbers of a line
// differ mostly in their high bits, the names' addresses in their middle
// ones).
quint64 stirred(quint64 x)
{
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

struct LineKeyHash {
    size_t operator()(const LineKey &k) const
    {
        quint64 h = stirred(quint64(reinterpret_cast<quintptr>(k.name)));
        for (const quint64 v : {k.quantity, k.unitPrice, k.lineTotal})
            h = stirred(h ^ v);
        return size_t(h);
    }
};

} // namespace

// ---- SaleLines

SaleLines::SaleLines(std::initializer_list<SaleItem> lines) : SaleLines(std::vector<SaleItem>(lines), {}) { }

SaleLines::SaleLines(const std::vector<SaleItem> &lines) : SaleLines(std::vector<SaleItem>(lines), {}) { }

SaleLines::SaleLines(std::vector<SaleItem> &&lines, const std::vector<const SaleItem *> &lasting)
{
    if (lines.empty())
        return;
    if (lines.size() > kCountMask)
        throw std::length_error("too many lines in one sale");
    const auto isLasting = [&](size_t i) { return i < lasting.size() && lasting[i]; };
    size_t owned = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        owned += !isLasting(i);
    m_block = static_cast<quintptr *>(
        std::malloc((1 + lines.size()) * sizeof(quintptr) + owned * sizeof(SaleItem)));
    if (!m_block)
        throw std::bad_alloc();
    // Moving a line cannot fail: past the allocation, nothing throws.
    static_assert(std::is_nothrow_move_constructible_v<SaleItem>);
    auto *own = reinterpret_cast<SaleItem *>(m_block + 1 + lines.size());
    size_t made = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isLasting(i)) {
            m_block[1 + i] = reinterpret_cast<quintptr>(lasting[i]);
            continue;
        }
        new (own + made) SaleItem(std::move(lines[i]));
        m_block[1 + i] = (quintptr(made) << 1) | kOwn;
        ++made;
    }
    m_block[0] = kOneHolder | lines.size();
}

SaleLines::SaleLines(const SaleLines &other) : m_block(other.m_block)
{
    // One holder more. Four billion holders of one list would take 32 GB
    // of sales pointing at it before the count could overflow.
    if (m_block)
        std::atomic_ref<quintptr>(m_block[0]).fetch_add(kOneHolder, std::memory_order_relaxed);
}

SaleLines &SaleLines::operator=(const SaleLines &other)
{
    if (this != &other)
        *this = SaleLines(other);
    return *this;
}

SaleLines &SaleLines::operator=(SaleLines &&other) noexcept
{
    if (this != &other) {
        release();
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

void SaleLines::push_back(const SaleItem &line)
{
    std::vector<SaleItem> lines(begin(), end());
    std::vector<const SaleItem *> lasting(lines.size() + 1);
    for (size_t i = 0; i < size(); ++i)
        if (!(m_block[1 + i] & kOwn))
            lasting[i] = &(*this)[i];
    lines.push_back(line);
    *this = SaleLines(std::move(lines), lasting);
}

const SaleItem &SaleLines::at(size_t i) const
{
    if (i >= size())
        throw std::out_of_range("no such line in the sale");
    return (*this)[i];
}

size_t SaleLines::ownBytes() const
{
    return m_block ? (1 + size()) * sizeof(quintptr) + ownCount() * sizeof(SaleItem) : 0;
}

size_t SaleLines::ownCount() const
{
    size_t own = 0;
    for (size_t i = 0, n = size(); i < n; ++i)
        own += m_block[1 + i] & kOwn;
    return own;
}

void SaleLines::release()
{
    if (!m_block)
        return;
    // The last holder ends the lines; the others only leave.
    const quintptr before = std::atomic_ref<quintptr>(m_block[0]).fetch_sub(kOneHolder, std::memory_order_acq_rel);
    if ((before >> 32) == 1) {
        auto *own = const_cast<SaleItem *>(this->own());
        for (size_t i = 0, n = ownCount(); i < n; ++i)
            own[i].~SaleItem();
        std::free(m_block);
    }
    m_block = nullptr;
}

bool operator==(const SaleLines &a, const SaleLines &b)
{
    if (a.m_block == b.m_block)
        return true;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// ---- LastingLines

struct LastingLines::Impl {
    // An open table of the kept lines' addresses, read without a lock: a
    // slot, once set, keeps its line, and only a thread holding `adding`
    // sets one. A lookup that meets an empty slot has not found its line.
    // The table (2 MB) is made at once and is not counted in the budget,
    // which is the lines'.
    static constexpr size_t kSlots = size_t(1) << 18;
    std::unique_ptr<std::atomic<const SaleItem *>[]> table{new std::atomic<const SaleItem *>[kSlots]{}};
    std::mutex adding;
    std::deque<SaleItem> lines; // entries stay where they are made
    size_t room = 0; // lines that may still be kept
    std::atomic<bool> full = false;

    struct Found {
        const SaleItem *line;
        size_t slot; // where the line would go, when not found
    };
    Found find(const LineKey &key, size_t hash) const
    {
        for (size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            const SaleItem *line = table[i].load(std::memory_order_acquire);
            if (!line || keyOf(*line) == key)
                return {line, i};
        }
    }
};

LastingLines &LastingLines::shared()
{
    // Some hundred thousand different lines: far more than a shop's
    // products, prices and quantities make, even over years. It is never
    // destroyed, since its lines may be held anywhere until the very end.
    static auto *const lines = new LastingLines(4 * 1024 * 1024);
    return *lines;
}

LastingLines::LastingLines(size_t budget) : d(std::make_unique<Impl>())
{
    // Half the table at most, so that a lookup stops soon.
    d->room = std::min(budget / sizeof(SaleItem), Impl::kSlots / 2);
}

LastingLines::~LastingLines() = default;

const SaleItem *LastingLines::keep(const SaleItem &line)
{
    const std::optional<LineKey> key = keyOf(line);
    if (!key)
        return nullptr;
    const size_t hash = LineKeyHash{}(*key);
    if (const Impl::Found found = d->find(*key, hash); found.line || d->full.load(std::memory_order_relaxed))
        return found.line;
    const std::lock_guard lock(d->adding);
    const Impl::Found found = d->find(*key, hash); // another thread may have just kept it
    if (found.line)
        return found.line;
    if (d->room == 0) {
        d->full.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    const SaleItem *kept = &d->lines.emplace_back(line);
    --d->room;
    d->table[found.slot].store(kept, std::memory_order_release);
    return kept;
}

// ---- LineKeeper

struct LineKeeper::Impl {
    // Lines met, a slot each by their hash; a line met in the slot of
    // another takes it. An empty slot has no name; `kept` is nothing for a
    // line that is not kept. Small (80 KB), since a load of many branches
    // has a reader a branch at once, and a line it misses is still found
    // in the shared table without a lock.
    struct Slot {
        LineKey key;
        const SaleItem *kept = nullptr;
    };
    static constexpr size_t kSlots = 2048;
    std::vector<Slot> table;
    std::vector<const SaleItem *> lasting; // of the lines at hand
};

LineKeeper::LineKeeper() : d(std::make_unique<Impl>()) { }
LineKeeper::~LineKeeper() = default;

SaleLines LineKeeper::linesOf(std::vector<SaleItem> &&lines)
{
    if (d->table.empty())
        d->table.resize(Impl::kSlots); // on the first lines: a reader may read none
    d->lasting.assign(lines.size(), nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<LineKey> key = keyOf(lines[i]);
        if (!key)
            continue;
        Impl::Slot &slot = d->table[LineKeyHash{}(*key) & (Impl::kSlots - 1)];
        if (!(slot.key == *key))
            slot = Impl::Slot{*key, LastingLines::shared().keep(lines[i])};
        d->lasting[i] = slot.kept;
    }
    return SaleLines(std::move(lines), d->lasting);
}

} // namespace tarnvale::sales
