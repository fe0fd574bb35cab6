#pragma once

#include "api/ApiClient.h"
#include "features/data/ScopedData.h"
#include "features/data/TickRead.h"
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
    // A tick reads only the newest part of the window (data::newestPart
    // from the newest expense shown) while data::WholeReads allows it, and
    // puts it in place of the part of the list shown that lies in it
    // (withNewest) when the result is newest first; every other load reads
    // the whole window.
    QCoro::Task<std::vector<Expense>> loadExpenses(data::LoadRequest request,
                                                   std::optional<std::vector<Expense>> shown = std::nullopt);

private:
    api::ApiClient &m_client;
    Clock m_now;
    data::WholeReads m_wholeReads;
};

// Whether `expenses` is newest first.
bool isNewestFirst(const std::vector<Expense> &expenses);

// `held` (newest first) with its part dated at or after `since` replaced
// by `fresh`, the expenses dated from `since` to the window's end. An
// expense has no identifier, so the part is replaced whole.
std::vector<Expense> withNewest(const std::vector<Expense> &held, std::vector<Expense> fresh,
                                const QDateTime &since);

} // namespace tarnvale::expenses
