#pragma once

#include <QString>

#include <stdexcept>

namespace tarnvale::app {

// A start-up step failed; what() is the reason shown to the user.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit StartupError(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromUtf8(what()); }
};

inline const QString kAppTitle = QStringLiteral("Tarnvale Owner");
inline constexpr int kMinimumWidth = 390;
inline constexpr int kMinimumHeight = 700;

// The per-user application-support directory's settings folder, created
// with any missing parents. Throws StartupError.
QString prepareSettingsFolder();

// Joins the application-support directory and the store's sub-folder with
// the platform's separator.
QString settingsFolderIn(const QString &appDataDir);

} // namespace tarnvale::app
