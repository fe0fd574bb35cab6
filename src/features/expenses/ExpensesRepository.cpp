/*
 * Reads expenses from the service and builds the list the expenses screen shows. loadExpenses()
 * chooses between the whole window and its newest part; either way loadExpensesForScope() runs
 * fetch() for the branches and trims the result to the window asked for. A whole read that
 * succeeds is recorded in m_wholeReads, and that record is what lets later ticks read only a part.
 */
#include "features/expenses/ExpensesRepository.h"

#include "api/AwaitAll.h"
#include "api/Envelope.h"
#include "api/JsonRead.h"

#include <algorithm>

namespace tarnvale::expenses {

namespace {

// A free function with its arguments taken by value, so the suspended request keeps its own clock,
// branch and window; only the client is a reference and must outlive it.
QCoro::Task<std::vector<Expense>> fetch(api::ApiClient &client, ExpensesRepository::Clock now,
                                        QString branchId, settings::ReportWindow window)
{
    const QString path = QStringLiteral("/expenses/branch/") + api::ApiClient::segment(branchId);
    api::ApiClient::Query query;
    if (window.start.isValid())
        query.append({QStringLiteral("start"), settings::toWireTime(window.start)});
    if (window.end.isValid())
        query.append({QStringLiteral("end"), settings::toWireTime(window.end)});
    const api::ApiResponse r = co_await api::guarded(client.get(path, query));

    // Taken once after the response, so all undated expenses of one response share the same time.
    const QDateTime readAt = now();
    std::vector<Expense> expenses;
    for (const api::JsonValue &element :
         api::listFromEnvelope(r.isJson ? r.json : api::JsonValue(), {"expenses", "data", "items"})) {
        if (!element.isObject())
            throw api::ReadError("an expense in the list is not a JSON object");
        expenses.push_back(readExpense(element, readAt));
    }
    co_return expenses;
}

void keepInside(std::vector<Expense> &expenses, const settings::ReportWindow &window)
{
    // The end is left out so that an expense dated exactly on the boundary of two adjoining
    // windows counts only in the later one. An undated expense carries its read time and stays
    // only if that lies inside.
    std::erase_if(expenses,
                  [&](const Expense &e) { return e.createdAt < window.start || e.createdAt >= window.end; });
}

} // namespace

ExpensesRepository::ExpensesRepository(api::ApiClient &client, Clock now)
    : m_client(client), m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QCoro::Task<std::vector<Expense>> ExpensesRepository::fetchBranchExpenses(QString branchId,
                                                                          settings::ReportWindow window)
{
    return fetch(m_client, m_now, std::move(branchId), std::move(window));
}

QCoro::Task<std::vector<Expense>> ExpensesRepository::loadExpensesForScope(std::vector<QString> branchIds,
                                                                           settings::ReportWindow window,
                                                                           Scope scope)
{
    // Copies, not `this`: the load may outlive the repository's caller.
    api::ApiClient &client = m_client;
    const Clock now = m_now;
    std::vector<Expense> expenses;
    // Only the first identifier is used here; without one the result is an empty list.
    if (scope == Scope::oneBranch) {
        if (!branchIds.empty())
            expenses = co_await fetch(client, now, branchIds.front(), window);
        keepInside(expenses, window);
        co_return expenses;
    }

    std::vector<QCoro::Task<std::vector<Expense>>> requests;
    requests.reserve(branchIds.size());
    for (const QString &id : branchIds)
        requests.push_back(fetch(client, now, id, window));
    std::vector<std::vector<Expense>> perBranch = co_await api::awaitAll(std::move(requests));
    for (std::vector<Expense> &list : perBranch)
        expenses.insert(expenses.end(), std::make_move_iterator(list.begin()),
                        std::make_move_iterator(list.end()));
    keepInside(expenses, window);
    // Stable, so expenses with equal times keep the order of their branches.
    std::stable_sort(expenses.begin(), expenses.end(),
                     [](const Expense &a, const Expense &b) { return a.createdAt > b.createdAt; });
    co_return expenses;
}

QCoro::Task<std::vector<Expense>> ExpensesRepository::loadExpenses(data::LoadRequest request,
                                                                  std::optional<std::vector<Expense>> shown)
{
    const Scope scope = request.target.allBranches ? Scope::allBranches : Scope::oneBranch;
    // Taken before any request, so the age of a whole read counts from its start, not from its
    // arrival.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // An empty list has no front() to take a newest time from, so it leads to a whole read.
    if (shown && !shown->empty() && m_wholeReads.mayReadNewest(request, true, now)) {
        const settings::ReportWindow part
            = data::newestPart(request.window, shown->front().createdAt.toMSecsSinceEpoch(), now);
        // An equal start means the part is the whole window: with a start of 06:00 and the newest
        // expense at 06:04, ten minutes back falls before it. The read below then also gets
        // recorded as whole.
        if (part.start != request.window.start) {
            // The result is trimmed to the part, so nothing in it is older than part.start and it
            // cannot repeat the older expenses kept from the list shown.
            std::vector<Expense> fresh = co_await loadExpensesForScope(request.target.ids(), part, scope);
            std::vector<Expense> merged = withNewest(*shown, std::move(fresh), part.start);
            // One branch comes in the service's order: a list out of order
            // is left to a whole read, which shows that order as it is.
            if (isNewestFirst(merged))
                co_return merged;
        }
    }
    std::vector<Expense> whole = co_await loadExpensesForScope(request.target.ids(), request.window, scope);
    // Reached only when the read did not throw. Reads of a part are not recorded, so they never
    // put off the next whole read.
    m_wholeReads.readWhole(request, now);
    co_return whole;
}

bool isNewestFirst(const std::vector<Expense> &expenses)
{
    // Equal times count as in order, and so does an empty list.
    return std::is_sorted(expenses.begin(), expenses.end(),
                          [](const Expense &a, const Expense &b) { return a.createdAt > b.createdAt; });
}

std::vector<Expense> withNewest(const std::vector<Expense> &held, std::vector<Expense> fresh, const QDateTime &since)
{
    // Relies on `held` being newest first: from the first older expense on, all are older. With
    // 12:00, 11:52 and 11:40 held and `since` 11:50, only 11:40 is kept after `fresh`; one dated
    // exactly 11:50 must come from `fresh`.
    const auto older = std::find_if(held.begin(), held.end(), [&](const Expense &e) { return e.createdAt < since; });
    fresh.insert(fresh.end(), older, held.end());
    return fresh;
}

} // namespace tarnvale::expenses
