#pragma once

#include "Store.h"

namespace tarnvale::service {

// What a live demo run gives an owner to be told about within its first
// minutes, counted from the run's start (so the same every run):
//  - after 1 minute Market Hall's line drops for 20 minutes: no heartbeats,
//    so it shows offline ten minutes after its last contact;
//  - after 30 s Quay Street takes a catering order of 240.00, refunded in
//    full after 90 s;
//  - a cover shift opens at Quay Street at the start and closes after
//    2.5 minutes, 35.00 short.
class LiveEvents {
public:
    static constexpr qint64 kLineDropsAfterMs = 60 * 1000;
    static constexpr qint64 kLineDownForMs = 20 * 60 * 1000;
    static constexpr qint64 kOrderAfterMs = 30 * 1000;
    static constexpr qint64 kRefundAfterMs = 90 * 1000;
    static constexpr qint64 kShiftClosesAfterMs = 150 * 1000;
    static constexpr qint64 kOrderCents = 24000;
    static constexpr qint64 kShortCents = -3500;

    explicit LiveEvents(qint64 startMs) : m_startMs(startMs) { }

    // Whether `branchId`'s heartbeat is missing at `nowMs`.
    bool isSilent(const QString &branchId, qint64 nowMs) const;
    // Writes what has come due by `nowMs` (each once).
    void step(Store &store, qint64 nowMs);

private:
    qint64 m_startMs;
    int m_done = 0; // events written, in the order above
};

} // namespace tarnvale::service
