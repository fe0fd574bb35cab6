#pragma once

#include "features/dashboard/SalesBreakdown.h"
#include "features/data/LoadState.h"
#include "features/data/ScopedData.h"
#include "features/sales/Sale.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace tarnvale::dashboard {

// Home's card of what the sales of the window are made of, over the sales
// list holder: the rows of the chosen dimension (payment method, cashier
// or order type). The three breakdowns are made on a worker thread when
// the list changes; choosing a dimension only shows another of them.
class SalesBreakdownView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SalesBreakdown)
    QML_SINGLETON

    // Ready once the holder's list is broken down and shown; busy also
    // while a newer list is.
    Q_PROPERTY(tarnvale::data::LoadState *load READ load CONSTANT)
    // "Payment method", "Cashier", "Order type"
    Q_PROPERTY(QStringList dimensions READ dimensions CONSTANT)
    // The index of the dimension shown in dimensions.
    Q_PROPERTY(int dimension READ dimension WRITE setDimension NOTIFY changed)
    // [{label, totalText, countText, shareText, share, refunds, filter,
    // description}] of the dimension shown, in order: share is the fraction of
    // the sales' total (negative for refunds), filter the Sales screen's
    // order-type filter that lists the row's sales ("": none).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    using SalesList = std::shared_ptr<const std::vector<sales::Sale>>;

    explicit SalesBreakdownView(data::ScopedData<SalesList> &salesList, QObject *parent = nullptr);
    static SalesBreakdownView *create(QQmlEngine *engine, QJSEngine *);

    data::LoadState *load() { return &m_load; }
    QStringList dimensions() const;
    int dimension() const { return int(m_dimension); }
    void setDimension(int dimension);
    QVariantList rows() const;

Q_SIGNALS:
    void changed();

private:
    // Breaks the list down on a worker thread; only the finished result is
    // swapped in here, and only while no newer one was asked for.
    QCoro::Task<void> rebuild();

    data::ScopedData<SalesList> &m_salesList;
    BreakdownBy m_dimension = BreakdownBy::paymentMethod;
    SalesBreakdown m_shown;
    quint64 m_generation = 0;
    std::weak_ptr<const std::vector<sales::Sale>> m_asked; // the list last asked to be broken down
    // Whether what is shown was made from a loaded list.
    bool m_ofSales = false;
    data::LoadState m_load{m_salesList};
};

} // namespace tarnvale::dashboard
