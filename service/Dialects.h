#pragma once

#include "JsonOut.h"
#include "Store.h"

#include <map>
#include <string>

namespace tarnvale::service {

// What the service knows of one shift when it answers: the till's own
// figures and those counted from the shift's sales and expenses.
struct ShiftFigures {
    Shift shift;
    SalesTotals sales;
    std::vector<MethodTotal> methods;
    qint64 expenseCount = 0;
    qint64 expensesTotal = 0;
    qint64 expectedCash = 0;
    std::optional<qint64> closingCash; // counted at closing

    qint64 netSales() const
    {
        return sales.subtotal + sales.gst + sales.service + sales.delivery + sales.other - sales.discount
            - sales.refunds;
    }
};

enum class ListKind { Sales, Shifts, Expenses };

using ProductNames = std::map<std::string, std::string, std::less<>>;

// How a branch's generation of till spells its records and wraps its lists:
// the current one in snake_case with ISO times, the legacy one in camelCase
// with text amounts, embedded branches and times in seconds, the mixed one
// with a bit of each and times in milliseconds.
class Spelling {
public:
    explicit Spelling(const Branch &branch)
        : m_branch(branch),
          m_dialect(branch.dialect == Dialect::Compact ? Dialect::Current : branch.dialect),
          m_compact(branch.dialect == Dialect::Compact)
    {
    }

    void beginList(JsonOut &out, ListKind kind) const;
    void endList(JsonOut &out, ListKind kind) const;

    void sale(JsonOut &out, const SaleRow &row, const ProductNames &names) const;
    void shift(JsonOut &out, const ShiftFigures &figures) const;
    void summary(JsonOut &out, const ShiftFigures &figures) const;
    void expense(JsonOut &out, const Expense &expense) const;

    // The shift identifier as this generation writes it, and back.
    QString shiftId(qint64 id) const;
    static std::optional<qint64> shiftRowId(const QString &publicId);

private:
    void legacySale(JsonOut &out, const SaleRow &row, const ProductNames &names) const;
    void mixedSale(JsonOut &out, const SaleRow &row, const ProductNames &names) const;

    // The legacy till sends its sales and shifts as bare arrays.
    bool bare(ListKind kind) const { return m_dialect == Dialect::Legacy && kind != ListKind::Expenses; }

    const Branch &m_branch;
    Dialect m_dialect; // Compact is written as Current, with the differences below
    bool m_compact;
};

// Times as the different generations write them.
std::string isoMillisZ(qint64 ms); // 2024-05-01T01:00:00.000Z
std::string isoOffset(qint64 ms); // 2024-05-01T01:00:00+00:00
std::string isoBasic(qint64 ms); // 20240501T010000Z

} // namespace tarnvale::service
