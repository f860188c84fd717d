#include "Platform/Accessibility/AtspiWorker.h"

#include "App/Log.h"
#include "Learning/LearningLog.h"
#include "Platform/Accessibility/AtspiTextReader.h"

#include <atspi/atspi.h>

namespace {

// One request of another application waits at most this long.
constexpr int requestTimeoutMs = 500;

gboolean runJob(gpointer data)
{
    (*static_cast<std::function<void()> *>(data))();
    return G_SOURCE_REMOVE;
}

class Unavailable : public AXText
{
public:
    std::optional<AXElementRef> focusedElement(qint64) override { return std::nullopt; }
    std::optional<AXElementRef> focusedChild(std::optional<qint64>) override
    {
        return std::nullopt;
    }
    AXTextSnapshot snapshot(const AXElementRef &) override { return {}; }
    std::optional<QString> value(const AXElementRef &) override { return std::nullopt; }
    std::optional<TextRange> selectedRange(const AXElementRef &) override { return std::nullopt; }
    std::optional<QString> selectedText(const AXElementRef &) override { return std::nullopt; }
    std::optional<bool> isFocused(const AXElementRef &) override { return std::nullopt; }
};

void dropJob(gpointer data)
{
    delete static_cast<std::function<void()> *>(data);
}

} // namespace

AtspiWorker::AtspiWorker(Identify identify)
    : m_identify(std::move(identify))
    , m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
{
    m_thread = std::thread([this] { loop(); });
}

AtspiWorker::~AtspiWorker()
{
    post([this] { g_main_loop_quit(m_loop); });
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void AtspiWorker::loop()
{
    g_main_context_push_thread_default(m_context);
    bool available = false;
    if (atspi_init() <= 1) {
        atspi_set_main_context(m_context);
        atspi_set_timeout(requestTimeoutMs, requestTimeoutMs);
        m_text = std::make_unique<AtspiTextReader>([identify = m_identify](qint64 pid) {
            if (!identify)
                return std::pair<std::optional<QString>, std::optional<QString>>();
            const AppName app = identify(pid);
            return std::make_pair(app.id, app.name);
        });
        available = m_text->start();
    }
    if (!available)
        qCWarning(Log::learning(), "The accessibility bus cannot be reached");
    {
        const std::lock_guard lock(m_startMutex);
        m_started = true;
        m_available = available;
    }
    m_startedCondition.notify_all();
    g_main_loop_run(m_loop);
    m_text.reset();
    if (atspi_is_initialized())
        atspi_exit();
    g_main_context_pop_thread_default(m_context);
}

bool AtspiWorker::isAvailable()
{
    std::unique_lock lock(m_startMutex);
    m_startedCondition.wait(lock, [this] { return m_started; });
    return m_available;
}

void AtspiWorker::post(std::function<void()> job)
{
    g_main_context_invoke_full(m_context, G_PRIORITY_DEFAULT, &runJob,
                               new std::function<void()>(std::move(job)), &dropJob);
}

AXText &AtspiWorker::text()
{
    if (m_text)
        return *m_text;
    if (!m_unavailable)
        m_unavailable = std::make_unique<Unavailable>();
    return *m_unavailable;
}
