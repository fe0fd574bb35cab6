/*
 * Turns one field's text into the message for it, without any state. The email and password checks
 * test for empty text first, so that an untouched field asks for input before its form is judged.
 */
#include "features/auth/FieldChecks.h"

namespace tarnvale::auth::checks {

QString email(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter your email");
    if (!text.contains(QLatin1Char('@')))
        return QStringLiteral("Please enter a valid email");
    return {};
}

QString password(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter your password");
    // size() counts UTF-16 units, so a character stored as a surrogate pair counts as two.
    if (text.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    return {};
}

QString name(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("Please enter your name") : QString();
}

QString confirmPassword(const QString &text, const QString &password)
{
    return text == password ? QString() : QStringLiteral("Passwords do not match");
}

} // namespace tarnvale::auth::checks
