/*
 * Presents a ScopeController to QML as read-only properties plus calls that start loading. The
 * inline getters keep no copy in the view: they read the controller's state at the moment of the
 * call, so QML sees new values once changed() makes it read again.
 */
#pragma once

#include "features/company/ScopeController.h"

#include <QObject>
#include <QQmlEngine>

namespace tarnvale::app {

// The scope as screens see it.
class ScopeView : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString companyName READ companyName NOTIFY changed)
    Q_PROPERTY(QString branchName READ branchName NOTIFY changed)
    Q_PROPERTY(QString branchId READ branchId NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasCompanies READ hasCompanies NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
public:
    explicit ScopeView(company::ScopeController &scope, QObject *parent = nullptr);

    QString companyName() const;
    QString branchName() const;
    // With no branch selected this is an empty string, so QML never meets an optional.
    QString branchId() const { return m_scope.state().selectedBranchId.value_or(QString()); }
    QString label() const { return m_scope.scopeLabel(); }
    bool loading() const { return m_scope.state().isLoading; }
    bool hasCompanies() const { return !m_scope.state().companies.empty(); }
    QString errorMessage() const { return m_scope.state().errorMessage.value_or(QString()); }

    Q_INVOKABLE void loadCompanies() { m_scope.loadCompanies(); }
    // The navigation shell's first showing: load when nothing is loaded or loading.
    Q_INVOKABLE void loadIfEmpty();

Q_SIGNALS:
    void changed();

private:
    // Held by reference and not owned: the controller has to outlive this view.
    company::ScopeController &m_scope;
};

} // namespace tarnvale::app
