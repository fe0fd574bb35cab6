/*
 * Turns one shift and its summary into titled sections of finished text and hands them to QML. The
 * constructor starts a load through m_load, loadSummary() stores the repository's answer and
 * signals, and sections() builds its rows from the stored summary at each read. Every load raises
 * m_generation, so that only the newest one may write its outcome. A failed load leaves a summary
 * fetched earlier in place.
 */
#include "features/sessions/qml/SessionSummaryView.h"

#include "features/data/Formats.h"
#include "features/sessions/qml/SessionsView.h"

#include <QPointer>

namespace tarnvale::sessions {

using data::moneyText;

namespace {

// Only the cash variance is ever shown as negative (a shortfall); other
// rows keep their colours whatever their sign.
SummaryLine money(const QString &label, double amount, bool emphasised = false)
{
    return {label, moneyText(amount), emphasised, false};
}

SummaryLine count(const QString &label, qint64 value)
{
    return {label, QString::number(value), false, false};
}

// The count joins the value, not the label: with an n of 3 the amount's text is followed by "
// (3)". Payment methods do the reverse.
SummaryLine withCount(const QString &label, double amount, qint64 n)
{
    SummaryLine line = money(label, amount);
    line.value += QStringLiteral(" (") + QString::number(n) + u')';
    return line;
}

} // namespace

std::vector<SummarySection> summarySections(const ShiftSession &session, const ShiftSummary &s)
{
    std::vector<SummarySection> out;
    // Sections are filled by position: title, rows, then the text for no rows, which stays empty
    // where the rows are fixed.
    out.push_back(
        {QStringLiteral("Sales"),
         {money(QStringLiteral("Gross sales"), s.grossSales),
          money(QStringLiteral("Sales total"), s.salesTotal),
          money(QStringLiteral("Net sales"), s.netSales, true), money(QStringLiteral("Refunds"), s.refunds),
          money(QStringLiteral("Discounts"), s.discounts), money(QStringLiteral("GST amount"), s.gstAmount),
          money(QStringLiteral("Service charges"), s.serviceCharges),
          money(QStringLiteral("Delivery charges"), s.deliveryCharges),
          money(QStringLiteral("Other charges"), s.otherCharges)},
         {}});
    out.push_back(
        {QStringLiteral("Counts"),
         {count(QStringLiteral("Transactions"), s.transactions), count(QStringLiteral("Sales"), s.salesCount),
          count(QStringLiteral("Refunds"), s.refundCount)},
         {}});
    SummarySection payments{
        QStringLiteral("Payment Methods"), {}, QStringLiteral("No payment method totals")};
    // The only section whose number of rows depends on the data, hence its text for none. The rows
    // keep the summary's order, and the count goes into the label.
    for (const PaymentMethodTotal &p : s.paymentTotals)
        payments.rows.push_back(
            money(p.paymentMethod + QStringLiteral(" (") + QString::number(p.count) + u')', p.total));
    out.push_back(std::move(payments));
    out.push_back({QStringLiteral("Customer Adjustments"),
                   {money(QStringLiteral("Credit"), s.customersCredit),
                    money(QStringLiteral("Debit"), s.customersDebit),
                    money(QStringLiteral("Payment"), s.customersPayment),
                    money(QStringLiteral("Opening balance"), s.customersOpeningBalance),
                    money(QStringLiteral("Total"), s.customersTotal, true)},
                   {}});
    out.push_back({QStringLiteral("Supplier Adjustments"),
                   {money(QStringLiteral("Purchase"), s.suppliersPurchase),
                    money(QStringLiteral("Payment"), s.suppliersPayment),
                    money(QStringLiteral("Return"), s.suppliersReturns),
                    money(QStringLiteral("Opening balance"), s.suppliersOpeningBalance),
                    money(QStringLiteral("Total"), s.suppliersTotal, true)},
                   {}});
    out.push_back({QStringLiteral("Wages & Expenses"),
                   {withCount(QStringLiteral("Wages paid"), s.wagesTotalPaid, s.wagesPaymentCount),
                    withCount(QStringLiteral("Expenses total"), s.expensesTotal, s.expenseCount)},
                   {}});
    // Without a variance the row is still listed, as "--" and not negative, so the section always
    // has four rows.
    const std::optional<double> variance = cashVariance(session, s);
    SummaryLine varianceLine{QStringLiteral("Cash variance"), QStringLiteral("--"), true, false};
    if (variance) {
        varianceLine.value = moneyText(*variance);
        varianceLine.negative = varianceLine.value.startsWith(u'-'); // below 0, and not shown as 0.00
    }
    out.push_back({QStringLiteral("Cash Drawer"),
                   {money(QStringLiteral("Opening cash"), s.openingCash),
                    money(QStringLiteral("Expected cash"), s.expectedCash),
                    money(QStringLiteral("Closing cash"), s.closingCash), varianceLine},
                   {}});
    return out;
}

SessionSummaryView::SessionSummaryView(SessionsRepository &repository, ShiftSession session, QObject *parent)
    : QObject(parent), m_repository(repository), m_session(std::move(session))
{
    // m_load is declared last and its callback uses the other members; all of them are built by
    // the time this body runs.
    m_load.reload();
}

QString SessionSummaryView::branchLine() const
{
    // m_session is the view's own copy and is never replaced, which is why the property can be
    // CONSTANT: a branch renamed later does not change an open sheet.
    return shiftTitle(m_session);
}

QVariantList SessionSummaryView::sections() const
{
    QVariantList out;
    // Until a first load succeeds the list is empty, whether that load is running or has failed.
    if (!m_summary)
        return out;
    // QML finds the values by these key strings, so they must match the shape given at the
    // property.
    for (const SummarySection &section : summarySections(m_session, *m_summary)) {
        QVariantList rows;
        for (const SummaryLine &line : section.rows)
            rows.append(QVariantMap{{QStringLiteral("label"), line.label},
                                    {QStringLiteral("value"), line.value},
                                    {QStringLiteral("emphasised"), line.emphasised},
                                    {QStringLiteral("negative"), line.negative}});
        out.append(QVariantMap{{QStringLiteral("title"), section.title},
                               {QStringLiteral("emptyText"), section.emptyText},
                               {QStringLiteral("rows"), rows}});
    }
    return out;
}

QCoro::Task<void> SessionSummaryView::loadSummary()
{
    // A retry keeps the failure on view until its own outcome arrives.
    const quint64 generation = ++m_generation;
    // The sheet may close during the wait and destroy this view; the pointer then turns null, and
    // no member may be touched.
    QPointer<SessionSummaryView> self(this);
    m_load.started();
    std::optional<ShiftSummary> loaded;
    std::optional<api::Failure> failure;
    try {
        loaded = co_await m_repository.loadShiftSummary(m_session.branchId.value_or(QString()), m_session.id);
    } catch (...) {
        // The failure is read from the exception being handled, so it has to be taken inside the
        // catch block.
        failure = api::Failure::ofCurrent();
    }
    // If load 1 is still waiting when a reload starts load 2, m_generation is 2 and load 1 leaves
    // here without touching the summary or the load state. `self` is tested first because reading
    // m_generation needs a living view.
    if (!self || generation != m_generation)
        co_return;
    if (!failure)
        m_summary = std::move(loaded);
    // The new sections are announced before the load is marked finished, so whoever reacts to the
    // finished load finds them in place.
    Q_EMIT changed();
    m_load.finished(std::move(failure));
}

} // namespace tarnvale::sessions
