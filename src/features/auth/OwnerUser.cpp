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

} // namespace tarnvale::auth
