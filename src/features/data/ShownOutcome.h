#pragma once

#include "api/Failure.h"

#include <QDateTime>

#include <optional>

namespace tarnvale::data {

// The loading state every data screen shows.
enum class LoadStatus { loading, ready, failed };

// What a screen's loads have put on view, and the one rule they all follow:
// a failure after a value was shown leaves that value standing, stale,
// until a load succeeds; a failure with nothing shown is the error view.
// Scoped holders and the loads without one (one shift's summary, the
// company overview) keep one each.
struct ShownOutcome {
    LoadStatus status = LoadStatus::loading;
    // Why the load failed, while nothing is shown (failed).
    std::optional<api::Failure> failure;
    // Why the latest load failed while a value stayed on view (ready).
    std::optional<api::Failure> staleFailure;
    // When the value shown was brought in; invalid while none is.
    QDateTime updatedAt;

    void succeeded(QDateTime at = QDateTime::currentDateTime())
    {
        status = LoadStatus::ready;
        failure.reset();
        staleFailure.reset();
        updatedAt = std::move(at);
    }

    void failed(api::Failure why)
    {
        if (status == LoadStatus::ready) {
            staleFailure = std::move(why);
        } else {
            failure = std::move(why);
            status = LoadStatus::failed;
        }
    }

    // Nothing shown any more: loading afresh.
    void forget() { *this = ShownOutcome(); }
};

} // namespace tarnvale::data
