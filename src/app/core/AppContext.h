#pragma once

#include "store/BoxFile.h"
#include "store/CredentialStore.h"
#include "store/SettingsStore.h"

#include <QObject>

#include <memory>

namespace tarnvale::app {

// Builds and owns the application's long-lived objects in dependency order.
// main() builds one over the real folder and keyring; a test builds its own
// over a temporary folder and an in-memory credential store.
class AppContext : public QObject {
    Q_OBJECT
public:
    // Opens the settings box in `settingsFolder` (throws store::BoxError,
    // store::BoxLockedError).
    AppContext(const QString &settingsFolder, std::unique_ptr<store::CredentialStore> credentials,
               QObject *parent = nullptr);
    ~AppContext() override;

    store::BoxFile &box() { return *m_box; }
    store::CredentialStore &credentials() { return *m_credentials; }
    store::SettingsStore &settings() { return *m_settings; }
    QString settingsFolder() const { return m_settingsFolder; }

private:
    QString m_settingsFolder;
    std::unique_ptr<store::BoxFile> m_box;
    std::unique_ptr<store::CredentialStore> m_credentials;
    std::unique_ptr<store::SettingsStore> m_settings;
};

} // namespace tarnvale::app
