#pragma once

// What the benchmarks read of their own process's memory (Linux).

#include <QByteArray>
#include <QFile>
#include <QList>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnvale::bench {

// A line of /proc/self/status ("VmRSS:", "VmHWM:"), in MB.
inline double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}
inline double residentMb() { return statusMb("VmRSS:"); }
inline double peakMb() { return statusMb("VmHWM:"); }

// Starts the peak resident memory anew from what is resident now.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Bytes of the heap in use (allocated and not freed), whatever the allocator
// keeps in reserve.
inline double heapInUse()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
#else
    return 0;
#endif
}

} // namespace tarnvale::bench
