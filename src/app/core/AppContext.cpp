#include "app/core/AppContext.h"

#include <QQmlEngine>

namespace tarnvale::app {

AppContext::AppContext(const QString &settingsFolder, std::unique_ptr<store::CredentialStore> credentials,
                       const QUrl &baseUrl, QObject *parent)
    : QObject(parent),
      m_settingsFolder(settingsFolder),
      m_box(store::BoxFile::open(settingsFolder, QStringLiteral("settings"))),
      m_credentials(std::move(credentials)),
      m_settings(std::make_unique<store::SettingsStore>(*m_box, *m_credentials)),
      m_client(std::make_unique<api::ApiClient>(
          baseUrl,
          api::AuthInterceptor([s = m_settings.get()] { return s->loadToken(); },
                               [s = m_settings.get()] { return s->clearSession(); }))),
      m_account(std::make_unique<auth::AccountService>(*m_client)),
      m_auth(std::make_unique<auth::AuthController>(*m_account, *m_settings)),
      m_companies(std::make_unique<company::CompanyService>(*m_client)),
      m_scope(std::make_unique<company::ScopeController>(*m_companies, *m_settings)),
      m_preferences(std::make_unique<settings::Preferences>(*m_settings)),
      m_router(std::make_unique<Router>())
{
    // A new business day or data range reloads the scoped data, as a new scope does.
    connect(m_preferences.get(), &settings::Preferences::dataInvalidated, m_scope.get(),
            &company::ScopeController::invalidateData);
}

AppContext::~AppContext() = default;

namespace {
constexpr const char *kEngineProperty = "tarnvaleContext";
}

void AppContext::attachTo(QQmlEngine &engine)
{
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject *>(this));
}

AppContext &AppContext::of(QJSEngine *engine)
{
    auto *context = qobject_cast<AppContext *>(engine->property(kEngineProperty).value<QObject *>());
    Q_ASSERT_X(context, "AppContext::of", "the engine was not given a container");
    return *context;
}

} // namespace tarnvale::app
