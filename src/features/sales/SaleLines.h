#pragma once

#include "features/sales/RecordText.h"

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace tarnvale::sales {

// One line of a sale.
struct SaleItem {
    RecordText name; // never missing: "Item" when the line names nothing
    double quantity = 1; // never 0: a missing or zero quantity is 1
    double unitPrice = 0;
    double lineTotal = 0;
    bool operator==(const SaleItem &) const = default;
};

// The lines of a sale, in one word and one allocation. Five years of sales
// hold millions of lines, most of them the same few hundred (a product, a
// quantity, a price), so a line read from an answer is kept once in the
// lasting lines and only pointed at; a line past their budget, or one whose
// name is not a lasting text, is copied into the list's own allocation.
// Reads as a read-only std::vector<SaleItem> does. A copy shares the
// allocation (it is never changed once made), so copying a list of sales
// costs no allocation for their lines.
class SaleLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = SaleItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const SaleItem *;
        using reference = const SaleItem &;

        const_iterator() = default;
        const_iterator(const quintptr *at, const SaleItem *own) : m_at(at), m_own(own) { }
        reference operator*() const { return *lineOf(*m_at, m_own); }
        pointer operator->() const { return lineOf(*m_at, m_own); }
        reference operator[](difference_type n) const { return *lineOf(m_at[n], m_own); }
        const_iterator &operator++() { return ++m_at, *this; }
        const_iterator operator++(int) { return {m_at++, m_own}; }
        const_iterator &operator--() { return --m_at, *this; }
        const_iterator operator--(int) { return {m_at--, m_own}; }
        const_iterator &operator+=(difference_type n) { return m_at += n, *this; }
        const_iterator &operator-=(difference_type n) { return m_at -= n, *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_at - b.m_at; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.m_at <=> b.m_at; }

    private:
        const quintptr *m_at = nullptr;
        const SaleItem *m_own = nullptr;
    };
    using iterator = const_iterator;
    using value_type = SaleItem;
    using size_type = size_t;

    SaleLines() = default;
    // Lines all of the list's own (tests, hand-made sales).
    SaleLines(std::initializer_list<SaleItem> lines);
    explicit SaleLines(const std::vector<SaleItem> &lines);
    SaleLines(const SaleLines &other);
    SaleLines(SaleLines &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) { }
    SaleLines &operator=(const SaleLines &other);
    SaleLines &operator=(SaleLines &&other) noexcept;
    ~SaleLines() { release(); }

    size_t size() const { return m_block ? size_t(header() & kCountMask) : 0; }
    bool empty() const { return m_block == nullptr; }
    const_iterator begin() const { return {m_block ? m_block + 1 : nullptr, own()}; }
    const_iterator end() const { return {m_block ? m_block + 1 + size() : nullptr, own()}; }
    const SaleItem &operator[](size_t i) const { return *lineOf(m_block[1 + i], own()); }
    // Throws std::out_of_range past the last line.
    const SaleItem &at(size_t i) const;
    const SaleItem &front() const { return (*this)[0]; }
    // A list with `line` after these (a new allocation: for hand-made sales).
    void push_back(const SaleItem &line);

    // The bytes of the list's own allocation (lasting lines not counted).
    size_t ownBytes() const;
    // How many of the lines are only pointed at.
    size_t lastingCount() const { return size() - ownCount(); }

    friend bool operator==(const SaleLines &a, const SaleLines &b);

private:
    friend class LineKeeper;
    // `lines[i]` is only pointed at where `lasting[i]` gives it (a line of
    // the lasting lines, which never go), else moved in. `lasting` is empty
    // or as long as `lines`.
    SaleLines(std::vector<SaleItem> &&lines, const std::vector<const SaleItem *> &lasting);

    // The allocation: a word with the count of own lines (high half) and of
    // all lines (low half); a word a line, the line's address when it is a
    // lasting one, else its place among the own lines shifted left once
    // with the low bit set; then the own lines.
    static constexpr quintptr kOwn = 1;
    static constexpr quintptr kCountMask = 0xffffffffu;
    static const SaleItem *lineOf(quintptr word, const SaleItem *own)
    {
        return word & kOwn ? own + (word >> 1) : reinterpret_cast<const SaleItem *>(word);
    }
    // The first word holds the count of lines (its low half) and how many
    // lists share the allocation (its high half); the count never changes.
    static constexpr quintptr kOneHolder = quintptr(1) << 32;
    quintptr header() const { return std::atomic_ref<quintptr>(m_block[0]).load(std::memory_order_relaxed); }
    size_t ownCount() const;
    const SaleItem *own() const
    {
        return m_block ? std::launder(reinterpret_cast<const SaleItem *>(m_block + 1 + size())) : nullptr;
    }
    void release();

    quintptr *m_block = nullptr; // none when there are no lines
};
static_assert(alignof(SaleItem) == sizeof(quintptr) && sizeof(SaleLines) == sizeof(void *) && sizeof(quintptr) == 8);

// Lines kept for the life of the program, as the lasting texts are, up to a
// budget of memory. Thread-safe.
class LastingLines {
public:
    static LastingLines &shared();
    explicit LastingLines(size_t budget);
    ~LastingLines();
    LastingLines(const LastingLines &) = delete;
    LastingLines &operator=(const LastingLines &) = delete;

    // The lasting line equal to `line` (same name text, same numbers to the
    // bit), at an address that stays; nothing when the line's name is not a
    // lasting text or the budget is spent.
    const SaleItem *keep(const SaleItem &line);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A reader's own memory of the lasting lines it met, so that the shared set
// is asked (and locked) about once for each different line. Not
// thread-safe: one a reader.
class LineKeeper {
public:
    LineKeeper();
    ~LineKeeper();
    LineKeeper(const LineKeeper &) = delete;
    LineKeeper &operator=(const LineKeeper &) = delete;

    // The lines read, each kept in the lasting lines where it may be; the
    // others are moved in.
    SaleLines linesOf(std::vector<SaleItem> &&lines);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarnvale::sales
