#include "Api.h"

#include "Http.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QUuid>

#include <sodium.h>

namespace tarnvale::service {

namespace {

QHttpServerResponse json(const QJsonValue &value, Status status = Status::Ok)
{
    return jsonResponse(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                        : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact),
                        status);
}

QString newId(const char *prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QJsonObject ownerJson(const Owner &o)
{
    return {{QStringLiteral("id"), o.id},
            {QStringLiteral("email"), o.email},
            {QStringLiteral("name"), o.name},
            {QStringLiteral("role"), o.role.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(o.role)}};
}

QString iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Companies alternate between the current and the older spelling of the id.
QJsonObject companyJson(const Company &c, bool legacy)
{
    QJsonObject o{{QStringLiteral("name"), c.name}, {QStringLiteral("code"), c.code}};
    if (legacy) {
        o.insert(QStringLiteral("_id"), c.id);
    } else {
        o.insert(QStringLiteral("id"), c.id);
        o.insert(QStringLiteral("ownerId"), c.ownerId);
    }
    return o;
}

// A branch as its till's generation spells it.
QJsonObject branchJson(const Branch &b, const Company &company, qint64 nowMs)
{
    const bool seen = b.lastSeenMs > 0;
    const bool online = b.status != QLatin1String("offline") && seen && nowMs - b.lastSeenMs <= 5 * 60 * 1000;
    switch (b.dialect) {
    case Dialect::Legacy: {
        QJsonObject o{
            {QStringLiteral("_id"), b.id},
            {QStringLiteral("name"), b.name},
            {QStringLiteral("companyId"),
             QJsonObject{{QStringLiteral("_id"), company.id}, {QStringLiteral("name"), company.name}}},
            {QStringLiteral("connectionStatus"),
             online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE")},
            {QStringLiteral("online"), online ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}};
        bool numeric = false;
        const qint64 desktop = b.desktopId.toLongLong(&numeric);
        o.insert(QStringLiteral("desktopId"), numeric ? QJsonValue(desktop) : QJsonValue(b.desktopId));
        if (seen)
            o.insert(QStringLiteral("lastHeartbeatAt"), b.lastSeenMs / 1000); // seconds
        return o;
    }
    case Dialect::Mixed: {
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

} // namespace

Api::Api(Store &store, Accounts &accounts)
    : m_store(store),
      m_accounts(accounts),
      m_now([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_reports(store, accounts, [this] { return m_now(); })
{
}

QString Api::newJoinCode(const std::function<quint32(quint32)> &uniform)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
    QString code;
    for (int i = 0; i < 8; ++i)
        code.append(alphabet.at(int(uniform(quint32(alphabet.size())))));
    return code;
}

void Api::install(QHttpServer &server)
{
    using Method = QHttpServerRequest::Method;
    server.route("/api/v1/auth/signup", Method::Post,
                 [this](const QHttpServerRequest &r) { return signup(r); });
    server.route("/api/v1/auth/login", Method::Post,
                 [this](const QHttpServerRequest &r) { return login(r); });
    server.route("/api/v1/auth/profile", Method::Put,
                 [this](const QHttpServerRequest &r) { return updateProfile(r); });
    server.route("/api/v1/mobile/companies", Method::Get,
                 [this](const QHttpServerRequest &r) { return companies(r); });
    server.route("/api/v1/company", Method::Post,
                 [this](const QHttpServerRequest &r) { return createCompany(r); });
    server.route("/api/v1/mobile/branches", Method::Get,
                 [this](const QHttpServerRequest &r) { return branches(r); });
    m_reports.install(server);
    server.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(QByteArrayLiteral("{\"message\":\"Not found\"}"),
                        QByteArrayLiteral("application/json"), QHttpServerResponder::StatusCode::NotFound);
    });
}

QHttpServerResponse Api::signup(const QHttpServerRequest &request)
{
    const auto body = bodyOf(request);
    if (!body)
        return message(QStringLiteral("The request body must be a JSON object"), Status::BadRequest);
    const QString name = body->value(QLatin1String("name")).toString().trimmed();
    const QString email = body->value(QLatin1String("email")).toString().trimmed();
    const QString password = body->value(QLatin1String("password")).toString();
    if (name.isEmpty())
        return message(QStringLiteral("Name is required"), Status::BadRequest);
    if (!email.contains(QLatin1Char('@')) || email.size() > 254)
        return message(QStringLiteral("A valid email is required"), Status::BadRequest);
    if (password.size() < 6)
        return message(QStringLiteral("Password must be at least 6 characters"), Status::BadRequest);
    if (m_store.ownerByEmail(email))
        return message(QStringLiteral("An account with this email already exists"), Status::Conflict);
    m_store.addOwner(
        {newId("own_"), email, name, QStringLiteral("owner"), m_accounts.hashPassword(password)});
    return message(QStringLiteral("Account created"), Status::Created);
}

QHttpServerResponse Api::login(const QHttpServerRequest &request)
{
    const auto body = bodyOf(request);
    if (!body)
        return message(QStringLiteral("The request body must be a JSON object"), Status::BadRequest);
    const QString email = body->value(QLatin1String("email")).toString().trimmed();
    const QString password = body->value(QLatin1String("password")).toString();
    const auto owner = m_store.ownerByEmail(email);
    if (!owner || !Accounts::verifyPassword(owner->passwordHash, password))
        return message(QStringLiteral("Invalid email or password"), Status::Unauthorized);
    return json(QJsonObject{{QStringLiteral("token"), m_accounts.issueToken(owner->id, m_now())},
                            {QStringLiteral("user"), ownerJson(*owner)}});
}

QHttpServerResponse Api::updateProfile(const QHttpServerRequest &request)
{
    const auto owner = m_accounts.ownerOfHeader(request.value("Authorization"), m_now());
    if (!owner)
        return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
    const auto body = bodyOf(request);
    if (!body)
        return message(QStringLiteral("The request body must be a JSON object"), Status::BadRequest);
    std::optional<QString> name;
    std::optional<QString> hash;
    if (body->contains(QLatin1String("name"))) {
        const QString n = body->value(QLatin1String("name")).toString().trimmed();
        if (n.isEmpty())
            return message(QStringLiteral("Name cannot be empty"), Status::BadRequest);
        name = n;
    }
    if (body->contains(QLatin1String("password"))) {
        const QString p = body->value(QLatin1String("password")).toString();
        if (p.size() < 6)
            return message(QStringLiteral("Password must be at least 6 characters"), Status::BadRequest);
        hash = m_accounts.hashPassword(p);
    }
    m_store.updateOwner(owner->id, name, hash);
    return json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Profile updated")},
                            {QStringLiteral("user"), ownerJson(*m_store.ownerById(owner->id))}});
}

QHttpServerResponse Api::companies(const QHttpServerRequest &request)
{
    const auto owner = m_accounts.ownerOfHeader(request.value("Authorization"), m_now());
    if (!owner)
        return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
    QJsonArray out;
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
    const auto body = bodyOf(request);
    const QString name = body ? body->value(QLatin1String("name")).toString().trimmed() : QString();
    if (name.isEmpty())
        return message(QStringLiteral("Company name is required"), Status::BadRequest);
    QString code;
    do {
        code = newJoinCode([](quint32 n) { return randombytes_uniform(n); });
    } while (m_store.codeTaken(code));
    const Company company{newId("cmp_"), owner->id, name, code};
    m_store.addCompany(company);
    return json(companyJson(company, false), Status::Created);
}

QHttpServerResponse Api::branches(const QHttpServerRequest &request)
{
    const auto owner = m_accounts.ownerOfHeader(request.value("Authorization"), m_now());
    if (!owner)
        return message(QStringLiteral("Unauthorized"), Status::Unauthorized);
    const QString companyId = request.query().queryItemValue(QStringLiteral("companyId"), QUrl::FullyDecoded);
    if (companyId.isEmpty())
        return message(QStringLiteral("companyId is required"), Status::BadRequest);
    const auto company = m_store.company(companyId);
    if (!company)
        return message(QStringLiteral("Company not found"), Status::NotFound);
    if (company->ownerId != owner->id)
        return message(QStringLiteral("You do not have access to this company"), Status::Forbidden);
    QJsonArray out;
    const qint64 now = m_now();
    for (const Branch &b : m_store.branchesOf(companyId))
        out.append(branchJson(b, *company, now));
    return json(out);
}

} // namespace tarnvale::service
