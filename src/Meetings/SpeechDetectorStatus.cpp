/*
 * Moves the state from missing or failed through loading to ready or failed and emits stateChanged
 * on each real change. Because loading is set before the first suspension, a second prewarm during
 * the load returns at once.
 */
#include "Meetings/SpeechDetectorStatus.h"

#include "Transcription/TranscriptionLog.h"
#include "Support/ErrorText.h"

#include <QPointer>

SpeechDetectorStatus::SpeechDetectorStatus(Load load, std::optional<State> pinned, QObject *parent)
    : QObject(parent)
    , m_state(pinned.value_or(State::missing()))
    , m_load(std::move(load))
    , m_isPinned(pinned.has_value())
{}

void SpeechDetectorStatus::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<void> SpeechDetectorStatus::prewarm()
{
    if (m_isPinned || m_state.kind == State::Kind::loading || m_state.kind == State::Kind::ready)
        co_return;
    setState(State::loading());
    // The object can be destroyed while the load is awaited: the guard reveals that afterwards,
    // and the local copy of the callable keeps its captures alive meanwhile.
    QPointer<SpeechDetectorStatus> self(this);
    const Load load = m_load;
    std::exception_ptr failure;
    try {
        auto loading = load();
        co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        qCInfo(Log::transcription(), "Meeting voice detector ready");
        setState(State::ready());
        co_return;
    }
    const QString message = errorLogText(failure);
    qCCritical(Log::transcription(), "Meeting voice detector could not load: %s",
               qUtf8Printable(message));
    setState(State::failed(message));
}
