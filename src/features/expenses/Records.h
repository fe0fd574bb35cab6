#pragma once

#include "api/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tarnvale::expenses {

// One line of an expense: what was bought, and for how much.
struct ExpenseItem {
    QString name; // never empty in a list the items reader gives
    std::optional<double> amount;
    std::optional<double> quantity;
    bool operator==(const ExpenseItem &) const = default;
};

// Money paid out of a till's drawer.
struct Expense {
    QString expenseBy; // "Unknown" when not reported
    QString cashierUsername; // "Unknown" when not reported
    QDateTime createdAt; // local time
    double totalAmount = 0;
    std::vector<ExpenseItem> items;
    std::optional<QString> itemsText; // the description when it does not read as lines
    bool operator==(const Expense &) const = default;
};

struct ExpenseItems {
    std::vector<ExpenseItem> items;
    std::optional<QString> text;
};

// A line from an object (name from its first naming key, else the object
// as compact JSON; amount and quantity from numbers or numeric text), or
// from any other value as its text form.
ExpenseItem readExpenseItem(const api::JsonValue &element);

// The value under "items": lines from an array or one object, either given
// directly or as text holding JSON; anything else is kept as text. Lines
// without a name are dropped.
ExpenseItems readExpenseItems(const api::JsonValue &value);

// An expense; one without a readable date is dated `now`. Never fails.
// An amount that is not a finite number reads as 0.
Expense readExpense(const api::JsonValue &object, const QDateTime &now);

// The sum of the amounts, from 0.
double expensesTotal(const std::vector<Expense> &expenses);

} // namespace tarnvale::expenses
