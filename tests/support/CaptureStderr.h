#pragma once

#include <QByteArray>

namespace tarnvale::test {

// Collects what the process writes to stderr while it lives.
class CaptureStderr {
public:
    CaptureStderr();
    ~CaptureStderr();
    CaptureStderr(const CaptureStderr &) = delete;
    CaptureStderr &operator=(const CaptureStderr &) = delete;

    // Everything written so far.
    QByteArray text();

private:
    int m_saved = -1;
    int m_file = -1;
};

} // namespace tarnvale::test
