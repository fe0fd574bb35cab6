#pragma once

#include "ScriptedServer.h"
#include "api/ApiClient.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>

namespace tarnvale::test {

// The path of the marker request: nothing of the application asks for it.
inline const QString kMarkerPath = QStringLiteral("/test-marker");

inline int markerRequests(const ScriptedServer &server)
{
    return int(std::count_if(server.requests().cbegin(), server.requests().cend(),
                             [](const RecordedRequest &r) { return r.path.endsWith(kMarkerPath); }));
}

namespace detail {
inline QCoro::Task<void> askForMarker(api::ApiClient &client)
{
    try {
        co_await client.get(kMarkerPath);
    } catch (...) { // its answer does not matter, only that it was asked
    }
}
} // namespace detail

// Sends a request of the client's own and waits until the server has it on
// record; true once it has. The client sends in order, so a request the
// code under test sent before it is on record by then too: "no request"
// is read off the record, without a pause.
inline bool settle(ScriptedServer &server, api::ApiClient &client)
{
    server.on("GET", kMarkerPath, ScriptedReply::json(200, "{}"));
    // What is already queued runs first: a request it would start goes out
    // before the marker.
    QCoreApplication::processEvents();
    const int before = markerRequests(server);
    detail::askForMarker(client); // runs on by itself
    return QTest::qWaitFor([&] { return markerRequests(server) > before; }, 5000);
}

} // namespace tarnvale::test
