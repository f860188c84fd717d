/*
 * Shares one load among concurrent callers through m_loading and keeps a successful result in
 * m_loaded, which later calls return without going to the pool. The caller that started the load
 * also clears m_loading; the others just wait on the same future.
 */
#include "Meetings/SpeechDetectorCache.h"
#include "Support/WorkerPool.h"

#include <qcoro/qcorofuture.h>

SpeechDetectorCache::SpeechDetectorCache(Load load)
    : m_load(std::move(load))
{}

QCoro::Task<std::shared_ptr<SpeechDetecting>> SpeechDetectorCache::detector()
{
    if (m_loaded)
        co_return m_loaded;
    const bool starts = !m_loading;
    if (starts) {
        // The error travels as a value: a future finishing with an
        // exception does not resume its awaiters reliably.
        m_loading = WorkerPool::run([load = m_load]() -> Outcome {
            try {
                return {load(), nullptr};
            } catch (...) {
                return {nullptr, std::current_exception()};
            }
        });
    }
    // A copy, since the starter may reset m_loading while other callers still wait.
    QFuture<Outcome> loading = *m_loading;
    const Outcome outcome = co_await loading;
    if (starts) {
        m_loading.reset();
        if (!outcome.error && outcome.detector)
            m_loaded = outcome.detector;
    }
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if (!outcome.detector)
        throw std::runtime_error("the voice detector loaded as nothing");
    co_return outcome.detector;
}
