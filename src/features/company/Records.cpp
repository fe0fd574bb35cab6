/*
 * Turns JSON answers into Company and Branch values and decides from a branch's fields whether it
 * is online. Identity and name are strict and throw when unreadable, while a branch's state fields
 * stay optional. The list readers share one template that applies the single-record reader to the
 * items in turn.
 */
#include "features/company/Records.h"

#include "api/JsonRead.h"

namespace tarnvale::company {

namespace read = api::read;
using api::JsonValue;
using api::ReadError;

Company readCompany(const JsonValue &o)
{
    if (!o.isObject())
        throw ReadError("a company is not an object");
    Company c;
    c.id = read::requiredText(o, {"id", "_id"}, "a company's id");
    c.name = read::requiredText(o, {"name"}, "a company's name");
    const JsonValue code = read::first(o, {"code"});
    if (!code.isMissing() && !code.isString())
        throw ReadError("a company's code is not text");
    c.code = code.toString();
    // The owner's id is checked but not kept: a value that is present and not text rejects the
    // company.
    const JsonValue owner = read::first(o, {"ownerId"});
    if (!owner.isMissing() && !owner.isString())
        throw ReadError("a company's ownerId is not text");
    return c;
}

Branch readBranch(const JsonValue &o)
{
    if (!o.isObject())
        throw ReadError("a branch is not an object");
    Branch b;
    b.id = read::requiredText(o, {"id", "_id"}, "a branch's id");
    b.name = read::requiredText(o, {"name"}, "a branch's name");
    b.companyId = read::refId(read::first(o, {"companyId"}));
    b.desktopId = read::textForm(read::first(o, {"desktopId"}));
    b.status = read::textForm(
        read::first(o, {"status", "connectionStatus", "desktopStatus", "presenceStatus", "onlineStatus"}));
    // Only the first present alias is read, even when it is unreadable.
    b.isOnline
        = read::flag(read::first(o, {"isOnline", "online", "connected", "isConnected", "desktopOnline"}));
    // The order is the preference: with both lastSeen and updatedAt present, lastSeen is the one
    // read.
    b.lastSeenAt = read::instant(read::first(
        o, {"lastSeenAt", "lastSeen", "lastActiveAt", "lastHeartbeatAt", "heartbeatAt", "updatedAt"}));
    return b;
}

namespace {

// More companies or branches than any owner has: a broken answer.
constexpr size_t kMostListed = 10000;

template <typename Record, typename Reader>
std::vector<Record> readList(const JsonValue &array, Reader reader, const char *what)
{
    if (!array.isArray())
        throw ReadError(std::string("the ") + what + " answer is not a list");
    std::vector<Record> out;
    for (const JsonValue &item : read::boundedItems(array, kMostListed, what))
        out.push_back(reader(item));
    return out;
}

} // namespace

std::vector<Company> readCompanies(const JsonValue &array)
{
    return readList<Company>(array, readCompany, "companies");
}

std::vector<Branch> readBranches(const JsonValue &array)
{
    return readList<Branch>(array, readBranch, "branches");
}

bool isBranchOnline(const Branch &branch, const QDateTime &now)
{
    const QString t = branch.status.value_or(QString()).toLower();
    // An empty flag is not equal to false, so a branch without a readable flag goes on to the
    // checks below.
    if (branch.isOnline == false)
        return false;
    if (t == QLatin1String("offline") || t == QLatin1String("inactive") || t == QLatin1String("disconnected"))
        return false;
    if (!branch.lastSeenAt)
        return branch.isOnline == true || t == QLatin1String("online") || t == QLatin1String("connected")
            || t == QLatin1String("live");
    // A known contact outweighs a true flag: seen 11 minutes ago is 660'000 ms, so offline.
    // Exactly 600'000 ms still counts, and a contact later than `now` gives a negative age and
    // counts as offline.
    const qint64 ageMs = branch.lastSeenAt->msecsTo(now);
    return ageMs >= 0 && ageMs <= 600'000;
}

} // namespace tarnvale::company
