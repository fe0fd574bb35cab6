/*
 * Turns the expense holder's list into rows and texts for the expenses screen. A change in the
 * holder runs update(), which hands differing rows to the list model and then emits changed(), so
 * that bound texts are read again. A change in the preferences emits changed() alone and leaves
 * the rows as they are. The role functions of ExpenseListModel work out each card's texts from one
 * Expense.
 */
#include "features/expenses/qml/ExpensesView.h"

#include "app/core/AppContext.h"
#include "features/data/Formats.h"


#include <cmath>

namespace tarnvale::expenses {

using data::moneyText;

namespace {

constexpr int kShownLines = 3;

} // namespace

QString expenseTitle(const Expense &expense)
{
    if (!expense.items.empty())
        return expense.items.front().name;
    const QString text = expense.itemsText.value_or(QString()).trimmed();
    return text.isEmpty() ? QStringLiteral("Expense") : text;
}

QString expenseLineDetail(const ExpenseItem &item)
{
    QStringList parts;
    if (item.quantity && std::isfinite(*item.quantity)) {
        // 2.5 shows as "Qty 3". Rounding -0.4 gives a negative zero, which would print with its
        // sign, so any zero is replaced by a plain 0.
        const double whole = std::round(*item.quantity); // half away from zero
        parts << QStringLiteral("Qty ") + QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
    }
    if (item.amount)
        parts << moneyText(*item.amount);
    return parts.join(QStringLiteral(" - "));
}

ExpenseListModel::ExpenseListModel(QObject *parent)
    : ListModel(
          {
              {"title", [](const Expense &row) -> QVariant { return expenseTitle(row); }},
              {"whenText",
               [](const Expense &row) -> QVariant {
                   return data::dateText(row.createdAt) + QStringLiteral(" - ") + data::timeText(row.createdAt);
               }},
              {"amountText", [](const Expense &row) -> QVariant { return moneyText(row.totalAmount); }},
              {"person",
               [](const Expense &row) -> QVariant {
                   // "Unknown" is what readExpense() fills in for a missing name, so the cashier
                   // stands in for it; the two literals must stay the same.
                   return row.expenseBy == QLatin1String("Unknown") ? row.cashierUsername : row.expenseBy;
               }},
              {"itemsChip",
               [](const Expense &row) -> QVariant {
                   return row.items.empty() ? QString() : data::countText(qint64(row.items.size()));
               }},
              {"lines",
               [](const Expense &row) -> QVariant {
                   QVariantList out;
                   // With five lines the card lists the first three, while the chip still counts
                   // all five.
                   for (size_t i = 0; i < row.items.size() && i < size_t(kShownLines); ++i)
                       out.append(QVariantMap{{QStringLiteral("name"), row.items[i].name},
                                              {QStringLiteral("detail"), expenseLineDetail(row.items[i])}});
                   return out;
               }},
              {"itemsText",
               [](const Expense &row) -> QVariant {
                   return row.items.empty() ? row.itemsText.value_or(QString()) : QString();
               }},
              {"hasBox",
               [](const Expense &row) -> QVariant { return !row.items.empty() || row.itemsText.has_value(); }},
          },
          parent)
{
}

ExpensesView::ExpensesView(data::ScopedData<std::vector<Expense>> &holder, settings::Preferences &preferences,
                           QObject *parent)
    : QObject(parent), m_holder(holder), m_preferences(preferences)
{
    connect(&m_holder, &data::ScopedDataBase::changed, this, &ExpensesView::update);
    // The caption depends on the auto-refresh setting, so it has to be announced here too.
    connect(&m_preferences, &settings::Preferences::changed, this, &ExpensesView::changed);
    // Takes over a value the holder may already have, which no later signal would report.
    update();
}

ExpensesView *ExpensesView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &app = app::AppContext::of(engine);
    // Made without a parent: the QML engine takes ownership of what a singleton's create function
    // returns. The holder and the preferences are kept by reference and must outlive the view.
    return new ExpensesView(app.expenses(), app.preferences());
}

void ExpensesView::update()
{
    // A reload leaves the rows it still has (and the owner's place) alone:
    // new pay-outs arrive above. Pay-outs carry no identifier of their own.
    const auto &value = m_holder.value();
    const std::vector<Expense> none;
    const std::vector<Expense> &list = value ? *value : none;
    // Compared by content, so a reload that brought the same expenses does not touch the model.
    // m_rows is null before the first call, so that one goes through even with an empty list.
    if (!m_rows || *m_rows != list) {
        m_rows = std::make_shared<const std::vector<Expense>>(list);
        m_model.updateRows(m_rows, std::nullopt, [](const Expense &expense) {
            // Time, cashier, spender and amount together form the row's key; 17 significant digits
            // are enough to keep different doubles apart.
            return QString::number(expense.createdAt.toMSecsSinceEpoch()) + QLatin1Char('/') + expense.cashierUsername
                + QLatin1Char('/') + expense.expenseBy + QLatin1Char('/') + QString::number(expense.totalAmount, 'g', 17);
        });
    }
    Q_EMIT changed();
}

QString ExpensesView::totalText() const
{
    const auto &value = m_holder.value();
    // Summed from the holder's value at each read; with nothing loaded, the text is that of 0.
    return moneyText(value ? expensesTotal(*value) : 0.0);
}

QString ExpensesView::entriesText() const
{
    const int count = m_model.count();
    return QString::number(count) + (count == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
}

QString ExpensesView::caption() const
{
    // The 10s is fixed text, not read from the preferences.
    return m_preferences.autoRefreshEnabled() ? QStringLiteral("Auto-refresh 10s")
                                              : QStringLiteral("Pull to refresh");
}

} // namespace tarnvale::expenses
