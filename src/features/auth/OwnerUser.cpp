#include "features/auth/OwnerUser.h"

#include "api/JsonText.h"

namespace tarnvale::auth {

std::optional<OwnerUser> OwnerUser::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue email = object.value(QLatin1String("email"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue role = object.value(QLatin1String("role"));
    if (!id.isString() || !email.isString() || !name.isString())
        return std::nullopt;
    if (!role.isString() && !role.isNull() && !role.isUndefined())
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
