/*
 * Converts an owner to and from JSON and keeps that JSON as one text record in the settings store.
 * The same fromJson reads the service's answers and the stored record, so a stored record that
 * lacks a required member reads as no user.
 */
#include "features/auth/OwnerUser.h"

#include "api/JsonText.h"

namespace tarnvale::auth {

std::optional<OwnerUser> OwnerUser::fromJson(const api::JsonValue &object)
{
    const api::JsonValue id = object["id"];
    const api::JsonValue email = object["email"];
    const api::JsonValue name = object["name"];
    const api::JsonValue role = object["role"];
    if (!id.isString() || !email.isString() || !name.isString())
        return std::nullopt;
    // A role of another type, such as a number, rejects the whole user; it is not dropped quietly.
    if (!role.isString() && !role.isNull() && !role.isMissing())
        return std::nullopt;
    OwnerUser user{id.toString(), email.toString(), name.toString(), std::nullopt};
    if (role.isString())
        user.role = role.toString();
    return user;
}

QByteArray OwnerUser::toJson() const
{
    return api::jsonObject({{QStringLiteral("id"), id},
                            {QStringLiteral("email"), email},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("role"), role}});
}

std::optional<OwnerUser> loadUser(const store::SettingsStore &settings)
{
    const auto stored = settings.loadUserRecord();
    if (!stored)
        return std::nullopt;
    const auto json = api::JsonValue::parse(stored->toUtf8());
    // Text that does not parse and JSON of the wrong shape both end as no user.
    return json ? OwnerUser::fromJson(*json) : std::nullopt;
}

QCoro::Task<void> saveUser(store::SettingsStore &settings, OwnerUser user)
{
    co_await settings.saveUserRecord(QString::fromUtf8(user.toJson()));
}

} // namespace tarnvale::auth
