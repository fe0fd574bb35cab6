#pragma once

#include "api/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tarnvale::company {

// A company workspace; `code` is the join code tills link themselves with.
struct Company {
    QString id;
    QString name;
    QString code;
    bool operator==(const Company &) const = default;
};

// A branch: one desktop till that joined a company.
struct Branch {
    QString id;
    QString name;
    QString companyId;
    std::optional<QString> desktopId;
    std::optional<QString> status; // as the till words it, unnormalised
    std::optional<bool> isOnline; // the explicit flag, when readable
    std::optional<QDateTime> lastSeenAt;
    bool operator==(const Branch &) const = default;
};

// Readers; each throws api::ReadError for an object it cannot read.
Company readCompany(const api::JsonValue &object);
Branch readBranch(const api::JsonValue &object);

// A list answer: a JSON array of objects, read in order. Any element that
// is not an object, or that its reader rejects, fails the whole list.
std::vector<Company> readCompanies(const api::JsonValue &array);
std::vector<Branch> readBranches(const api::JsonValue &array);

// Whether a till counts as online at `now`: an explicit false or an
// offline word says no; a known last contact decides by the ten minutes
// before now; without one, the flag or an online word says yes.
bool isBranchOnline(const Branch &branch, const QDateTime &now);

} // namespace tarnvale::company
