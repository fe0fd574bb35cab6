#pragma once

#include "features/company/ScopeController.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <qcoro/qcoroqmltask.h>

namespace tarnvale::company {

// The scope as screens see it.
class ScopeView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Scope)
    QML_SINGLETON
    Q_PROPERTY(QString companyName READ companyName NOTIFY changed)
    Q_PROPERTY(QString branchName READ branchName NOTIFY changed)
    Q_PROPERTY(QString branchId READ branchId NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString railTitle READ railTitle NOTIFY changed)
    Q_PROPERTY(QString railSubtitle READ railSubtitle NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasCompanies READ hasCompanies NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool hasCompany READ hasCompany NOTIFY changed)
    Q_PROPERTY(bool allBranches READ allBranches NOTIFY changed)
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(bool chosen READ chosen NOTIFY changed)
    // [{name, code, codeText, subtitle, initial, selected}]
    Q_PROPERTY(QVariantList companies READ companies NOTIFY changed)
    // [{name, desktopLine, subtitle, online, selected}] of the selected company
    Q_PROPERTY(QVariantList branches READ branches NOTIFY changed)
public:
    explicit ScopeView(ScopeController &scope, QObject *parent = nullptr);
    static ScopeView *create(QQmlEngine *engine, QJSEngine *);

    QString companyName() const;
    QString branchName() const;
    QString branchId() const { return m_scope.state().selectedBranchId.value_or(QString()); }
    QString label() const { return m_scope.scopeLabel(); }
    bool loading() const { return m_scope.state().isLoading; }
    bool hasCompanies() const { return !m_scope.state().companies.empty(); }
    QString errorMessage() const { return m_scope.state().errorMessage.value_or(QString()); }
    bool hasCompany() const { return m_scope.state().selectedCompany.has_value(); }
    bool allBranches() const;
    // A branch, or all branches, chosen.
    bool complete() const;
    // A company or branch is stored: the data screens have something to
    // ask for, whether or not the lists have loaded.
    bool chosen() const { return m_scope.effectiveBranchId().has_value(); }
    QVariantList companies() const;
    QVariantList branches() const;

    // The rail header: the selected company's name (as it is, even empty),
    // "Tarnvale" only when none is selected.
    QString railTitle() const;
    // The selected branch's name; without a branch record "All branches"
    // when a branch identifier is set (the all-branches choice), else
    // "No branch selected".
    QString railSubtitle() const;

    Q_INVOKABLE void loadCompanies() { m_scope.loadCompanies(); }
    // The navigation shell's first showing: load when nothing is loaded or loading.
    Q_INVOKABLE void loadIfEmpty();
    // The panel's first showing: load the companies, or the selected company's branches.
    Q_INVOKABLE void loadForPanel();

    // The company selection screen's choices.
    Q_INVOKABLE void selectCompanyAt(int index);
    Q_INVOKABLE void selectBranchAt(int index);
    Q_INVOKABLE void selectAllBranches();
    Q_INVOKABLE void clearCompany() { m_scope.clearCompany(); }

    // The panel's choices: applied, then the scoped data reloaded; each
    // task ends with the notice to show.
    Q_INVOKABLE QCoro::QmlTask chooseCompanyAt(int index);
    Q_INVOKABLE QCoro::QmlTask chooseAllBranches();
    Q_INVOKABLE QCoro::QmlTask chooseBranchAt(int index);

Q_SIGNALS:
    void changed();

private:
    ScopeController &m_scope;
};

} // namespace tarnvale::company
