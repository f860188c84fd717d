/*
 * Runs a step and a pause in turn as a detached coroutine, which start() launches and stop() ends
 * through a shared flag. Each start() makes a new flag, so an old run still waiting sees its own
 * flag set and cannot be revived by a restart.
 */
#include "Meetings/MeetingLoop.h"

#include "Support/DetachedTask.h"

#include <QPointer>

namespace {

QCoro::Task<void> repeat(QPointer<QObject> owner, std::shared_ptr<bool> cancelled,
                         MeetingLoop::Step step, MeetingLoop::Sleep sleep,
                         std::chrono::milliseconds pause)
{
    while (!*cancelled && owner) {
        auto stepping = step();
        co_await stepping;
        // The loop may be stopped or the owner destroyed while the step waits, so both are checked
        // before `sleep` is called; the loop condition does the same after the pause.
        if (*cancelled || !owner)
            break;
        auto pausing = sleep(pause);
        co_await pausing;
    }
}

} // namespace

void MeetingLoop::start(QObject *owner, Step step, Sleep sleep, std::chrono::milliseconds pause)
{
    if (m_cancelled)
        return;
    m_cancelled = std::make_shared<bool>(false);
    const QPointer<QObject> guarded(owner);
    const std::shared_ptr<bool> cancelled = m_cancelled;
    detachTask(
        [&] { return repeat(guarded, cancelled, std::move(step), std::move(sleep), pause); });
}

void MeetingLoop::stop()
{
    if (m_cancelled)
        *m_cancelled = true;
    m_cancelled.reset();
}
