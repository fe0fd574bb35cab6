#pragma once

#include "features/data/ListModel.h"
#include "features/data/LoadState.h"
#include "features/data/ScopedData.h"
#include "features/sales/SalesFilter.h"
#include "features/settings/Preferences.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcoroqmltask.h>

namespace tarnvale::sales {

// The filtered sales as the grid shows them: one role per text or colour of
// a card, and (read only through get(row)) what the details sheet shows.
class SalesModel : public data::ListModel<Sale> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by Sales")
public:
    explicit SalesModel(QObject *parent = nullptr);

    // What the grid knows a sale by from one list to the next, to keep its
    // place when a newer list comes.
    static quint64 placeKey(const Sale &sale);
};

// The sales screen's state over the sales list holder: the load, the search
// and filters, the summary figures, the filtered list and the export.
class SalesView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Sales)
    QML_SINGLETON
    Q_PROPERTY(tarnvale::data::LoadState *load READ load CONSTANT)
    Q_PROPERTY(bool autoRefresh READ autoRefresh NOTIFY changed)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY changed)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString ordersText READ ordersText NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    // What the selectors offer (a kept filter no longer among the options
    // included) and the choice shown ("" for none).
    Q_PROPERTY(QStringList paymentStatusEntries READ paymentStatusEntries NOTIFY changed)
    Q_PROPERTY(QStringList orderTypeEntries READ orderTypeEntries NOTIFY changed)
    Q_PROPERTY(QString paymentStatusFilter READ paymentStatusFilter NOTIFY changed)
    Q_PROPERTY(QString orderTypeFilter READ orderTypeFilter NOTIFY changed)
    Q_PROPERTY(bool canClearAll READ canClearAll NOTIFY changed)
    Q_PROPERTY(tarnvale::sales::SalesModel *model READ model CONSTANT)
public:
    using Holder = data::ScopedData<std::shared_ptr<const std::vector<Sale>>>;
    SalesView(Holder &holder, settings::Preferences &preferences, QObject *parent = nullptr);
    static SalesView *create(QQmlEngine *engine, QJSEngine *);

    // Ready once the holder's list is indexed and shown; busy also while a
    // newer list is indexed.
    data::LoadState *load() { return &m_load; }
    bool autoRefresh() const { return m_preferences.autoRefreshEnabled(); }
    int loadedCount() const { return int(m_view.loadedCount()); }
    int filteredCount() const { return int(m_view.filteredCount()); }
    QString totalText() const;
    QString ordersText() const;
    QString searchText() const { return m_view.searchText(); }
    QStringList paymentStatusEntries() const { return m_view.paymentStatusEntries(); }
    QStringList orderTypeEntries() const { return m_view.orderTypeEntries(); }
    QString paymentStatusFilter() const { return m_view.paymentStatusFilter().value_or(QString()); }
    QString orderTypeFilter() const { return m_view.orderTypeFilter().value_or(QString()); }
    bool canClearAll() const { return m_view.canClearAll(); }
    SalesModel *model() { return &m_model; }

    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void setPaymentStatusFilter(const QString &option);
    Q_INVOKABLE void setOrderTypeFilter(const QString &option);
    Q_INVOKABLE void clearAll();

    // Everything the card and the details sheet show of the filtered sale
    // at `row`, as a copy; empty for a row that does not exist.
    Q_INVOKABLE QVariantMap get(int row) const { return m_model.get(row); }

    // The filtered list as CSV, written to `file` (the save dialog's
    // choice); ends with an action result whose text is the notice.
    Q_INVOKABLE QCoro::QmlTask exportCsv(const QUrl &file);
    // A file name to offer in the save dialog.
    Q_INVOKABLE QString suggestedFileName() const;

Q_SIGNALS:
    void changed();

private:
    // Indexes m_pending off the UI thread and shows it, unless overtaken.
    QCoro::Task<void> publish();
    void onHolderChanged();
    // A new list keeps the owner's place in the grid (the same sales stay
    // where they are, new ones arrive above); a new search or filter starts
    // from the top.
    enum class KeepPlace { no, yes };
    void showFiltered(KeepPlace keep = KeepPlace::no);

    Holder &m_holder;
    settings::Preferences &m_preferences;
    SalesFilter m_view;
    SalesModel m_model;
    // The list being indexed off the UI thread, and whether the view shows
    // the holder's latest value.
    std::shared_ptr<const std::vector<Sale>> m_pending;
    bool m_published = false;
    data::LoadState m_load{m_holder};
};

} // namespace tarnvale::sales
