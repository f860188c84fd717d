/*
 * Feeds audio into the microphone FIFO without blocking for good: write() retries between short
 * polls until its deadline, and play() calls it chunk by chunk on the player's own thread. If the
 * FIFO did not open, both give up at once.
 */
#include "support/TestMicrophone.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace TestSupport {

// With O_NONBLOCK, opening a FIFO to write fails while nobody has it open to read; m_fd is then
// -1.
TestMicrophone::TestMicrophone()
    : m_fd(::open(qgetenv("VELMORA_TEST_MIC_FIFO").constData(), O_WRONLY | O_NONBLOCK))
{}

TestMicrophone::~TestMicrophone()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TestMicrophone::write(QByteArrayView bytes, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    qsizetype written = 0;
    while (m_fd >= 0 && written < bytes.size()) {
        const ssize_t result =
            ::write(m_fd, bytes.data() + written, size_t(bytes.size() - written));
        if (result > 0) {
            written += result;
            continue;
        }
        if (result < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd descriptor{m_fd, POLLOUT, 0};
        ::poll(&descriptor, 1, int(std::min<qint64>(left.count(), 50)));
    }
    return m_fd >= 0;
}

// The thread may run at once, so it is declared after m_done, which it sets.
MicrophonePlayer::MicrophonePlayer(QByteArray audio)
    : m_thread([this, audio = std::move(audio)] { play(audio); })
{}

MicrophonePlayer::~MicrophonePlayer()
{
    m_thread.join();
}

void MicrophonePlayer::play(const QByteArray &audio)
{
    using namespace std::chrono_literals;
    TestMicrophone microphone;
    constexpr qsizetype chunk = 3200; // 100 ms
    auto next = std::chrono::steady_clock::now();
    for (qsizetype at = 0; microphone.isOpen() && at < audio.size(); at += chunk) {
        if (!microphone.write(audio.mid(at, chunk), 30s))
            break;
        // Counted from the start, not from the last write, so small delays do not add up.
        next += 100ms;
        std::this_thread::sleep_until(next);
    }
    // Also set when a write failed.
    m_done = true;
}

} // namespace TestSupport
