#pragma once

#include "api/Failure.h"
#include "features/data/ListModel.h"
#include "features/data/LoadState.h"
#include "features/data/ScopedData.h"
#include "features/expenses/Records.h"
#include "features/settings/Preferences.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>


#include <vector>

namespace tarnvale::expenses {

// The texts of one expense card, worked out once per row.
struct ExpenseCardTexts {
    QString title;
    QString whenText; // "May 01, 2024 - 09:05 AM"
    QString amountText;
    QString person;
    QString itemsChip; // "3 items"; empty without lines
    QVariantList lines; // at most three: [{name, detail}]
    QString itemsText; // shown in the box when there are no lines
    bool hasBox = false;

    static ExpenseCardTexts of(const Expense &expense);
};

// The title of an expense: its first line's name; without lines its
// trimmed description, or "Expense".
QString expenseTitle(const Expense &expense);
// "Qty 3 - 30.00", "Qty 2", "30.00", or empty when the line has neither.
QString expenseLineDetail(const ExpenseItem &item);

// The expenses of the loaded list, one row per card.
class ExpenseListModel : public data::ListModel<Expense> {
    Q_OBJECT
public:
    explicit ExpenseListModel(QObject *parent = nullptr);
};

// The expense list holder as the expenses screen sees it.
class ExpensesView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Expenses)
    QML_SINGLETON
    Q_PROPERTY(tarnvale::data::LoadState *load READ load CONSTANT)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString entriesText READ entriesText NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *model READ model CONSTANT)
public:
    ExpensesView(data::ScopedData<std::vector<Expense>> &holder, settings::Preferences &preferences,
                 QObject *parent = nullptr);
    static ExpensesView *create(QQmlEngine *engine, QJSEngine *);

    data::LoadState *load() { return &m_load; }
    QString totalText() const;
    QString entriesText() const;
    QString caption() const;
    QAbstractItemModel *model() { return &m_model; }

Q_SIGNALS:
    void changed();

private:
    void update();

    data::ScopedData<std::vector<Expense>> &m_holder;
    settings::Preferences &m_preferences;
    // The pay-outs of one branch: a 403 or 404 is worded for it.
    data::LoadState m_load{m_holder, api::Failure::Wording::branchMessage};
    ExpenseListModel m_model;
    std::shared_ptr<const std::vector<Expense>> m_rows;
};

} // namespace tarnvale::expenses
