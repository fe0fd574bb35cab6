/*
 * Feeds the company screen: it keeps the last CompanyOverview built from the scope and the sales,
 * and hands it out as lists of maps and texts. A stateChanged from the scope, or a change of the
 * sales list that create() connects, runs rebuild(), which ends in the changed signal. Refreshes
 * go through runRefresh(), which records in m_load how the latest one went. errorMessage() weighs
 * that record against the scope's own message.
 */
#include "features/company/qml/CompanyOverviewView.h"

#include "app/core/AppContext.h"
#include "features/data/QmlAction.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>

namespace tarnvale::company {

CompanyOverviewView::CompanyOverviewView(ScopeController &scope, SalesSource sales, QObject *parent)
    : QObject(parent), m_scope(scope), m_sales(std::move(sales))
{
    connect(&m_scope, &ScopeController::stateChanged, this, &CompanyOverviewView::rebuild);
    connect(&m_load, &data::LoadState::changed, this, &CompanyOverviewView::changed);
    rebuild();
}

QString CompanyOverviewView::errorMessage() const
{
    const std::optional<QString> &message = m_scope.state().errorMessage;
    if (!message)
        return {};
    // The refresh that failed after companies were shown: they stay, and
    // the stale notice says why in place of the error view.
    const std::optional<api::Failure> &refreshFailure = m_scope.refreshFailure();
    // Hidden only when the message is the refresh's own, told by its text. An error with another
    // text, such as one from creating a company, still shows.
    if (m_load.status() == data::LoadState::Status::Ready && refreshFailure
        && refreshFailure->shownText() == *message)
        return {};
    return *message;
}

// Each call takes a number, and only the latest reports its end to m_load: when run 4 starts while
// run 3 waits, run 3 comes back, sees 4 and leaves. The scope's refresh() keeps its failure
// instead of throwing it, so the outcome is read from refreshFailure().
QCoro::Task<void> CompanyOverviewView::runRefresh(bool showLoading)
{
    QPointer<CompanyOverviewView> self(this);
    const quint64 run = ++m_refreshRun;
    m_load.started();
    co_await m_scope.refresh(showLoading);
    if (!self || run != m_refreshRun)
        co_return;
    m_load.finished(m_scope.refreshFailure());
}

void CompanyOverviewView::rebuild()
{
    static const std::vector<sales::Sale> none;
    // Without a loaded list the previous one stays, so the marks of recent sales do not vanish
    // while none is at hand.
    if (SalesList loaded = m_sales ? m_sales() : nullptr)
        m_lastSales = std::move(loaded);
    const ScopeState &s = m_scope.state();
    // The time is taken anew for each rebuild, so a sale stops being recent at the next rebuild,
    // not at the moment it passes ten minutes.
    m_overview = companyOverview(s.companies, s.allBranches, m_lastSales ? *m_lastSales : none,
                                 QDateTime::currentDateTimeUtc());
    Q_EMIT changed();
}

namespace {

// For a company without tills: how to link one.
QString linkHint(const CompanyCard &card)
{
    if (card.branchCount > 0)
        return {};
    if (card.company.code.isEmpty())
        return QStringLiteral("No tills are linked yet. The service sent no join code for this company; "
                              "refresh to ask again.");
    return QStringLiteral("No tills are linked yet. To link one, open the point-of-sale program on the till "
                          "and enter the join code %1 where it asks for a company code.")
        .arg(card.company.code);
}

} // namespace

QVariantList CompanyOverviewView::companies() const
{
    QVariantList out;
    for (const CompanyCard &c : m_overview.companies) {
        // code stays empty where codeText reads "Unavailable", so codeText is for display and code
        // is the one to copy.
        out.append(QVariantMap{
            {QStringLiteral("name"), c.company.name},
            {QStringLiteral("initial"), c.initial},
            {QStringLiteral("branchCountText"), c.branchCountText},
            {QStringLiteral("code"), c.company.code},
            {QStringLiteral("codeText"),
             c.company.code.isEmpty() ? QStringLiteral("Unavailable") : c.company.code},
            {QStringLiteral("hasCode"), !c.company.code.isEmpty()},
            {QStringLiteral("linkHint"), linkHint(c)},
        });
    }
    return out;
}

QVariantList CompanyOverviewView::branches() const
{
    QVariantList out;
    for (const BranchCard &b : m_overview.branches) {
        out.append(QVariantMap{
            {QStringLiteral("name"), b.branch.name},
            {QStringLiteral("companyName"), b.companyName},
            {QStringLiteral("desktopLine"), b.desktopLine},
            {QStringLiteral("live"), b.live},
            {QStringLiteral("statusText"), b.live ? QStringLiteral("Online") : QStringLiteral("Offline")},
        });
    }
    return out;
}

void CompanyOverviewView::start()
{
    if (m_watchSales)
        m_watchSales();
    // A first load: if it fails, the error view shows, whatever an
    // earlier showing of the screen brought in.
    m_load.forgotten();
    runRefresh(true);
}

void CompanyOverviewView::refresh(bool showLoading)
{
    runRefresh(showLoading);
}

void CompanyOverviewView::tick()
{
    // Tested ahead of runRefresh(), so a skipped tick neither raises m_refreshRun nor marks m_load
    // as started.
    if (!m_scope.isRefreshing())
        runRefresh(false);
}

QString CompanyOverviewView::nameError(const QString &text)
{
    return companyNameError(text);
}

QCoro::QmlTask CompanyOverviewView::createCompany(const QString &name)
{
    // self and name are parameters, not captures: a coroutine copies its parameters into its
    // frame, while captures would go with the lambda object.
    return data::qmlAction([](QPointer<CompanyOverviewView> self, QString name) -> QCoro::Task<QString> {
        if (!self || name.trimmed().isEmpty())
            co_return QString();
        co_await self->m_scope.createCompany(name);
        if (!self)
            co_return QString();
        const ScopeState &state = self->m_scope.state();
        // The scope's createCompany() puts a failure into the state instead of throwing it; the
        // caller gets an empty text for it.
        if (state.errorMessage || !state.selectedCompany)
            co_return QString();
        co_return QStringLiteral("Now showing ") + state.selectedCompany->name;
    }(this, name));
}

QString CompanyOverviewView::copyCode(const QString &code) const
{
    // An empty code leaves the clipboard as it was.
    if (code.isEmpty())
        return {};
    QGuiApplication::clipboard()->setText(code);
    return QStringLiteral("Company code ") + code + QStringLiteral(" copied");
}

CompanyOverviewView *CompanyOverviewView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &context = app::AppContext::of(engine);
    auto &salesList = context.salesList();
    auto *view = new CompanyOverviewView(context.scope(), [&salesList]() -> SalesList {
        const auto &value = salesList.value();
        return value ? *value : nullptr;
    });
    view->m_watchSales = [&salesList] { salesList.watch(); };
    connect(&salesList, &data::ScopedDataBase::changed, view, &CompanyOverviewView::rebuild);
    return view;
}

} // namespace tarnvale::company
