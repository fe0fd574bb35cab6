#pragma once

#include "ScriptedServer.h"
#include "Settle.h"
#include "TempFolder.h"
#include "app/core/AppContext.h"
#include "store/Await.h"

#include <QTest>

#include <memory>

namespace tarnvale::test {

// The application's objects over a temporary settings folder, an in-memory
// credential storage and a scripted server on loopback.
struct AppFixture {
    ScriptedServer server;
    TempFolder folder;
    store::InMemoryCredentialStore *credentials = nullptr;
    std::unique_ptr<app::AppContext> context;

    explicit AppFixture(const QUrl &baseUrl = {})
    {
        auto store = std::make_unique<store::InMemoryCredentialStore>();
        credentials = store.get();
        context = std::make_unique<app::AppContext>(folder.path(), std::move(store),
                                                    baseUrl.isEmpty() ? server.baseUrl() : baseUrl);
    }

    store::SettingsStore &settings() { return context->settings(); }
    api::ApiClient &client() { return context->client(); }
    store::BoxFile &box() { return context->box(); }
    // A request of the client's own, on record (see test::settle).
    bool settle() { return test::settle(server, client()); }
};

// Runs `task` and gives back what it threw, failing the test if it threw
// nothing or something else.
template <typename E, typename T> std::optional<E> thrownBy(QCoro::Task<T> task)
{
    try {
        tarnvale::awaitBlocking(std::move(task));
    } catch (const E &e) {
        return e;
    } catch (const std::exception &e) {
        QTest::qFail(qPrintable(QStringLiteral("threw another error: %1").arg(QString::fromUtf8(e.what()))),
                     __FILE__, __LINE__);
        return std::nullopt;
    }
    QTest::qFail("threw nothing", __FILE__, __LINE__);
    return std::nullopt;
}

} // namespace tarnvale::test
