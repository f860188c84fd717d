#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// Removes from the microphone what the speakers played (the far end), in
// 10 ms frames of 16 kHz mono. farEnd() and process() may run on different
// threads.
class EchoCanceller
{
public:
    // Null with `reason` set when echo cancellation cannot be made.
    static std::unique_ptr<EchoCanceller> create(QString *reason);
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller &) = delete;
    EchoCanceller &operator=(const EchoCanceller &) = delete;

    void farEnd(const float *samples, size_t count);
    // Processes `samples` in place; a partial last frame waits for the next
    // call, so the output lags the input by less than 10 ms.
    std::vector<float> process(const std::vector<float> &samples);

private:
    struct Engine;
    explicit EchoCanceller(std::unique_ptr<Engine> engine);

    std::mutex m_lock;
    std::unique_ptr<Engine> m_engine;
    std::vector<float> m_farPending;
    std::vector<float> m_nearPending;
};
