#pragma once

#include <QByteArrayView>

#include <chrono>

namespace TestSupport {

// The test session's microphone, the FIFO named in VELMORA_TEST_MIC_FIFO.
// PulseAudio reads it only while something records, so a write waits for
// room at most as long as asked instead of blocking the test for good.
class TestMicrophone
{
public:
    TestMicrophone();
    ~TestMicrophone();
    TestMicrophone(const TestMicrophone &) = delete;
    TestMicrophone &operator=(const TestMicrophone &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // False when the bytes found no room within `timeout`.
    bool write(QByteArrayView bytes, std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
};

} // namespace TestSupport
