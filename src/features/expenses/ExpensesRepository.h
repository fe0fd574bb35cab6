#pragma once

#include "api/ApiClient.h"
#include "features/data/ScopedData.h"
#include "features/expenses/Records.h"
#include "features/settings/BusinessDay.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace tarnvale::expenses {

// Loads the expenses of one branch, or of every branch of a company.
class ExpensesRepository {
public:
    using Clock = std::function<QDateTime()>;

    // Which branches a load covers: the selected one, or all of the company's.
    enum class Scope { oneBranch, allBranches };

    // Without a clock, the machine's local time; it dates expenses that carry no readable date.
    explicit ExpensesRepository(api::ApiClient &client, Clock now = {});

    // GET /expenses/branch/<id> with "start" and "end" for the window's
    // instants that are valid: the branch's expenses in the service's order.
    // Throws ApiException, or api::ReadError for an element that is not an object.
    QCoro::Task<std::vector<Expense>> fetchBranchExpenses(QString branchId, settings::ReportWindow window);

    // The expenses dated inside the window (start included, end left out).
    // One branch: in the service's order. All branches: requested together,
    // joined in the order given and sorted newest first; any failing branch
    // fails the load once all have finished. No branches: no request.
    QCoro::Task<std::vector<Expense>> loadExpensesForScope(std::vector<QString> branchIds,
                                                           settings::ReportWindow window, Scope scope);
    // The expenses screen holder's load: the scope and window of one load.
    QCoro::Task<std::vector<Expense>> loadExpenses(data::LoadRequest request);

private:
    api::ApiClient &m_client;
    Clock m_now;
};

} // namespace tarnvale::expenses
