/*
 * Faults are scripted first; then each open, write, sync, truncate or rename takes its number from
 * next() and either fails through failWith(), leaving the file untouched, or reaches the real
 * BoxIo. A short write does real work on fewer bytes.
 */
#include "FaultyBoxIo.h"

#include <algorithm>
#include <cerrno>

namespace tarnvale::test {

FaultyBoxIo &FaultyBoxIo::fail(Call call, int nth, int error, int times)
{
    // The range is inclusive: nth 4 with times 3 covers calls 4 to 6.
    m_faults.push_back({call, nth, nth + times - 1, error, 0});
    return *this;
}

FaultyBoxIo &FaultyBoxIo::shorten(int nth, qint64 keep)
{
    m_faults.push_back({Call::Write, nth, nth, 0, keep});
    return *this;
}

bool FaultyBoxIo::spent() const
{
    return std::all_of(m_faults.cbegin(), m_faults.cend(),
                       [this](const Fault &f) { return calls(f.call) >= f.last; });
}

const FaultyBoxIo::Fault *FaultyBoxIo::next(Call call)
{
    const int n = ++m_calls[std::size_t(call)];
    // Where ranges overlap, the fault added first wins.
    for (const Fault &f : m_faults) {
        if (f.call == call && n >= f.first && n <= f.last)
            return &f;
    }
    return nullptr;
}

int FaultyBoxIo::failWith(int error)
{
    ++m_injected;
    m_lastError = error;
    errno = error;
    return -1;
}

int FaultyBoxIo::open(const QString &path, Mode mode)
{
    if (const Fault *f = next(Call::Open))
        return failWith(f->error);
    const int fd = BoxIo::open(path, mode);
    // Only successful opens count, so an injected failure needs no matching close.
    if (fd >= 0)
        ++m_open;
    return fd;
}

int FaultyBoxIo::close(int fd)
{
    --m_open;
    return BoxIo::close(fd);
}

qint64 FaultyBoxIo::write(int fd, const char *data, qint64 size, qint64 offset)
{
    const Fault *f = next(Call::Write);
    if (f && f->error != 0)
        return failWith(f->error);
    // A keep of 80 on a 30-byte write becomes 29. One byte must pass whole, since clamp's upper
    // bound would be 0, below its lower bound.
    if (f && size > 1) {
        ++m_injected;
        return BoxIo::write(fd, data, std::clamp<qint64>(f->keep, 1, size - 1), offset);
    }
    return BoxIo::write(fd, data, size, offset);
}

int FaultyBoxIo::sync(int fd)
{
    if (const Fault *f = next(Call::Sync))
        return failWith(f->error);
    return BoxIo::sync(fd);
}

int FaultyBoxIo::truncate(int fd, qint64 size)
{
    if (const Fault *f = next(Call::Truncate))
        return failWith(f->error);
    return BoxIo::truncate(fd, size);
}

int FaultyBoxIo::rename(const QString &from, const QString &to)
{
    if (const Fault *f = next(Call::Rename))
        return failWith(f->error);
    return BoxIo::rename(from, to);
}

} // namespace tarnvale::test
