#pragma once

#include "Learning/AXText.h"
#include "Support/WorkerDeadline.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

class AtspiTextReader;

// The one thread that talks to the accessibility bus (libatspi is not
// thread-safe): its own GLib main context, on which the focus tracker's
// events arrive and every request runs. Other code runs its own jobs here
// through offMain(). Made and destroyed on the main thread.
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

    // Whether the bus could be reached when the worker started.
    bool isAvailable();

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
    void loop();

    Identify m_identify;
    GMainContext *m_context = nullptr;
    GMainLoop *m_loop = nullptr;
    // Made and used on the worker thread only.
    std::unique_ptr<AtspiTextReader> m_text;
    // Answers none to every read while the bus cannot be reached.
    std::unique_ptr<AXText> m_unavailable;
    std::mutex m_startMutex;
    bool m_started = false;
    bool m_available = false;
    std::condition_variable m_startedCondition;
    std::thread m_thread;
};
