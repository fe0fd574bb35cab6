/*
 * Answers GET requests about one branch's sales, shifts, expenses and analytics from the store.
 * Each handler first has ownedBranch check the caller's right to the branch, then reads the time
 * window or shift id and queries the store. The helpers refuse by throwing Refusal, so they have
 * to run inside answer(), which turns the throw into a response. Sales go out through SalesStream;
 * the other answers are built whole in a JsonOut buffer.
 */
#include "Reports.h"

#include "Http.h"
#include "SalesStream.h"

#include <QDateTime>
#include <QUrlQuery>

#include <algorithm>

namespace tarnvale::service {

namespace {

std::optional<qint64> instantOf(const QString &text)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    // setTimeSpec relabels the clock reading without shifting it: 2024-05-01T01:00:00 becomes
    // 01:00 UTC whatever zone the server runs in.
    if (at.timeSpec() == Qt::LocalTime)
        at.setTimeSpec(Qt::UTC); // an instant without a zone is read as UTC
    return at.toMSecsSinceEpoch();
}

ProductNames namesOf(Store &store, const QString &companyId)
{
    ProductNames names;
    for (const Product &p : store.productsOf(companyId))
        names.emplace(p.id.toStdString(), p.name.toStdString());
    return names;
}

} // namespace

// The handlers capture this, so the Reports object has to outlive the server's use of these
// routes. The sales route alone takes the responder, because its body is streamed instead of
// returned.
void Reports::install(QHttpServer &server)
{
    using Method = QHttpServerRequest::Method;
    server.route("/api/v1/sales/branch/<arg>", Method::Get,
                 [this](const QString &branch, const QHttpServerRequest &r,
                        QHttpServerResponder &&responder) { sales(branch, r, responder); });
    server.route("/api/v1/shifts/branch/<arg>", Method::Get,
                 [this](const QString &branch, const QHttpServerRequest &r) { return shifts(branch, r); });
    server.route("/api/v1/shifts/branch/<arg>/<arg>/summary", Method::Get,
                 [this](const QString &branch, const QString &shift, const QHttpServerRequest &r) {
                     return shiftSummary(branch, shift, r);
                 });
    server.route("/api/v1/expenses/branch/<arg>", Method::Get,
                 [this](const QString &branch, const QHttpServerRequest &r) { return expenses(branch, r); });
    server.route("/api/v1/analytics/summary/branch/<arg>", Method::Get,
                 [this](const QString &branch, const QHttpServerRequest &r) { return summary(branch, r); });
    server.route(
        "/api/v1/analytics/top-products/branch/<arg>", Method::Get,
        [this](const QString &branch, const QHttpServerRequest &r) { return topProducts(branch, r); });
}

// A bound missing from the query keeps the value Window starts with, while one that is present but
// empty fails to parse and is refused with 400.
Window Reports::windowOf(const QHttpServerRequest &request)
{
    const QUrlQuery query = request.query();
    Window window;
    for (const auto &[name, bound] :
         {std::pair{QStringLiteral("start"), &window.from}, std::pair{QStringLiteral("end"), &window.to}}) {
        if (!query.hasQueryItem(name))
            continue;
        const auto at = instantOf(query.queryItemValue(name, QUrl::FullyDecoded));
        if (!at)
            throw Refusal{
                Status::BadRequest,
                QStringLiteral("%1 must be an ISO 8601 instant such as 2024-05-01T01:00:00.000Z").arg(name)};
        *bound = *at;
    }
    return window;
}

// The checks run in a fixed order: body size (413), caller (401), branch (404), company owner
// (403). A caller who isn't recognised is therefore refused before any branch is looked up, and a
// branch whose company can't be found is refused like one owned by somebody else.
Branch Reports::ownedBranch(const QHttpServerRequest &request, const QString &branchId)
{
    limitBody(request);
    const auto owner = m_accounts.ownerOfHeader(request.value("Authorization"), m_now());
    if (!owner)
        throw Refusal{Status::Unauthorized, QStringLiteral("Unauthorized")};
    const auto branch = m_store.branch(branchId);
    if (!branch)
        throw Refusal{Status::NotFound, QStringLiteral("Branch not found")};
    const auto company = m_store.company(branch->companyId);
    if (!company || company->ownerId != owner->id)
        throw Refusal{Status::Forbidden, QStringLiteral("You do not have access to this branch")};
    return *branch;
}

void Reports::sales(const QString &branchId, const QHttpServerRequest &request,
                    QHttpServerResponder &responder)
{
    // Refusals are answered before anything is sent.
    std::optional<std::pair<Branch, Window>> asked;
    // answer() has to return a response, so success yields a placeholder that is dropped; whether
    // asked was filled is the real result. Both calls finish before the pair is built, so a throw
    // from either leaves it empty and the refusal, or the 500, is written instead.
    QHttpServerResponse refused = answer([&] {
        Branch branch = ownedBranch(request, branchId); // who asks comes first
        asked.emplace(std::move(branch), windowOf(request));
        return QHttpServerResponse(Status::Ok);
    });
    if (!asked)
        return refused.write(std::move(responder));
    const auto &[branch, window] = *asked;
    SalesStream::start(m_store, branch, window, SalesStream::acceptsGzip(request.value("Accept-Encoding")),
                       responder);
}

ShiftFigures Reports::figuresOf(const Shift &shift)
{
    ShiftFigures f;
    f.shift = shift;
    // A shift still open has no end yet, so its window runs to a millisecond past the present and
    // its figures can change from one call to the next.
    const Window during{shift.openedMs, shift.closedMs.value_or(m_now() + 1)};
    f.sales = m_store.salesTotals(shift.branchId, during);
    f.methods = m_store.takingsByMethod(shift.branchId, during);
    for (const Expense &e : m_store.expensesOf(shift.branchId, during)) {
        ++f.expenseCount;
        f.expensesTotal += e.amountCents;
    }
    qint64 cashTakings = 0;
    for (const MethodTotal &m : f.methods)
        if (m.method == QLatin1String("cash"))
            cashTakings += m.total;
    // What the drawer should hold, in cents: opening 15000 plus cash takings 40000, less expenses
    // 2500 and wages 5000, gives 47500. With a variance of -3500 a closed shift ends at 44000; an
    // open one has no closing cash set here.
    f.expectedCash = shift.openingCash + cashTakings - f.expensesTotal - shift.wagesPaid;
    if (shift.closedMs)
        f.closingCash = f.expectedCash + shift.cashVariance;
    return f;
}

// The window only chooses which shifts are listed: figuresOf covers each one's own span, not cut
// to the window. It also makes three store queries per shift, so the work grows with the length of
// the list.
QHttpServerResponse Reports::shifts(const QString &branchId, const QHttpServerRequest &request)
{
    return answer([&] {
        const Branch branch = ownedBranch(request, branchId);
        const Window window = windowOf(request);
        const Spelling spelling(branch);
        JsonOut out;
        spelling.beginList(out, ListKind::Shifts);
        // As a till's back office lists them: every shift open during the
        // window, so one that opened before it comes too.
        for (const Shift &s : m_store.shiftsDuring(branch.id, window))
            spelling.shift(out, figuresOf(s));
        spelling.endList(out, ListKind::Shifts);
        return jsonResponse(out.take());
    });
}

QHttpServerResponse Reports::shiftSummary(const QString &branchId, const QString &shiftId,
                                          const QHttpServerRequest &request)
{
    return answer([&] {
        const Branch branch = ownedBranch(request, branchId);
        const auto id = Spelling::shiftRowId(shiftId);
        const auto shift = id ? m_store.shift(*id) : std::nullopt;
        // Ownership was checked only for the branch in the path, so the shift has to belong to
        // that same branch. An unusable id, an unknown shift and another branch's shift all get
        // the same 404.
        if (!shift || shift->branchId != branch.id)
            throw Refusal{Status::NotFound, QStringLiteral("Shift not found")};
        JsonOut out;
        Spelling(branch).summary(out, figuresOf(*shift));
        return jsonResponse(out.take());
    });
}

QHttpServerResponse Reports::expenses(const QString &branchId, const QHttpServerRequest &request)
{
    return answer([&] {
        const Branch branch = ownedBranch(request, branchId);
        const Window window = windowOf(request);
        const Spelling spelling(branch);
        JsonOut out;
        spelling.beginList(out, ListKind::Expenses);
        for (const Expense &e : m_store.expensesOf(branch.id, window))
            spelling.expense(out, e);
        spelling.endList(out, ListKind::Expenses);
        return jsonResponse(out.take());
    });
}

QHttpServerResponse Reports::summary(const QString &branchId, const QHttpServerRequest &request)
{
    return answer([&] {
        const Branch branch = ownedBranch(request, branchId);
        const Window window = windowOf(request);
        const SalesTotals t = m_store.salesTotals(branch.id, window);
        // In cents: a subtotal of 10000 with 1000 gst and 500 service, less 800 discount and 1200
        // refunds, gives a net of 9500.
        const qint64 net = t.subtotal + t.gst + t.service + t.delivery + t.other - t.discount - t.refunds;
        JsonOut out;
        out.beginObject().key("data").beginObject();
        out.key("financials")
            .beginObject()
            .moneyField("subtotal", t.subtotal)
            .moneyField("gst_amount", t.gst)
            // The older analytics spelled this one in the plural.
            .moneyField(branch.dialect == Dialect::Legacy ? "service_charges" : "service_charge", t.service)
            .moneyField("discount_amount", t.discount)
            .moneyField("delivery_charges", t.delivery)
            .moneyField("other_charges", t.other)
            .moneyField("total_refund", t.refunds)
            .moneyField("net_sales", net)
            .endObject();
        // The average is in whole cents with the remainder dropped: 1000 over 3 sales is 333, sent
        // as 3.33. With no sales it is 0, which avoids a division by zero.
        out.key("stats")
            .beginObject()
            .field("sales_count", t.salesCount)
            .field("refund_count", t.refundCount)
            .moneyField("average_sale", t.salesCount ? t.salesTotal / t.salesCount : 0)
            .endObject();
        out.endObject().endObject();
        return jsonResponse(out.take());
    });
}

QHttpServerResponse Reports::topProducts(const QString &branchId, const QHttpServerRequest &request)
{
    return answer([&] {
        const Branch branch = ownedBranch(request, branchId);
        const Window window = windowOf(request);
        const QUrlQuery query = request.query();
        int limit = 10;
        if (query.hasQueryItem(QStringLiteral("limit"))) {
            bool ok = false;
            // toInt clears ok for empty or non-numeric text, so that is refused just like 0 or
            // 101; leaving the parameter out gives 10.
            limit = query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
            if (!ok || limit < 1 || limit > 100)
                throw Refusal{Status::BadRequest,
                              QStringLiteral("limit must be a whole number from 1 to 100")};
        }
        std::vector<ProductTotal> totals = m_store.productTotals(branch.id, window);
        // Equal revenues are ordered by product id, so the same totals give the same ranking on
        // each call. The sort has to come before the cut below, or the limit could drop the best
        // sellers.
        std::sort(totals.begin(), totals.end(), [](const ProductTotal &a, const ProductTotal &b) {
            return a.revenue != b.revenue ? a.revenue > b.revenue : a.productId < b.productId;
        });
        if (totals.size() > size_t(limit))
            totals.resize(size_t(limit));
        const ProductNames names = namesOf(m_store, branch.companyId);
        const char *idKey = branch.dialect == Dialect::Legacy ? "_id" : "id";
        JsonOut out;
        out.beginObject().key("data").beginObject().key("products").beginArray();
        for (const ProductTotal &p : totals) {
            // An amount keyed at the till has no product identifier, and a
            // product the catalogue lost has no name: both are sent without.
            const auto name = names.find(p.productId.toStdString());
            out.beginObject();
            if (!p.productId.isEmpty())
                out.field(idKey, p.productId);
            if (name != names.end() && !name->second.empty())
                out.field("name", name->second);
            // Profit is derived here and not stored with the totals: revenue 24000 less cost 9000
            // is 15000 cents, sent as 150.00.
            out.field("quantity", p.quantity)
                .moneyField("revenue", p.revenue)
                .moneyField("cost", p.cost)
                .moneyField("profit", p.revenue - p.cost)
                .endObject();
        }
        out.endArray().endObject().endObject();
        return jsonResponse(out.take());
    });
}

} // namespace tarnvale::service
