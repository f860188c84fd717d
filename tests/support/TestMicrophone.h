#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <chrono>
#include <thread>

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

// Plays bytes into the test microphone at the pace a real one would, on a
// thread of its own.
class MicrophonePlayer
{
public:
    explicit MicrophonePlayer(QByteArray audio);
    ~MicrophonePlayer();
    MicrophonePlayer(const MicrophonePlayer &) = delete;
    MicrophonePlayer &operator=(const MicrophonePlayer &) = delete;

    bool done() const { return m_done; }

private:
    void play(const QByteArray &audio);

    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace TestSupport
