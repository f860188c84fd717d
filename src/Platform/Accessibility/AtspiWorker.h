#pragma once

#include "Learning/AXText.h"
#include "Support/WorkerDeadline.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AtspiBus;
class AtspiTextReader;

// The reads of the accessibility bus, made on the bus's one thread (libatspi
// is not thread-safe), where the focus tracker's events arrive and every
// request runs. Other code runs its own jobs there through offMain(). Many
// workers may come and go in one process; they share that thread. Made and
// destroyed on any thread but the bus's; destruction waits for the jobs
// posted before it.
class AtspiWorker : public AXWorker
{
public:
    // Name and identifier of a process's application, as the desktop knows it.
    struct AppName
    {
        std::optional<QString> id;
        std::optional<QString> name;
    };
    using Identify = std::function<AppName(qint64 pid)>;

    explicit AtspiWorker(Identify identify = {});
    ~AtspiWorker() override;
    AtspiWorker(const AtspiWorker &) = delete;
    AtspiWorker &operator=(const AtspiWorker &) = delete;

    void post(std::function<void()> job) override;
    AXText &text() override;

    // Whether the bus could be reached when the process first set it up.
    bool isAvailable();
    // The bus's focus names the program in front where no window system
    // does (a Wayland session): another program than this one. Both are
    // read on any thread.
    // The process whose element the bus last reported focused, while it
    // keeps the focus: none once it reported the loss and no other gained it.
    std::optional<qint64> focusedProcess() const;
    // The process that last gained the focus, kept through a loss: a
    // toolkit drops its focus state for a moment while its text changes.
    std::optional<qint64> lastFocusedProcess() const;
    // Looks, on the bus thread, for a focus a program had before the bus
    // was followed, as if its event had come.
    void seekFocus();

    // Runs `job` here and hands its result back on the caller's thread, or
    // none when `deadline` passes first (the late result is dropped).
    template<typename T>
    QCoro::Task<std::optional<T>> offMain(std::chrono::milliseconds deadline,
                                          std::function<T()> job)
    {
        return WorkerDeadline::run<T>([this](std::function<void()> work) { post(std::move(work)); },
                                      deadline, std::move(job));
    }

private:
    void start(const Identify &identify);

    AtspiBus &m_bus;
    // Made, used and destroyed on the bus thread only.
    std::unique_ptr<AtspiTextReader> m_text;
    // Answers none to every read while the bus cannot be reached.
    std::unique_ptr<AXText> m_unavailable;
    std::mutex m_startMutex;
    bool m_started = false;
    bool m_available = false;
    std::condition_variable m_startedCondition;
    std::atomic<qint64> m_focusedPid{0};
    std::atomic<qint64> m_lastFocusedPid{0};
};
