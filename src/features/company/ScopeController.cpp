/*
 * Holds the company and branch in scope, loads the lists behind that choice and tells listeners
 * when it changes. Changes to the state go through publish(), which compares the scope before and
 * after to pick the signals. loadCompanies(), selectCompany() and refresh() take a number from
 * m_selection or m_refresh before they wait and compare it afterwards, to learn whether something
 * newer overtook them. They also hold a QPointer, since the controller may be deleted meanwhile.
 * Data loads ask loadTarget() which branches to request.
 */
#include "features/company/ScopeController.h"

#include "api/Failure.h"
#include "features/company/CompanyOverview.h"
#include "store/Await.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

#include <qcoro/qcorotask.h>

namespace tarnvale::company {

using store::SettingsStore;

ScopeController::ScopeController(CompanyService &service, SettingsStore &settings, QObject *parent)
    : QObject(parent), m_service(service), m_settings(settings)
{
}

// Sends stateChanged on each call, then at most one of the other two signals. With all branches of
// a company in scope, a third till joining two leaves the key alone but changes heldTarget(), so
// dataInvalidated goes out. The update must leave the state complete, because directly connected
// slots run before publish() returns.
template <typename Update> void ScopeController::publish(Update update)
{
    const ScopeKey before = scopeKey();
    const std::optional<ScopeTarget> targetBefore = heldTarget();
    update(m_state);
    Q_EMIT stateChanged();
    if (scopeKey() != before)
        Q_EMIT scopeKeyChanged();
    else if (targetBefore && heldTarget() != targetBefore)
        Q_EMIT dataInvalidated(); // a till joined or left the scope, or was renamed
}

void ScopeController::publishFailure(const std::exception &e)
{
    const QString text = api::Failure::of(e).shownText();
    publish([&](ScopeState &s) {
        s.isLoading = false;
        s.errorMessage = text;
    });
}

ScopeKey ScopeController::scopeKey() const
{
    return {m_state.selectedBranchId,
            m_state.selectedCompany ? std::optional(m_state.selectedCompany->id) : std::nullopt};
}

QString ScopeController::scopeLabel() const
{
    const std::optional<QString> company
        = m_state.selectedCompany ? std::optional(m_state.selectedCompany->name) : std::nullopt;
    if (m_state.selectedBranchId == SettingsStore::kAllBranches)
        return company ? *company + QStringLiteral(" - All branches") : QStringLiteral("All branches");
    // Reached with no choice, or with an id whose branch is not in the list: company "North" and a
    // stale id give "North - Select branch".
    if (!m_state.selectedBranch)
        return company ? *company + QStringLiteral(" - Select branch")
                       : QStringLiteral("Select company and branch");
    return company ? *company + QStringLiteral(" - ") + m_state.selectedBranch->name
                   : m_state.selectedBranch->name;
}

// Fetches the companies, picks one and hands it to selectCompany(). The stored company wins if it
// is still listed; failing that, a sole company is taken. With two companies and no stored match
// nothing is picked, and a company already selected stays.
QCoro::Task<void> ScopeController::loadCompanies()
{
    QPointer<ScopeController> self(this);
    const quint64 op = ++m_selection;
    publish([](ScopeState &s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    std::optional<Company> candidate;
    try {
        std::vector<Company> companies = co_await m_service.companies();
        if (!self || op != m_selection)
            co_return;
        const std::optional<QString> storedCompany = m_settings.loadCompanyId();
        if (storedCompany) {
            for (const Company &c : companies) {
                if (c.id == *storedCompany) {
                    candidate = c;
                    break;
                }
            }
        }
        if (!candidate && companies.size() == 1)
            candidate = companies.front();
        const std::optional<QString> storedBranch = m_settings.loadBranchId();
        publish([&](ScopeState &s) {
            s.companies = std::move(companies);
            s.isLoading = false;
            s.errorMessage.reset();
            if (candidate)
                s.selectedCompany = candidate;
            if (storedBranch)
                s.selectedBranchId = storedBranch;
        });
    } catch (const std::exception &e) {
        if (self && op == m_selection)
            publishFailure(e);
        co_return;
    }
    // Checked again because slots run by publish() above may have made a newer choice.
    // selectCompany() takes its own number, so op is out of date from then on.
    if (candidate && self && op == m_selection)
        co_await selectCompany(*candidate);
}

QCoro::Task<void> ScopeController::selectCompany(Company company)
{
    QPointer<ScopeController> self(this);
    const quint64 op = ++m_selection;
    publish([&](ScopeState &s) {
        s.selectedCompany = company;
        s.branches.clear();
        s.selectedBranch.reset();
        // A missing branch id while isLoading is set is what isSettling() looks for; loadTarget()
        // waits until the second publish, or a failure, ends that.
        s.selectedBranchId.reset();
        s.isLoading = true;
        s.errorMessage.reset();
    });
    try {
        co_await m_settings.saveCompanyId(company.id);
        std::vector<Branch> branches = co_await m_service.branches(company.id);
        if (!self || op != m_selection)
            co_return;
        const std::optional<QString> stored = m_settings.loadBranchId();
        // No stored branch means all of them. A stored id missing from this list stays as
        // selectedBranchId while selectedBranch is empty, and heldTarget() still names that id.
        const QString b = stored.value_or(SettingsStore::kAllBranches);
        std::optional<Branch> selected;
        if (b != SettingsStore::kAllBranches) {
            for (const Branch &branch : branches) {
                if (branch.id == b) {
                    selected = branch;
                    break;
                }
            }
        }
        publish([&](ScopeState &s) {
            s.branches = std::move(branches);
            s.selectedBranch = selected;
            s.selectedBranchId = b;
            s.isLoading = false;
            s.errorMessage.reset();
        });
        if (!stored)
            co_await m_settings.saveBranchId(SettingsStore::kAllBranches);
    } catch (const std::exception &e) {
        if (self && op == m_selection)
            publishFailure(e);
    }
}

QCoro::Task<void> ScopeController::selectBranch(Branch branch)
{
    // Makes a company or branch load that is still waiting drop its answer, so it cannot replace
    // this choice.
    ++m_selection;
    publish([&](ScopeState &s) {
        s.selectedBranch = branch;
        s.selectedBranchId = branch.id;
    });
    co_await m_settings.saveBranchId(branch.id);
}

QCoro::Task<void> ScopeController::selectAllBranches()
{
    ++m_selection;
    publish([](ScopeState &s) {
        s.selectedBranch.reset();
        s.selectedBranchId = SettingsStore::kAllBranches;
    });
    co_await m_settings.saveBranchId(SettingsStore::kAllBranches);
}

// Starts from a fresh state and copies over what stays, so the other fields fall back to their
// defaults. The settings are not touched: effectiveBranchId() still returns the stored choice.
void ScopeController::clearCompany()
{
    ++m_selection;
    publish([](ScopeState &s) {
        ScopeState next;
        next.companies = s.companies;
        next.allBranches = s.allBranches;
        next.selectedBranchId = s.selectedBranchId;
        s = std::move(next);
    });
}

// Reloads the companies and the branches of all of them, and publishes both in one step at the
// end. A failure or a newer refresh leaves the lists held as they were.
QCoro::Task<void> ScopeController::refresh(bool showLoading)
{
    QPointer<ScopeController> self(this);
    const quint64 op = ++m_refresh;
    ++m_refreshesRunning;
    // Counted down however the refresh ends.
    const auto done = qScopeGuard([self] {
        if (self)
            --self->m_refreshesRunning;
    });
    if (showLoading) {
        publish([](ScopeState &s) {
            s.isLoading = true;
            s.errorMessage.reset();
        });
    }
    try {
        std::vector<Company> companies = co_await m_service.companies();
        std::vector<Branch> all;
        // One request per company, a few at a time, so that an owner with
        // many companies does not set off a storm; a newer refresh stops
        // the rest. A failure is reported once its wave has finished.
        constexpr size_t kAtOnce = 6;
        for (size_t first = 0; first < companies.size(); first += kAtOnce) {
            std::vector<QCoro::Task<std::vector<Branch>>> requests;
            // With 14 companies the waves are 6, 6 and 2. QCoro starts a task as soon as it is
            // called, so the requests overlap and the loop below only collects their answers in
            // order.
            for (size_t i = first; i < std::min(first + kAtOnce, companies.size()); ++i)
                requests.push_back(m_service.branches(companies[i].id));
            std::exception_ptr failure;
            for (auto &request : requests) {
                try {
                    std::vector<Branch> part = co_await request;
                    all.insert(all.end(), part.begin(), part.end());
                } catch (...) {
                    // The first failure is kept and the rest are still awaited, so no request of
                    // the wave is left running when it is rethrown.
                    if (!failure)
                        failure = std::current_exception();
                }
            }
            if (failure)
                std::rethrow_exception(failure);
            if (!self || op != m_refresh)
                co_return;
        }
        // With no companies the loop never runs its own check, so it is repeated here.
        if (!self || op != m_refresh)
            co_return;
        // Cleared before publish(), because slots of stateChanged read refreshFailure() beside the
        // new state; the catch below sets it first for the same reason.
        m_refreshFailure.reset();
        const std::optional<QString> storedBranch = m_settings.loadBranchId();
        publish([&](ScopeState &s) {
            // The selected company's branches are filtered out of all, and the selected branch
            // renewed from it, before all is moved into the state.
            if (s.selectedCompany) {
                s.branches.clear();
                for (const Branch &b : all) {
                    if (b.companyId == s.selectedCompany->id)
                        s.branches.push_back(b);
                }
            }
            if (storedBranch != SettingsStore::kAllBranches && s.selectedBranch) {
                for (const Branch &b : all) {
                    if (b.id == s.selectedBranch->id) {
                        s.selectedBranch = b;
                        break;
                    }
                }
            }
            s.companies = std::move(companies);
            s.allBranches = std::move(all);
            if (storedBranch)
                s.selectedBranchId = storedBranch;
            s.isLoading = false;
            s.errorMessage.reset();
        });
    } catch (const std::exception &e) {
        if (self && op == m_refresh) {
            m_refreshFailure = api::Failure::of(e);
            publishFailure(e);
        }
    }
}

QCoro::Task<void> ScopeController::refreshUnlessRunning()
{
    if (isRefreshing())
        co_return;
    co_await refresh(false);
}

QCoro::Task<void> ScopeController::createCompany(QString name)
{
    QPointer<ScopeController> self(this);
    const QString cleaned = cleanCompanyName(name);
    ++m_selection;
    publish([](ScopeState &s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    Company created;
    try {
        created = co_await m_service.createCompany(cleaned);
        if (!self)
            co_return;
        // Overtakes any refresh still on its way: it may have listed the
        // companies before this one existed.
        ++m_refresh;
        publish([&](ScopeState &s) {
            // A refresh that ended during the wait may have listed the new company already; adding
            // it again would show it twice.
            const bool listed = std::any_of(s.companies.begin(), s.companies.end(),
                                            [&](const Company &c) { return c.id == created.id; });
            if (!listed)
                s.companies.push_back(created);
            s.selectedCompany = created;
            s.isLoading = false;
            s.errorMessage.reset();
        });
        co_await m_settings.saveCompanyId(created.id);
        // A new company has no branch yet: it starts with all of them, never
        // with a branch of the company chosen before.
        co_await m_settings.saveBranchId(SettingsStore::kAllBranches);
    } catch (const std::exception &e) {
        if (self)
            publishFailure(e);
        co_return;
    }
    if (!self)
        co_return;
    // selectCompany() reads the stored branch, so it has to follow the finished save above; it
    // then finds kAllBranches.
    co_await selectCompany(created);
    if (self)
        invalidateData();
}

// Raising both numbers makes loads and refreshes still waiting drop their answers, so they cannot
// refill the emptied state. m_refreshesRunning is left alone, since each running refresh still
// counts itself down.
void ScopeController::reset()
{
    ++m_selection;
    ++m_refresh;
    m_refreshFailure.reset();
    publish([](ScopeState &s) { s = ScopeState{}; });
}

// Reads the settings, not the state. A stored branch wins; a stored company alone means all its
// branches; an empty string counts as not stored.
std::optional<QString> ScopeController::effectiveBranchId() const
{
    const auto branch = m_settings.loadBranchId();
    if (branch && !branch->isEmpty())
        return branch;
    const auto companyId = m_settings.loadCompanyId();
    if (companyId && !companyId->isEmpty())
        return SettingsStore::kAllBranches;
    return std::nullopt;
}

QCoro::Task<std::vector<Branch>> ScopeController::companyBranches()
{
    const auto companyId = m_settings.loadCompanyId();
    if (!companyId || companyId->isEmpty())
        co_return std::vector<Branch>{};
    co_return co_await m_service.branches(*companyId);
}

QCoro::Task<std::vector<QString>> ScopeController::companyBranchIds()
{
    std::vector<QString> ids;
    for (const Branch &b : co_await companyBranches())
        ids.push_back(b.id);
    co_return ids;
}

bool ScopeController::isSettling() const
{
    return m_state.isLoading && m_state.selectedCompany && !m_state.selectedBranchId;
}

// Needs both a company and a branch choice. An id missing from the list yields a branch without a
// name; once the list brings the name, the target compares unequal and publish() sends
// dataInvalidated.
std::optional<ScopeTarget> ScopeController::heldTarget() const
{
    if (!m_state.selectedCompany || !m_state.selectedBranchId)
        return std::nullopt;
    if (*m_state.selectedBranchId == SettingsStore::kAllBranches)
        return ScopeTarget{true, m_state.branches};
    Branch branch;
    branch.id = *m_state.selectedBranchId;
    for (const Branch &known : m_state.branches) {
        if (known.id == branch.id)
            branch = known;
    }
    return ScopeTarget{false, {branch}};
}

QCoro::Task<ScopeTarget> ScopeController::loadTarget()
{
    QPointer<ScopeController> self(this);
    // Any stateChanged ends the wait, whether or not the branches came, so the condition is tested
    // again each time.
    while (isSettling()) {
        co_await nextEmission(this, &ScopeController::stateChanged);
        if (!self)
            co_return ScopeTarget{};
    }
    if (std::optional<ScopeTarget> held = heldTarget())
        co_return std::move(*held);
    const std::optional<QString> branchId = effectiveBranchId();
    if (!branchId)
        co_return ScopeTarget{};
    if (*branchId == SettingsStore::kAllBranches) {
        // Awaited on its own line: GCC 12 loses a co_await's result inside a
        // braced initialiser.
        std::vector<Branch> all = co_await companyBranches();
        co_return ScopeTarget{true, std::move(all)};
    }
    Branch branch;
    branch.id = *branchId;
    for (const Branch &known : m_state.branches) {
        if (known.id == branch.id)
            branch = known;
    }
    co_return ScopeTarget{false, {branch}};
}

QCoro::Task<void> ScopeController::refreshBranches()
{
    // One branch in scope has nothing to gain from the list.
    if (m_branchesRefreshing || !m_state.selectedCompany || m_state.isLoading
        || m_state.selectedBranchId != SettingsStore::kAllBranches)
        co_return;
    QPointer<ScopeController> self(this);
    m_branchesRefreshing = true;
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_branchesRefreshing = false;
    });
    const quint64 selection = m_selection;
    const QString companyId = m_state.selectedCompany->id;
    std::vector<Branch> branches;
    try {
        branches = co_await m_service.branches(companyId);
    } catch (...) {
        // The list held stays; each screen reports its own failures.
        co_return;
    }
    // refresh() can set isLoading without raising m_selection, so both are tested. The lists are
    // compared in full: a newer lastSeenAt alone is published, but sends no dataInvalidated
    // because ScopeTarget compares only ids and names.
    if (!self || selection != m_selection || m_state.isLoading || !m_state.selectedCompany
        || m_state.selectedCompany->id != companyId || branches == m_state.branches)
        co_return;
    publish([&](ScopeState &s) {
        if (s.selectedBranch) {
            for (const Branch &b : branches) {
                if (b.id == s.selectedBranch->id)
                    s.selectedBranch = b;
            }
        }
        s.branches = std::move(branches);
    });
}

// Order counts: the same tills listed as b, a instead of a, b compare unequal. The four-iterator
// std::equal also covers lists of different lengths.
bool ScopeTarget::operator==(const ScopeTarget &other) const
{
    return allBranches == other.allBranches
        && std::equal(branches.begin(), branches.end(), other.branches.begin(), other.branches.end(),
                      [](const Branch &a, const Branch &b) { return a.id == b.id && a.name == b.name; });
}

std::vector<QString> ScopeTarget::ids() const
{
    std::vector<QString> out;
    out.reserve(branches.size());
    for (const Branch &b : branches)
        out.push_back(b.id);
    return out;
}

} // namespace tarnvale::company
