/*
 * Keeps eight amounts as cents, and moves all of them to one array of doubles as soon as a single
 * one does not fit. A marker in the first cell tells the two forms apart. An object in the second
 * form owns its array, so copying duplicates the array and moving leaves the source with zeros.
 */
#include "features/sales/SaleAmounts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace tarnvale::sales {

namespace {

// `value` as cents that read back as exactly `value`, or nothing.
std::optional<qint32> centsOf(double value)
{
    const double cents = std::nearbyint(value * 100);
    if (!(std::abs(cents) <= double(std::numeric_limits<qint32>::max())))
        return std::nullopt; // also NaN
    const auto c = qint32(cents);
    // Divides just as get() does, so the test covers what will be read: 12.34 gives 1234 and reads
    // back the same, while 0.125 gives 12 and then 0.12, which differs.
    const double back = c / 100.0;
    if (back != value || std::signbit(back) != std::signbit(value))
        return std::nullopt; // not whole cents, or −0
    return c;
}

} // namespace

double *SaleAmounts::apart() const
{
    double *values = nullptr;
    std::memcpy(&values, &m_cents[2], sizeof values);
    return values;
}

void SaleAmounts::setApart(double *values)
{
    m_cents.fill(0);
    m_cents[0] = kApart;
    std::memcpy(&m_cents[2], &values, sizeof values);
}

void SaleAmounts::release()
{
    if (isApart())
        delete[] apart();
    m_cents.fill(0);
}

SaleAmounts::SaleAmounts(const SaleAmounts &other) : m_cents(other.m_cents)
{
    if (other.isApart()) {
        auto *values = new double[kFields];
        std::copy_n(other.apart(), kFields, values);
        setApart(values);
    }
}

SaleAmounts::SaleAmounts(SaleAmounts &&other) noexcept : m_cents(other.m_cents)
{
    other.m_cents.fill(0);
}

SaleAmounts &SaleAmounts::operator=(const SaleAmounts &other)
{
    // The copy is made before anything is released, so a failed allocation leaves this object as
    // it was.
    if (this != &other)
        *this = SaleAmounts(other);
    return *this;
}

SaleAmounts &SaleAmounts::operator=(SaleAmounts &&other) noexcept
{
    if (this != &other) {
        release();
        m_cents = other.m_cents;
        other.m_cents.fill(0);
    }
    return *this;
}

SaleAmounts::~SaleAmounts()
{
    release();
}

void SaleAmounts::set(Field field, double value)
{
    if (isApart()) {
        apart()[field] = value;
        return;
    }
    if (const std::optional<qint32> cents = centsOf(value)) { // never kApart, which is past the range
        m_cents[field] = *cents;
        return;
    }
    auto *values = new double[kFields];
    // The amounts must be read before setApart(), which overwrites the cents.
    for (int f = 0; f < kFields; ++f)
        values[f] = get(Field(f));
    values[field] = value;
    setApart(values);
}

bool operator==(const SaleAmounts &a, const SaleAmounts &b)
{
    if (!a.isApart() && !b.isApart())
        return a.m_cents == b.m_cents;
    // Equal amounts may be held in different forms, since an object that has gone over to doubles
    // stays there when whole cents are set again.
    for (int f = 0; f < SaleAmounts::kFields; ++f)
        if (a.get(SaleAmounts::Field(f)) != b.get(SaleAmounts::Field(f)))
            return false;
    return true;
}

} // namespace tarnvale::sales
