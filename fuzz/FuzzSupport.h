#pragma once

// What the fuzz targets share: the zone they run in and the check of a
// promise a reader's header makes. A target catches the exceptions a reader
// is documented to throw; anything else (a crash, a sanitizer report, a
// broken promise, an exception of another kind) stops the run.

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tarnvale::fuzz {

[[noreturn]] inline void broken(const char *promise, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: a reader broke its promise: %s\n", file, line, promise);
    std::fflush(stderr);
    std::abort();
}

// Zone-less times are local: read them in a zone away from UTC with
// daylight saving, whatever the machine's, as the unit tests do.
inline void useFixedZone()
{
    setenv("TZ", "America/New_York", 1);
    tzset();
}

} // namespace tarnvale::fuzz

#define FUZZ_EXPECT(condition)                                                                               \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::tarnvale::fuzz::broken(#condition, __FILE__, __LINE__);                                        \
    } while (0)
