#pragma once

#include "store/BoxIo.h"

#include <array>
#include <vector>

namespace tarnvale::test {

// The settings box's file calls with chosen ones failing. Calls are counted
// per kind from 1; a fault covers one or more of them: the call fails with
// an errno, or a write comes back short (it writes part of what it was
// given and says so). Every other call is the real one. The files opened
// and not closed yet are counted too, so a test sees a leak.
class FaultyBoxIo : public store::BoxIo {
public:
    enum class Call { Open, Write, Sync, Truncate, Rename };

    // Calls `nth` .. `nth + times - 1` of `call` fail with `error`.
    FaultyBoxIo &fail(Call call, int nth, int error, int times = 1);
    // Write `nth` writes only its first `keep` bytes (at least one, and
    // fewer than it was given; a write of one byte is not shortened).
    FaultyBoxIo &shorten(int nth, qint64 keep);

    int calls(Call call) const { return m_calls[std::size_t(call)]; }
    // How many calls failed or came back short so far.
    int injected() const { return m_injected; }
    // The errno of the last call made to fail; 0 before the first.
    int lastError() const { return m_lastError; }
    int openFiles() const { return m_open; }
    // Whether every call a fault covers has been made.
    bool spent() const;

    int open(const QString &path, Mode mode) override;
    int close(int fd) override;
    qint64 write(int fd, const char *data, qint64 size, qint64 offset) override;
    int sync(int fd) override;
    int truncate(int fd, qint64 size) override;
    int rename(const QString &from, const QString &to) override;

private:
    struct Fault {
        Call call;
        int first;
        int last;
        int error; // 0: a short write
        qint64 keep;
    };
    // Counts a call of `call` and gives the fault that covers it, if any.
    const Fault *next(Call call);
    int failWith(int error);

    std::vector<Fault> m_faults;
    std::array<int, 5> m_calls{};
    int m_injected = 0;
    int m_lastError = 0;
    int m_open = 0;
};

} // namespace tarnvale::test
