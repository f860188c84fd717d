#include "Platform/Accessibility/AtspiWorker.h"

#include "App/Base/Log.h"
#include "Learning/LearningLog.h"
#include "Platform/Accessibility/AtspiBus.h"
#include "Platform/Accessibility/AtspiTextReader.h"

#include <future>
#include <unistd.h>

namespace {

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
    bool setSelectedRange(const AXElementRef &, const TextRange &) override { return false; }
    std::optional<bool> isFocused(const AXElementRef &) override { return std::nullopt; }
};

std::optional<qint64> known(qint64 pid)
{
    return pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
}

} // namespace

AtspiWorker::AtspiWorker(Identify identify)
    : m_bus(AtspiBus::shared())
{
    m_bus.post([this, identify = std::move(identify)] { start(identify); });
}

AtspiWorker::~AtspiWorker()
{
    // The reader stops hearing focus events before it goes; the jobs posted
    // before this one, which may use the worker, have all run.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    m_bus.post([this, done] {
        m_text.reset();
        m_unavailable.reset();
        done->set_value();
    });
    finished.wait();
}

void AtspiWorker::start(const Identify &identify)
{
    const bool available = m_bus.isAvailable();
    if (available) {
        m_text = std::make_unique<AtspiTextReader>([identify](qint64 pid) {
            if (!identify)
                return std::pair<std::optional<QString>, std::optional<QString>>();
            const AppName app = identify(pid);
            return std::make_pair(app.id, app.name);
        });
        // Our own windows' focus says nothing of the other programs': where
        // the bus tells it (our toolkit's bridge on), the program that had
        // the focus before tells its loss too.
        m_text->setFocusFollower([this, own = qint64(getpid())](qint64 pid, bool gained) {
            if (pid == own)
                return;
            if (gained) {
                m_focusedPid = pid;
                m_lastFocusedPid = pid;
            } else {
                m_focusedPid.compare_exchange_strong(pid, 0);
            }
        });
        m_text->start(m_bus);
    } else {
        qCWarning(Log::learning(), "The accessibility bus cannot be reached");
    }
    {
        const std::lock_guard lock(m_startMutex);
        m_started = true;
        m_available = available;
    }
    m_startedCondition.notify_all();
}

bool AtspiWorker::isAvailable()
{
    std::unique_lock lock(m_startMutex);
    m_startedCondition.wait(lock, [this] { return m_started; });
    return m_available;
}

void AtspiWorker::post(std::function<void()> job)
{
    m_bus.post(std::move(job));
}

AXText &AtspiWorker::text()
{
    if (m_text)
        return *m_text;
    if (!m_unavailable)
        m_unavailable = std::make_unique<Unavailable>();
    return *m_unavailable;
}

std::optional<qint64> AtspiWorker::focusedProcess() const
{
    return known(m_focusedPid);
}

std::optional<qint64> AtspiWorker::lastFocusedProcess() const
{
    return known(m_lastFocusedPid);
}

void AtspiWorker::seekFocus()
{
    post([this] {
        if (m_text)
            m_text->seekFocus();
    });
}
