/*
 * Runs each account call in the same steps: build a JSON body, await the request through
 * api::guarded, then check the answer's shape before any value is taken from it. objectOf and
 * userOf hold the shared checks and put the call's name at the front of the error text, so a
 * ResponseShapeError tells which call got the bad answer. The client is held by reference and must
 * outlive the service object.
 */
#include "features/auth/AccountService.h"

#include "api/JsonText.h"

namespace tarnvale::auth {

namespace {

// Names of the calls, for the shape errors.
const std::string kLogin = "login";
const std::string kSignup = "signup";
const std::string kUpdateProfile = "updateProfile";

api::JsonValue objectOf(const api::ApiResponse &response, const std::string &call)
{
    if (!response.isJson || !response.json.isObject())
        throw ResponseShapeError(call + ": the answer is not a JSON object");
    return response.json;
}

// Fails in two stages, so the text tells a value that is no object from an object that
// OwnerUser::fromJson refuses, for example one whose id is a number.
OwnerUser userOf(const api::JsonValue &value, const std::string &call)
{
    if (!value.isObject())
        throw ResponseShapeError(call + ": \"user\" is not an object");
    auto user = OwnerUser::fromJson(value);
    if (!user)
        throw ResponseShapeError(call + ": \"user\" is not an owner");
    return *user;
}

} // namespace

QCoro::Task<LoginResult> AccountService::login(QString email, QString password)
{
    // Bodies are built before the co_await: g++ 12 cannot keep an
    // initializer list's array in a coroutine frame.
    const QByteArray request
        = api::jsonObject({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    const api::ApiResponse response
        = co_await api::guarded(m_client.post(QStringLiteral("/auth/login"), request));
    const api::JsonValue body = objectOf(response, kLogin);
    const api::JsonValue token = body["token"];
    if (!token.isString())
        throw ResponseShapeError(kLogin + ": \"token\" is not text");
    // A bad user fails the whole login: userOf throws before a LoginResult exists, so the caller
    // is not left with a token alone.
    co_return LoginResult{token.toString(), userOf(body["user"], kLogin)};
}

QCoro::Task<QString> AccountService::signup(QString name, QString email, QString password)
{
    const QByteArray request = api::jsonObject({{QStringLiteral("name"), name},
                                                {QStringLiteral("email"), email},
                                                {QStringLiteral("password"), password}});
    const api::ApiResponse response
        = co_await api::guarded(m_client.post(QStringLiteral("/auth/signup"), request));
    const api::JsonValue message = objectOf(response, kSignup)["message"];
    if (message.isString())
        co_return message.toString();
    // An empty text was already returned as it stands; the default wording is for a null or absent
    // message, and any other type is an error.
    if (message.isNull() || message.isMissing())
        co_return QStringLiteral("Signup successful");
    throw ResponseShapeError(kSignup + ": \"message\" is not text");
}

QCoro::Task<OwnerUser> AccountService::updateProfile(QString name, std::optional<QString> password)
{
    // With the name "Ana" and no password the list holds one pair, so the request does not mention
    // a password; with both empty it holds none.
    std::vector<std::pair<QString, std::optional<QString>>> members;
    if (!name.isEmpty())
        members.emplace_back(QStringLiteral("name"), name);
    if (password && !password->isEmpty())
        members.emplace_back(QStringLiteral("password"), *password);
    const api::ApiResponse response
        = co_await api::guarded(m_client.put(QStringLiteral("/auth/profile"), api::jsonObject(members)));
    co_return userOf(objectOf(response, kUpdateProfile)["user"], kUpdateProfile);
}

} // namespace tarnvale::auth
