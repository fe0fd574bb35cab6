#pragma once

#include <QString>

namespace tarnvale::auth {

// The checks of the sign-in and sign-up fields, on the raw text: the
// message to show under the field, or an empty text when it is accepted.
namespace checks {

QString email(const QString &text);
QString password(const QString &text);
QString name(const QString &text);
QString confirmPassword(const QString &text, const QString &password);

} // namespace checks
} // namespace tarnvale::auth
