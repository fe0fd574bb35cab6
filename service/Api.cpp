/*
 * Serves sign-up, sign-in, profile, company and branch requests as JSON, and lets m_reports add
 * its own routes. Handlers check the request first and throw a Refusal for a bad one, which
 * answer() turns into a response. Password hashing and checking are slow, so offTheLoop() runs
 * them on a worker thread and comes back to the thread of m_mainThread, where the store and the
 * throttle are used. Whatever a later stage needs is copied into its lambda, because the handler
 * has returned by then.
 */
#include "Api.h"

#include "Http.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <sodium.h>

namespace tarnvale::service {

namespace {

// A JSON document holds an array or an object, so a value that is neither is sent as an empty
// object.
QHttpServerResponse json(const QJsonValue &value, Status status = Status::Ok)
{
    return jsonResponse(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                        : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact),
                        status);
}

constexpr qint64 kOnlineWindowMs = 10 * 60 * 1000;

QString newId(const char *prefix)
{
    // Id128 gives 32 hex digits without braces or hyphens, and the first 16 are kept: "own_" makes
    // an identifier of 20 characters.
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QJsonObject ownerJson(const Owner &o)
{
    // An owner without a role gets a null rather than an empty text, so the key is present either
    // way.
    return {{QStringLiteral("id"), o.id},
            {QStringLiteral("email"), o.email},
            {QStringLiteral("name"), o.name},
            {QStringLiteral("role"), o.role.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(o.role)}};
}

QString iso(qint64 ms)
{
    // Written in UTC with milliseconds: 0 becomes 1970-01-01T00:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Companies alternate between the current and the older spelling of the id.
QJsonObject companyJson(const Company &c, bool legacy)
{
    QJsonObject o{{QStringLiteral("name"), c.name}};
    if (!c.code.isEmpty()) // companies from before join codes have none
        o.insert(QStringLiteral("code"), c.code);
    // The older spelling also leaves out the owner, so a reader cannot count on ownerId being
    // there.
    if (legacy) {
        o.insert(QStringLiteral("_id"), c.id);
    } else {
        o.insert(QStringLiteral("id"), c.id);
        o.insert(QStringLiteral("ownerId"), c.ownerId);
    }
    return o;
}

// A branch as its till's generation spells it. Its flag and status word
// follow its last contact, by the rule the application applies: online
// while the last contact lies in the past ten minutes (so never when the
// till's clock has put it in the future).
QJsonObject branchJson(const Branch &b, const Company &company, qint64 nowMs)
{
    // A last contact of 0 stands for a till that has not reported. The time keys below are then
    // left out instead of showing 1970.
    const bool seen = b.lastSeenMs > 0;
    const qint64 age = nowMs - b.lastSeenMs;
    // Both ends count as online: an age of 0 and one of exactly 600,000 ms. One millisecond more
    // is offline.
    const bool online = seen && age >= 0 && age <= kOnlineWindowMs;
    switch (b.dialect) {
    case Dialect::Legacy: {
        // This generation nests the company as an object and sends the online flag as upper-case
        // text, not as a boolean.
        QJsonObject o{
            {QStringLiteral("_id"), b.id},
            {QStringLiteral("name"), b.name},
            {QStringLiteral("companyId"),
             QJsonObject{{QStringLiteral("_id"), company.id}, {QStringLiteral("name"), company.name}}},
            {QStringLiteral("connectionStatus"),
             online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE")},
            {QStringLiteral("online"), online ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}};
        // An identifier that reads as a whole number is sent as a number, "12" as 12, while "T-7"
        // or an empty one stays text.
        bool numeric = false;
        const qint64 desktop = b.desktopId.toLongLong(&numeric);
        o.insert(QStringLiteral("desktopId"), numeric ? QJsonValue(desktop) : QJsonValue(b.desktopId));
        // Whole seconds: the division drops the milliseconds, so 1,700,000,000,999 is sent as
        // 1,700,000,000.
        if (seen)
            o.insert(QStringLiteral("lastHeartbeatAt"), b.lastSeenMs / 1000); // seconds
        return o;
    }
    case Dialect::Mixed: {
        // Here isOnline is present but null, and the state is carried by connected and
        // desktopStatus.
        QJsonObject o{{QStringLiteral("id"), b.id},
                      {QStringLiteral("name"), b.name},
                      {QStringLiteral("companyId"), company.id},
                      {QStringLiteral("desktopId"), b.desktopId},
                      {QStringLiteral("desktopStatus"),
                       online ? QStringLiteral("Connected") : QStringLiteral("Disconnected")},
                      {QStringLiteral("connected"), online},
                      {QStringLiteral("isOnline"), QJsonValue(QJsonValue::Null)}};
        if (seen)
            o.insert(QStringLiteral("lastSeen"), b.lastSeenMs); // milliseconds
        return o;
    }
    case Dialect::Compact:
        if (!seen) // a till that has joined but never reported: nothing to say yet
            return {{QStringLiteral("id"), b.id},
                    {QStringLiteral("name"), b.name},
                    {QStringLiteral("companyId"), company.id},
                    {QStringLiteral("desktopId"), b.desktopId}};
        // Once it has reported, a Compact till is spelled like a Current one, by the object built
        // after the switch.
        break;
    case Dialect::Current:
        break;
    }
    QJsonObject o{{QStringLiteral("id"), b.id},
                  {QStringLiteral("name"), b.name},
                  {QStringLiteral("companyId"), company.id},
                  {QStringLiteral("desktopId"), b.desktopId},
                  {QStringLiteral("status"), online ? QStringLiteral("online") : QStringLiteral("offline")},
                  {QStringLiteral("isOnline"), online}};
    if (seen)
        o.insert(QStringLiteral("lastSeenAt"), iso(b.lastSeenMs));
    return o;
}

// Runs `work` on a worker thread, then `finish` with its result on the
// thread of `context`, and answers with what `finish` returns. `work` must
// not throw; `finish` may (see answer()).
template <typename Work, typename Finish>
void offTheLoop(QObject *context, QHttpServerResponder &responder, Work work, Finish finish)
{
    using Result = std::invoke_result_t<Work>;
    // The route handler returns before the work is done, so the responder moves into a holder that
    // the continuation keeps alive. The caller's responder must not be used after this.
    auto pending = std::make_shared<PendingAnswer>(std::move(responder));
    // If work threw, this continuation would be skipped and nothing sent from here. That is why
    // the hashing lambdas catch everything and return an empty optional.
    QtConcurrent::run(std::move(work))
        .then(context, [pending, finish = std::move(finish)](Result result) mutable {
            // When the caller has gone, finish does not run either, so its effects on the store do
            // not happen: a sign-up then adds no owner.
            if (!pending->callerGone())
                pending->send(answer([&] { return finish(std::move(result)); }));
        });
}

// The fields of a JSON body, or a 400.
QJsonObject fieldsOf(const QHttpServerRequest &request)
{
    // The limit comes before bodyOf(), so that a body it refuses is not parsed.
    limitBody(request);
    const auto body = bodyOf(request);
    if (!body)
        throw Refusal{Status::BadRequest, QStringLiteral("The request body must be a JSON object")};
    return *body;
}

QString textField(const QJsonObject &body, QLatin1String key)
{
    // A missing key and a value that is not text both give an empty string, so {"name": 5} is
    // refused just as a missing name is.
    return body.value(key).toString();
}

} // namespace

// The reports get a lambda that calls m_now, not a copy of it, so both read the same clock even if
// m_now is replaced later. The lambda holds this, so the object must stay where it was built.
Api::Api(Store &store, Accounts &accounts)
    : m_store(store),
      m_accounts(accounts),
      m_now([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_reports(store, accounts, [this] { return m_now(); })
{
}

// Draws eight characters from 31, about 853 billion codes. The alphabet leaves out I, L, O, 0 and
// 1, which are easily misread. The result of uniform(n) is used as an index, so it must lie in 0
// to n - 1. Uniqueness is left to the caller.
QString Api::newJoinCode(const std::function<quint32(quint32)> &uniform)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
    QString code;
    for (int i = 0; i < 8; ++i)
        code.append(alphabet.at(int(uniform(quint32(alphabet.size())))));
    return code;
}

// The handlers capture this, so the object must outlive the server's use of them. Routes that may
// hash or check a password take the responder, because they answer later; the company and branch
// routes return their response directly.
void Api::install(QHttpServer &server)
{
    using Method = QHttpServerRequest::Method;
    server.route(
        "/api/v1/auth/signup", Method::Post,
        [this](const QHttpServerRequest &r, QHttpServerResponder &&responder) { signup(r, responder); });
    server.route(
        "/api/v1/auth/login", Method::Post,
        [this](const QHttpServerRequest &r, QHttpServerResponder &&responder) { login(r, responder); });
    server.route("/api/v1/auth/profile", Method::Put,
                 [this](const QHttpServerRequest &r, QHttpServerResponder &&responder) {
                     updateProfile(r, responder);
                 });
    server.route("/api/v1/mobile/companies", Method::Get,
                 [this](const QHttpServerRequest &r) { return answer([&] { return companies(r); }); });
    server.route("/api/v1/company", Method::Post,
                 [this](const QHttpServerRequest &r) { return answer([&] { return createCompany(r); }); });
    server.route("/api/v1/mobile/branches", Method::Get,
                 [this](const QHttpServerRequest &r) { return answer([&] { return branches(r); }); });
    m_reports.install(server);
    server.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(QByteArrayLiteral("{\"message\":\"Not found\"}"),
                        QByteArrayLiteral("application/json"), QHttpServerResponder::StatusCode::NotFound);
    });
}

void Api::signup(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    // Filled in by the checks below, which run at once inside answer(), and then copied into the
    // lambdas of the second stage.
    QString name, email, password;
    QHttpServerResponse refused = answer([&] {
        const QJsonObject body = fieldsOf(request);
        name = textField(body, QLatin1String("name")).trimmed();
        email = textField(body, QLatin1String("email")).trimmed();
        // Unlike the name and the e-mail, the password is not trimmed: spaces at its ends are part
        // of it.
        password = textField(body, QLatin1String("password"));
        if (name.isEmpty())
            throw Refusal{Status::BadRequest, QStringLiteral("Name is required")};
        if (!email.contains(QLatin1Char('@')) || email.size() > 254)
            throw Refusal{Status::BadRequest, QStringLiteral("A valid email is required")};
        // Lengths count UTF-16 units, not bytes, so six accented letters pass although they take
        // more bytes when hashed.
        if (password.size() < 6)
            throw Refusal{Status::BadRequest, QStringLiteral("Password must be at least 6 characters")};
        if (password.size() > 1024)
            throw Refusal{Status::BadRequest, QStringLiteral("Password must be at most 1024 characters")};
        if (m_store.ownerByEmail(email))
            throw Refusal{Status::Conflict, QStringLiteral("An account with this email already exists")};
        // This Ok is a marker that the checks passed. It is not sent; any other status is the
        // answer itself.
        return QHttpServerResponse(Status::Ok);
    });
    if (refused.statusCode() != Status::Ok)
        return refused.write(std::move(responder));
    offTheLoop(
        &m_mainThread, responder,
        [accounts = &m_accounts, password]() -> std::optional<QString> {
            // The failure travels back as an empty optional and is thrown again in the finishing
            // step, where answer() can turn it into a response.
            try {
                return accounts->hashPassword(password);
            } catch (...) {
                return std::nullopt;
            }
        },
        [this, name, email](std::optional<QString> hash) {
            if (!hash)
                throw StoreError("a password could not be hashed");
            // The first check spares the hashing for a known e-mail; this one decides. It runs on
            // the same thread as addOwner() with nothing in between, so two sign-ups finishing
            // together are taken one after the other.
            if (m_store.ownerByEmail(email)) // taken while hashing
                throw Refusal{Status::Conflict, QStringLiteral("An account with this email already exists")};
            m_store.addOwner({newId("own_"), email, name, QStringLiteral("owner"), *hash});
            return message(QStringLiteral("Account created"), Status::Created);
        });
}

void Api::login(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    QString email, password, hash;
    std::optional<QString> ownerId;
    QHttpServerResponse refused = answer([&] {
        const QJsonObject body = fieldsOf(request);
        email = textField(body, QLatin1String("email")).trimmed();
        password = textField(body, QLatin1String("password"));
        // Asked before the owner is looked up, so an e-mail that must wait costs no password
        // check.
        if (const auto wait = m_throttle.waitFor(email, m_now())) {
            // Both figures are rounded up, so that nobody is told to return too early. A wait of
            // 61,000 ms gives (61,000 + 59,999) / 60,000 = 2 minutes in the text and 61 seconds in
            // Retry-After.
            QHttpServerResponse slowDown
                = message(QStringLiteral("Too many failed sign-ins for this email. Try again in %1 minutes.")
                              .arg(qMax<qint64>(1, (*wait + 59999) / 60000)),
                          Status::TooManyRequests);
            slowDown.setHeader(QByteArrayLiteral("Retry-After"), QByteArray::number((*wait + 999) / 1000));
            return slowDown;
        }
        const auto owner = m_store.ownerByEmail(email);
        ownerId = owner ? std::optional(owner->id) : std::nullopt;
        // An unknown e-mail is checked against a decoy so that it takes as long.
        hash = owner ? owner->passwordHash : m_accounts.decoyHash();
        return QHttpServerResponse(Status::Ok);
    });
    if (refused.statusCode() != Status::Ok)
        return refused.write(std::move(responder));
    offTheLoop(
        &m_mainThread, responder, [hash, password] { return Accounts::verifyPassword(hash, password); },
        [this, email, ownerId](bool matches) {
            // The owner is read again by identifier, since the record may have changed during the
            // check. Without an ownerId the hash was the decoy, and the sign-in fails whatever the
            // check says.
            const auto owner = ownerId && matches ? m_store.ownerById(*ownerId) : std::nullopt;
            if (!owner) {
                // An unknown e-mail and a wrong password both count as a failure and get the same
                // answer, so the reply does not tell which of the two it was.
                m_throttle.failed(email, m_now());
                return message(QStringLiteral("Invalid email or password"), Status::Unauthorized);
            }
            m_throttle.succeeded(email);
            return json(QJsonObject{{QStringLiteral("token"), m_accounts.issueToken(owner->id, m_now())},
                                    {QStringLiteral("user"), ownerJson(*owner)}});
        });
}

void Api::updateProfile(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    std::optional<Owner> owner;
    std::optional<QString> name;
    std::optional<QString> password;
    QHttpServerResponse refused = answer([&] {
        limitBody(request);
        owner = m_accounts.ownerOfHeader(request.value("Authorization"), m_now());
        if (!owner)
            throw Refusal{Status::Unauthorized, QStringLiteral("Unauthorized")};
        const QJsonObject body = fieldsOf(request);
        // A key that is absent leaves its field as it is. A key that is present must hold a usable
        // value: a null or a number reads as empty text and is refused.
        if (body.contains(QLatin1String("name"))) {
            const QString n = textField(body, QLatin1String("name")).trimmed();
            if (n.isEmpty())
                throw Refusal{Status::BadRequest, QStringLiteral("Name cannot be empty")};
            name = n;
        }
        if (body.contains(QLatin1String("password"))) {
            const QString p = textField(body, QLatin1String("password"));
            if (p.size() < 6)
                throw Refusal{Status::BadRequest, QStringLiteral("Password must be at least 6 characters")};
            if (p.size() > 1024)
                throw Refusal{Status::BadRequest, QStringLiteral("Password must be at most 1024 characters")};
            password = p;
        }
        return QHttpServerResponse(Status::Ok);
    });
    if (refused.statusCode() != Status::Ok)
        return refused.write(std::move(responder));
    // Shared by both roads below, at once or after hashing, so it holds copies and no reference to
    // the handler's locals. An empty hash means that no new password was given.
    const auto finish = [this, id = owner->id, name](std::optional<QString> hash) {
        m_store.updateOwner(id, name, hash);
        return json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Profile updated")},
                                {QStringLiteral("user"), ownerJson(*m_store.ownerById(id))}});
    };
    // Without a new password nothing is slow, so the answer is written before the handler returns.
    if (!password)
        return answer([&] { return finish(std::nullopt); }).write(std::move(responder));
    offTheLoop(
        &m_mainThread, responder,
        [accounts = &m_accounts, p = *password]() -> std::optional<QString> {
            try {
                return accounts->hashPassword(p);
            } catch (...) {
                return std::nullopt;
            }
        },
        [finish](std::optional<QString> hash) {
            // This must stop here: handing the empty optional on to finish would look like a
            // request without a password and be answered as a successful update.
            if (!hash)
                throw StoreError("a password could not be hashed");
            return finish(hash);
        });
}

QHttpServerResponse Api::companies(const QHttpServerRequest &request)
{
    const auto owner = m_accounts.ownerOfHeader(request.value("Authorization"), m_now());
    if (!owner)
        return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
    QJsonArray out;
    // The position decides the spelling: the first company gets the current one, the second the
    // older, the third the current again. A company's spelling can therefore change when its place
    // in the list does.
    int i = 0;
    for (const Company &c : m_store.companiesOf(owner->id))
        out.append(companyJson(c, i++ % 2 == 1));
    return json(out);
}

QHttpServerResponse Api::createCompany(const QHttpServerRequest &request)
{
    const auto owner = m_accounts.ownerOfHeader(request.value("Authorization"), m_now());
    if (!owner)
        return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
    limitBody(request);
    const auto body = bodyOf(request);
    // A body that is not a JSON object and a name that is missing, blank or not text all end in
    // the same refusal.
    const QString name = body ? body->value(QLatin1String("name")).toString().trimmed() : QString();
    if (name.isEmpty())
        return message(QStringLiteral("Company name is required"), Status::BadRequest);
    QString code;
    // Draws again until the store does not know the code. randombytes_uniform() gives each of the
    // 31 characters the same chance, which a plain remainder would not. The constructor of
    // Accounts has already started libsodium.
    do {
        code = newJoinCode([](quint32 n) { return randombytes_uniform(n); });
    } while (m_store.codeTaken(code));
    const Company company{newId("cmp_"), owner->id, name, code};
    m_store.addCompany(company);
    // The new company is sent in the current spelling, even if companies() later lists it in the
    // older one.
    return json(companyJson(company, false), Status::Created);
}

QHttpServerResponse Api::branches(const QHttpServerRequest &request)
{
    const auto owner = m_accounts.ownerOfHeader(request.value("Authorization"), m_now());
    if (!owner)
        return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
    // Percent escapes are decoded in full, so cmp%5F1 is looked up as cmp_1.
    const QString companyId = request.query().queryItemValue(QStringLiteral("companyId"), QUrl::FullyDecoded);
    if (companyId.isEmpty())
        return message(QStringLiteral("companyId is required"), Status::BadRequest);
    const auto company = m_store.company(companyId);
    if (!company)
        return message(QStringLiteral("Company not found"), Status::NotFound);
    if (company->ownerId != owner->id)
        return message(QStringLiteral("You do not have access to this company"), Status::Forbidden);
    QJsonArray out;
    // The clock is read once, so that all branches of one answer are judged online or offline at
    // the same moment.
    const qint64 now = m_now();
    for (const Branch &b : m_store.branchesOf(companyId))
        out.append(branchJson(b, *company, now));
    return json(out);
}

} // namespace tarnvale::service
