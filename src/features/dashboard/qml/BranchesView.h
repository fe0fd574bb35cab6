#pragma once

#include "features/company/ScopeController.h"
#include "features/dashboard/BranchFigures.h"
#include "features/data/ScopedData.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <qcoro/qcoroqmltask.h>

namespace tarnvale::dashboard {

// Home's branches side by side: with every branch in scope, one row per
// branch from the same summary load as the total, named and marked online
// from the scope's branch list, in the order the owner chose. Choosing a
// row scopes the application to that branch.
class BranchesView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Branches)
    QML_SINGLETON

    // Every branch is in scope and the summary has rows to show.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // [{branchId, name, listed, online, onlineText, netSalesText, ordersText,
    //   averageText, refundsText, shareText, shareFraction, accessibleName}]
    // in the order chosen; "--" for an average without orders and a share
    // of a total of 0 or less.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // A BranchColumn: name 0, net sales 1, orders 2, average 3, refunds 4,
    // share 5, online 6.
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortDescending READ sortDescending NOTIFY sortChanged)

public:
    BranchesView(data::ScopedData<ScopeSummary> &summary, company::ScopeController &scope,
                 QObject *parent = nullptr);
    static BranchesView *create(QQmlEngine *engine, QJSEngine *);

    bool shown() const { return m_shown; }
    QVariantList rows() const { return m_rows; }
    int sortColumn() const { return int(m_column); }
    bool sortDescending() const { return m_descending; }

    // The column chosen again turns its direction; another column starts
    // in its own first direction (names A to Z, figures largest first).
    Q_INVOKABLE void sortBy(int column);
    // Scopes to the branch, as the company and branch panel does, and ends
    // with the notice to show; a branch no longer listed does nothing.
    Q_INVOKABLE QCoro::QmlTask chooseBranch(const QString &branchId);

Q_SIGNALS:
    void changed();
    void sortChanged();

private:
    // Builds the rows again and tells only when they or `shown` changed,
    // so a tick that brought nothing new leaves the table alone.
    void rebuild();
    QVariantList buildRows() const;

    data::ScopedData<ScopeSummary> &m_summary;
    company::ScopeController &m_scope;
    BranchColumn m_column = BranchColumn::netSales;
    bool m_descending = true;
    bool m_shown = false;
    QVariantList m_rows;
};

} // namespace tarnvale::dashboard
