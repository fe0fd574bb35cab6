#pragma once

#include "api/Json.h"
#include "store/SettingsStore.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnvale::auth {

// The signed-in owner.
struct OwnerUser {
    QString id;
    QString email;
    QString name;
    std::optional<QString> role;

    bool operator==(const OwnerUser &) const = default;

    // Reads {"id", "email", "name", "role"}: the first three must be text,
    // "role" text or null (absent reads as none). Anything else: no user.
    static std::optional<OwnerUser> fromJson(const api::JsonValue &object);

    // {"id", "email", "name", "role"} in this order.
    QByteArray toJson() const;
};

// The owner kept in the settings box; nothing when absent or unreadable.
std::optional<OwnerUser> loadUser(const store::SettingsStore &settings);
QCoro::Task<void> saveUser(store::SettingsStore &settings, OwnerUser user);

} // namespace tarnvale::auth
