#include "features/sales/qml/SalesView.h"

#include "app/core/AppContext.h"
#include "features/data/QmlAction.h"
#include "features/data/Formats.h"
#include "features/sales/SaleTexts.h"
#include "features/sales/SalesCsv.h"

#include <QDate>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace tarnvale::sales {

namespace {

// Absent and empty text are treated alike, so a field sent as "" still shows the fallback.
QString orUnknown(const std::optional<QString> &text, const QString &fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}

QVariantMap pair(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QString whenText(const Sale &sale)
{
    const QDateTime at = sale.createdAt();
    return data::dateText(at) + QLatin1Char(' ') + data::timeText(at);
}

} // namespace

SalesModel::SalesModel(QObject *parent)
    : data::ListModel<Sale>(
          {
              {"invoice", [](const Sale &sale) -> QVariant { return QString(QStringLiteral("Invoice #") + sale.id.toString()); }},
              {"serialLabel", [](const Sale &sale) -> QVariant { return serialLabel(sale); }},
              {"paymentLabel", [](const Sale &sale) -> QVariant { return paymentLabel(sale); }},
              {"paymentTone",
               [](const Sale &sale) -> QVariant { return paymentToneName(paymentTone(paymentLabel(sale))); }},
              {"orderTypeLabel", [](const Sale &sale) -> QVariant { return orderTypeLabel(sale); }},
              {"refund", [](const Sale &sale) -> QVariant { return isRefund(sale); }},
              {"dateTime", [](const Sale &sale) -> QVariant { return whenText(sale); }},
              {"detailLine",
               [](const Sale &sale) -> QVariant {
                   return QString(linesText(sale) + QStringLiteral(" - ")
                                  + orUnknown(sale.paymentMethod(), QStringLiteral("unknown")) + QStringLiteral(" - ")
                                  + statusText(sale, QStringLiteral("unknown")));
               }},
              {"totalText", [](const Sale &sale) -> QVariant { return data::moneyText(signedTotal(sale)); }},
              {"countText", [](const Sale &sale) -> QVariant { return data::countText(sale.itemsCount); }},
              {"details",
               [](const Sale &sale) -> QVariant {
                   return QVariantList{
                       pair(QStringLiteral("Invoice number"), QStringLiteral("#") + sale.id.toString()),
                       pair(QStringLiteral("Serial number"), serialLabel(sale)),
                       pair(QStringLiteral("Status"), statusText(sale, QStringLiteral("Unknown"))),
                       pair(QStringLiteral("Branch ID"), sale.branchId()),
                       pair(QStringLiteral("Date"), whenText(sale)),
                       pair(QStringLiteral("Cashier"), orUnknown(sale.cashierName(), QStringLiteral("Unknown"))),
                       pair(QStringLiteral("Payment method"), orUnknown(sale.paymentMethod(), QStringLiteral("Unknown"))),
                       pair(QStringLiteral("Payment status"), orUnknown(sale.paymentStatus(), QStringLiteral("Unknown"))),
                   };
               }},
              {"breakdown",
               [](const Sale &sale) -> QVariant {
                   QVariantList rows;
                   for (const BreakdownRow &row : breakdownRows(sale))
                       rows.append(pair(row.label, data::moneyText(row.amount)));
                   return rows;
               }},
              {"totalLabel",
               [](const Sale &sale) -> QVariant {
                   return isRefund(sale) ? QStringLiteral("Refund amount") : QStringLiteral("Total");
               }},
              {"items",
               [](const Sale &sale) -> QVariant {
                   QVariantList rows;
                   for (const SaleItem &item : sale.items)
                       rows.append(pair(*item.name + QStringLiteral(" x") + data::quantityText(item.quantity),
                                        data::moneyText(item.lineTotal)));
                   return rows;
               }},
          },
          parent)
{
}

// A sale is known by its branch and identifier (its time without one),
// hashed rather than spelled out: no text is made for each of a hundred
// thousand rows. Keys meeting by chance (one in 2^64) cost only the place:
// two in one list set it anew, and an old row taken for a new one is read
// from the new list all the same.
quint64 SalesModel::placeKey(const Sale &sale)
{
    const quint64 branch = quint64(qHash(sale.branchId(), 0x51)) * 0x9E3779B97F4A7C15ULL;
    return branch ^ (sale.id.isEmpty() ? quint64(sale.createdAtMs) : quint64(qHash(sale.id, 0x17)));
}

SalesView::SalesView(Holder &holder, settings::Preferences &preferences, QObject *parent)
    : QObject(parent), m_holder(holder), m_preferences(preferences)
{
    connect(&m_holder, &data::ScopedDataBase::changed, this, &SalesView::onHolderChanged);
    // autoRefresh is read from the preferences but notifies through this object's signal, so their
    // change is passed on.
    connect(&m_preferences, &settings::Preferences::changed, this, &SalesView::changed);
    // The holder may already have a list, for which no further signal would come.
    onHolderChanged();
}

SalesView *SalesView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &app = app::AppContext::of(engine);
    auto *view = new SalesView(app.salesList(), app.preferences(), engine);
    // A click on a refund's notification shows that sale.
    QObject::connect(&app, &app::AppContext::saleWanted, view, &SalesView::setSearchText);
    return view;
}

QString SalesView::totalText() const
{
    return data::moneyText(m_view.filteredTotal());
}

QString SalesView::ordersText() const
{
    return QString::number(m_view.filteredCount()) + QStringLiteral(" of ")
        + QString::number(m_view.loadedCount()) + QStringLiteral(" orders");
}

void SalesView::onHolderChanged()
{
    const auto &value = m_holder.value();
    if (!value || !*value) {
        // Dropping the pending list also cancels a running publish() in effect: its check after
        // the wait no longer finds its own list.
        m_published = false;
        m_pending.reset();
    } else if ((*value != m_view.salesList() || !m_published) && *value != m_pending) {
        // Lists are compared by pointer, so a signal that brings the list already shown or being
        // indexed starts no work. Once the holder has been empty, m_published is false and even
        // the same list is published again.
        m_pending = *value;
        // The coroutine runs up to its first wait within this call and copies m_pending there, so
        // the assignment must come first. The task is not awaited; the coroutine carries on
        // without it.
        publish();
    }
    m_load.setPresented(m_published, m_pending != nullptr);
    Q_EMIT changed();
}

namespace {

// What the grid shows of a filtered list: nothing but the positions that
// pass, or (with every sale passing) the whole list, with no position kept
// for each of its sales.
std::optional<std::vector<int>> shownOf(const SalesFilter &view)
{
    const std::vector<quint32> &filtered = view.filtered();
    if (filtered.size() == view.sales().size())
        return std::nullopt;
    return std::vector<int>(filtered.begin(), filtered.end());
}

// A new list made ready off the UI thread: filtered with the choices of the
// moment it was asked for, and the grid's change from what it showed then.
struct Prepared {
    SalesFilter view;
    SalesModel::Plan plan;
};

} // namespace

QCoro::Task<void> SalesView::publish()
{
    // Indexing and filtering 100,000 sales and working out what the grid
    // keeps take a noticeable moment: they run on a worker thread, and only
    // the swap happens here.
    const std::shared_ptr<const std::vector<Sale>> list = m_pending;
    QPointer<SalesView> self(this);
    const SalesFilter choices = m_view.withSales(nullptr, nullptr);
    const SalesModel::Shown from = m_model.shownNow();
    // The future is made outside the co_await expression: GCC 12 destroys
    // the temporaries of such an expression (here a lambda holding the list)
    // twice, which loses a reference to the list.
    QFuture<std::shared_ptr<Prepared>> building = QtConcurrent::run([list, choices, from] {
        SalesFilter view = choices.withSales(list, SalesIndex::build(*list));
        SalesModel::Plan plan = SalesModel::plan(from, list, shownOf(view), SalesModel::placeKey);
        return std::make_shared<Prepared>(Prepared{std::move(view), std::move(plan)});
    });
    std::shared_ptr<Prepared> prepared = co_await building;
    if (!self || m_pending != list)
        co_return; // gone, or a newer list overtook this one
    m_pending.reset();
    m_published = true;
    m_load.setPresented(true, false);
    // A search or filter changed meanwhile: the list is filtered again here.
    const bool asPlanned = m_view.sameChoices(prepared->view);
    if (asPlanned)
        m_view = std::move(prepared->view);
    else
        m_view.setSales(list, prepared->view.index());
    // The grid changed meanwhile: its change is worked out again here.
    if (!asPlanned || !m_model.apply(std::move(prepared->plan))) {
        showFiltered(KeepPlace::yes);
        co_return;
    }
    Q_EMIT changed();
}

void SalesView::showFiltered(KeepPlace keep)
{
    if (keep == KeepPlace::yes)
        m_model.updateRows(m_view.salesList(), shownOf(m_view), SalesModel::placeKey);
    else
        m_model.setRows(m_view.salesList(), shownOf(m_view));
    Q_EMIT changed();
}

void SalesView::setSearchText(const QString &text)
{
    // Setting the same text again would otherwise filter anew and send the grid back to the top.
    if (text == m_view.searchText())
        return;
    m_view.setSearchText(text);
    showFiltered();
}

void SalesView::clearSearch()
{
    m_view.clearSearch();
    showFiltered();
}

void SalesView::setPaymentStatusFilter(const QString &option)
{
    m_view.setPaymentStatusFilter(option);
    showFiltered();
}

void SalesView::setOrderTypeFilter(const QString &option)
{
    m_view.setOrderTypeFilter(option);
    showFiltered();
}

void SalesView::clearAll()
{
    m_view.clearAll();
    showFiltered();
}

QString SalesView::suggestedFileName() const
{
    return QStringLiteral("sales-") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".csv");
}

QCoro::QmlTask SalesView::exportCsv(const QUrl &file)
{
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures would go with the temporary lambda.
    return data::qmlAction([](QPointer<SalesView> self, QUrl url) -> QCoro::Task<QString> {
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        if (path.isEmpty())
            throw std::runtime_error("No file chosen");
        // Nothing in this body waits, so CSV and row count are taken from the same filter state
        // and the view cannot vanish between them.
        const QByteArray csv = salesCsv(self->m_view);
        const qsizetype rows = self->m_view.filteredCount();
        QSaveFile out(path);
        // QSaveFile writes to a temporary file and replaces the target only in commit(). The order
        // of the tests means a failed open or short write never reaches it, and an existing file
        // keeps its content.
        if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size() || !out.commit())
            throw std::runtime_error(
                ("Could not save " + QFileInfo(path).fileName() + ": " + out.errorString()).toStdString());
        // Only the noun is swapped, so a plural ending survives: "3 items" would read "3 sales".
        co_return QStringLiteral("Exported ")
            + data::countText(rows).replace(QStringLiteral("item"), QStringLiteral("sale")) + QStringLiteral(" to ")
            + QFileInfo(path).fileName();
    }(this, file));
}

} // namespace tarnvale::sales
