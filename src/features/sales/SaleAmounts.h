#pragma once

#include <QtGlobal>

#include <array>
#include <limits>

namespace tarnvale::sales {

// The eight amounts of a sale in 32 bytes, where eight doubles take 64.
// Tills send whole cents, so while every amount is a whole number of cents
// within ±21 million, each is kept as 32-bit cents; any other amounts are
// kept as doubles apart, in one allocation. Either way, an amount reads
// back as exactly the double that was set.
class SaleAmounts {
public:
    enum Field { Total, Subtotal, Discount, Gst, Service, Delivery, Other, Refund, kFields };

    SaleAmounts() = default; // every amount 0
    SaleAmounts(const SaleAmounts &other);
    SaleAmounts(SaleAmounts &&other) noexcept;
    SaleAmounts &operator=(const SaleAmounts &other);
    SaleAmounts &operator=(SaleAmounts &&other) noexcept;
    ~SaleAmounts();

    double get(Field field) const { return isApart() ? apart()[field] : m_cents[field] / 100.0; }
    void set(Field field, double value);
    // Whether the amounts are kept as doubles apart.
    bool isApart() const { return m_cents[0] == kApart; }

    friend bool operator==(const SaleAmounts &a, const SaleAmounts &b);

private:
    static constexpr qint32 kApart = std::numeric_limits<qint32>::min();
    double *apart() const;
    void setApart(double *values);
    void release();

    // Cents, or kApart first and the doubles' address in the third and
    // fourth.
    alignas(8) std::array<qint32, kFields> m_cents {};
};
static_assert(sizeof(SaleAmounts) == 32);

} // namespace tarnvale::sales
