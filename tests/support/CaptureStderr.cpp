/*
 * Redirects the stderr descriptor itself into an unlinked temporary file, so output that bypasses
 * stdio is caught too, and restores it on destruction.
 */
#include "CaptureStderr.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tarnvale::test {

CaptureStderr::CaptureStderr()
{
    std::fflush(stderr);
    char name[] = "/tmp/tarnvale-stderr-XXXXXX";
    m_file = ::mkstemp(name);
    ::unlink(name);
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(m_file, STDERR_FILENO);
}

CaptureStderr::~CaptureStderr()
{
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    ::close(m_file);
}

QByteArray CaptureStderr::text()
{
    std::fflush(stderr);
    QByteArray out;
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    // Reading by explicit offset leaves the position shared with stderr alone, so later output
    // still appends.
    while ((n = ::pread(m_file, buf, sizeof buf, at)) > 0) {
        out.append(buf, n);
        at += n;
    }
    return out;
}

} // namespace tarnvale::test
