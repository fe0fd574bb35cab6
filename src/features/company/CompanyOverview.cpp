/*
 * Joins companies, branches and sales into the cards a screen shows, and prepares the name typed
 * for a new company. companyOverview() does the joining: it first collects the branches with a
 * recent sale, then makes one card per company and one per branch, keeping the order of its
 * inputs. The functions work from their arguments alone, with the clock passed in as now.
 */
#include "features/company/CompanyOverview.h"

#include "features/data/Text.h"

namespace tarnvale::company {

namespace {

constexpr qint64 kRecentMs = 10 * 60 * 1000;

bool isRecent(qint64 timeMs, qint64 nowMs)
{
    // A time after now gives a negative age, so a sale stamped in the future is not recent.
    const qint64 age = nowMs - timeMs;
    return age >= 0 && age <= kRecentMs;
}

qsizetype codePoints(const QString &text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character in two UTF-16 units; a lone half still counts as one.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

} // namespace

QString cleanCompanyName(const QString &text)
{
    QString name = text.trimmed();
    qsizetype end = 0;
    // taken counts characters while end counts UTF-16 units: 130 emoji of two units each stop at
    // taken 120 with end at 240.
    for (qsizetype taken = 0; end < name.size() && taken < kCompanyNameMaxLength; ++taken) {
        const bool pair
            = name.at(end).isHighSurrogate() && end + 1 < name.size() && name.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    name.truncate(end);
    // The cut can land right behind a blank, which the first trim could not see.
    return name.trimmed();
}

QString companyNameError(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Please enter a company name");
    // Counted in characters, so a single emoji of two units is still too short.
    if (codePoints(name) == 1)
        return QStringLiteral("Company name is too short");
    return {};
}

QSet<QString> recentSaleBranchIds(const std::vector<sales::Sale> &sales, const QDateTime &now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QSet<QString> ids;
    for (const sales::Sale &sale : sales) {
        if (sale.branchId().isEmpty())
            continue;
        const bool byCreation = !sale.createdAtIsFallback && isRecent(sale.createdAtMs, nowMs);
        const std::optional<qint64> idMs = sale.idTimestampMs();
        const bool byId = idMs && isRecent(*idMs, nowMs);
        if (byCreation || byId)
            ids.insert(sale.branchId());
    }
    return ids;
}

QString avatarInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    return data::firstCharacter(trimmed).toUpper();
}

QString branchCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" branch") : QStringLiteral(" branches"));
}

CompanyOverview companyOverview(const std::vector<Company> &companies, const std::vector<Branch> &allBranches,
                                const std::vector<sales::Sale> &sales, const QDateTime &now)
{
    CompanyOverview out;
    const QSet<QString> recent = recentSaleBranchIds(sales, now);
    for (const Company &c : companies) {
        qsizetype count = 0;
        for (const Branch &b : allBranches)
            count += b.companyId == c.id ? 1 : 0;
        out.companies.push_back({c, avatarInitial(c.name), count, branchCountText(count)});
    }
    for (const Branch &b : allBranches) {
        BranchCard card;
        card.branch = b;
        card.companyName = QStringLiteral("Unknown company");
        for (const Company &c : companies) {
            if (c.id == b.companyId) {
                card.companyName = c.name;
                break;
            }
        }
        card.recentSale = recent.contains(b.id);
        // A recent sale outweighs isBranchOnline(), even where the till's explicit flag says
        // offline.
        card.live = isBranchOnline(b, now) || card.recentSale;
        if (b.desktopId && !b.desktopId->isEmpty())
            card.desktopLine = QStringLiteral("Desktop ") + *b.desktopId
                + (card.recentSale ? QStringLiteral(" - recent sale") : QString());
        out.onlineCount += card.live ? 1 : 0;
        out.branches.push_back(std::move(card));
    }
    return out;
}

} // namespace tarnvale::company
