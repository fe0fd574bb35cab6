#pragma once

#include "features/company/CompanyOverview.h"
#include "features/company/ScopeController.h"
#include "features/data/LoadState.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <qcoro/qcoroqmltask.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarnvale::company {

// The company screen's overview: every company with its join code, every
// branch till with its live state, and the counts above them. Rebuilt when
// the scope or the sales list changes.
class CompanyOverviewView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CompanyOverview)
    QML_SINGLETON
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Empty also while a refresh that failed leaves the companies shown,
    // stale: `load` says so then.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // The screen's refreshes (its first, the button, Retry, the pull and
    // the 15-second timer): when the figures were brought in, and whether
    // they are stale.
    Q_PROPERTY(tarnvale::data::LoadState *load READ load CONSTANT)
    Q_PROPERTY(int companyCount READ companyCount NOTIFY changed)
    Q_PROPERTY(int branchCount READ branchCount NOTIFY changed)
    Q_PROPERTY(int onlineCount READ onlineCount NOTIFY changed)
    Q_PROPERTY(int offlineCount READ offlineCount NOTIFY changed)
    // [{name, initial, branchCountText, code, codeText, hasCode, linkHint}];
    // linkHint says how to link a till, for a company without one
    // (empty otherwise)
    Q_PROPERTY(QVariantList companies READ companies NOTIFY changed)
    // [{name, companyName, desktopLine, live, statusText}]
    Q_PROPERTY(QVariantList branches READ branches NOTIFY changed)
    Q_PROPERTY(int nameMaxLength READ nameMaxLength CONSTANT)
public:
    // The sales list as loaded, or nothing while none is (yet, or while it
    // reloads after a change of scope).
    using SalesList = std::shared_ptr<const std::vector<sales::Sale>>;
    using SalesSource = std::function<SalesList()>;

    CompanyOverviewView(ScopeController &scope, SalesSource sales, QObject *parent = nullptr);
    static CompanyOverviewView *create(QQmlEngine *engine, QJSEngine *);

    bool loading() const { return m_scope.state().isLoading; }
    QString errorMessage() const;
    data::LoadState *load() { return &m_load; }
    int companyCount() const { return int(m_overview.companies.size()); }
    int branchCount() const { return int(m_overview.branches.size()); }
    int onlineCount() const { return int(m_overview.onlineCount); }
    int offlineCount() const { return int(m_overview.offlineCount()); }
    QVariantList companies() const;
    QVariantList branches() const;
    int nameMaxLength() const { return int(kCompanyNameMaxLength); }

    // The screen's first showing: keeps the sales list loading (it tells
    // which tills sold lately) and loads afresh with the loading view.
    Q_INVOKABLE void start();
    // The refresh button, Retry (showLoading) and pull-to-refresh.
    Q_INVOKABLE void refresh(bool showLoading);
    // The 15-second timer: skipped while an earlier refresh still runs.
    Q_INVOKABLE void tick();
    // The sheet's validation message, empty when the name can be sent.
    Q_INVOKABLE static QString nameError(const QString &text);
    // Creates the company, which becomes the scope. An action: its text is
    // the notice "Now showing <name>" once the switch is made; empty when
    // the creation failed (the screen shows that failure itself).
    Q_INVOKABLE QCoro::QmlTask createCompany(const QString &name);
    // Puts the join code on the system clipboard; gives the notice to show,
    // or nothing for an empty code.
    Q_INVOKABLE QString copyCode(const QString &code) const;

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    // One of the screen's refreshes, reported through `load`; only the
    // latest one reports its end.
    QCoro::Task<void> runRefresh(bool showLoading);

    ScopeController &m_scope;
    SalesSource m_sales;
    SalesList m_lastSales; // the latest loaded list, kept while the next one loads
    std::function<void()> m_watchSales;
    CompanyOverview m_overview;
    quint64 m_refreshRun = 0;
    data::LoadState m_load{[this] { return runRefresh(false); }};
};

} // namespace tarnvale::company
