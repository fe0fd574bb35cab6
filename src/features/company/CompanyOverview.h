#pragma once

#include "features/company/Records.h"
#include "features/sales/Sale.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

namespace tarnvale::company {

// The longest company name we send; longer input is cut.
inline constexpr qsizetype kCompanyNameMaxLength = 120;

// The name as it is sent: blanks trimmed from both ends, at most
// kCompanyNameMaxLength characters (never cutting a character in half).
QString cleanCompanyName(const QString &text);

// The form's message for the entered name, or empty when it can be sent.
QString companyNameError(const QString &text);

// Branches whose till sold something in the ten minutes before `now`
// (both ends included). A sale counts by its creation time, or by the time
// in its identifier; a creation time that was not read from the record
// (the time of reading stood in for it) never counts.
QSet<QString> recentSaleBranchIds(const std::vector<sales::Sale> &sales, const QDateTime &now);

// One company as the overview shows it.
struct CompanyCard {
    Company company;
    QString initial; // "?" for a blank name
    qsizetype branchCount = 0;
    QString branchCountText; // "1 branch", "3 branches"
};

// One branch till as the overview shows it.
struct BranchCard {
    Branch branch;
    QString companyName; // "Unknown company" when no company matches
    bool recentSale = false;
    bool live = false; // online by its contact, or a recent sale
    QString desktopLine; // empty without a desktop identifier
};

// What the company overview shows, computed once per build.
struct CompanyOverview {
    std::vector<CompanyCard> companies;
    std::vector<BranchCard> branches;
    qsizetype onlineCount = 0;
    qsizetype offlineCount() const { return qsizetype(branches.size()) - onlineCount; }
};

QString avatarInitial(const QString &name);
QString branchCountText(qsizetype count);

CompanyOverview companyOverview(const std::vector<Company> &companies, const std::vector<Branch> &allBranches,
                                const std::vector<sales::Sale> &sales, const QDateTime &now);

} // namespace tarnvale::company
