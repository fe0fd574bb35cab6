#include "app/core/AppContext.h"

namespace tarnvale::app {

AppContext::AppContext(const QString &settingsFolder, std::unique_ptr<store::CredentialStore> credentials,
                       QObject *parent)
    : QObject(parent),
      m_settingsFolder(settingsFolder),
      m_box(store::BoxFile::open(settingsFolder, QStringLiteral("settings"))),
      m_credentials(std::move(credentials)),
      m_settings(std::make_unique<store::SettingsStore>(*m_box, *m_credentials))
{
}

AppContext::~AppContext() = default;

} // namespace tarnvale::app
