#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

// One periodic loop of the meeting side (call polls, calendar refreshes,
// reminders): the step runs at once, then again `pause` after each step
// ended, until the loop is stopped or its owner is gone. Main thread only.
class MeetingLoop
{
public:
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    using Step = std::function<QCoro::Task<void>()>;

    MeetingLoop() = default;
    ~MeetingLoop() { stop(); }
    MeetingLoop(const MeetingLoop &) = delete;
    MeetingLoop &operator=(const MeetingLoop &) = delete;

    // Does nothing while running. `step` and `sleep` are only called while
    // `owner` exists.
    void start(QObject *owner, Step step, Sleep sleep, std::chrono::milliseconds pause);
    // A step or pause under way ends without a next step.
    void stop();
    bool isRunning() const { return m_cancelled != nullptr; }

private:
    std::shared_ptr<bool> m_cancelled;
};
