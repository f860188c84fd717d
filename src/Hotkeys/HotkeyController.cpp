#include "Hotkeys/HotkeyController.h"

#include "Dictation/RecorderCoordinator.h"
#include "Dictation/ToastPresenting.h"
#include "Hotkeys/HotkeyLog.h"

#include <QPointer>

HotkeyController::HotkeyController(RecorderCoordinator &coordinator, ToastPresenting &toasts,
                                   std::function<bool()> isWidgetVisible,
                                   std::function<double()> clock, Durations durations,
                                   QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_toasts(toasts)
    , m_isWidgetVisible(std::move(isWidgetVisible))
    , m_clock(std::move(clock))
    , m_durations(durations)
{}

void HotkeyController::handleDown(double timestamp)
{
    if (m_swallowDownUntil) {
        const double until = *m_swallowDownUntil;
        m_swallowDownUntil.reset();
        if (m_clock() <= until) {
            qCDebug(Log::hotkey(), "Swallowed a down that raced its interruption");
            return;
        }
    }
    if (m_isPressed)
        return;
    if (m_lastAcceptedDownAt && timestamp - *m_lastAcceptedDownAt < m_durations.cooldown) {
        qCDebug(Log::hotkey(), "Down dropped by cooldown");
        return;
    }
    const DictationPhase phase = m_coordinator.phase();
    if (phase == DictationPhase::transcribing || phase == DictationPhase::enhancing) {
        qCDebug(Log::hotkey(), "Down ignored while processing");
        return;
    }
    m_isPressed = true;
    m_pressStartedAt = timestamp;
    m_lastAcceptedDownAt = timestamp;
    m_pressStartedRecording = phase == DictationPhase::idle;
    m_press = std::make_shared<PressedKey>();
    enqueue(m_pressStartedRecording ? Request::start : Request::stop, m_press);
}

void HotkeyController::handleUp(double timestamp, bool alone)
{
    if (!m_isPressed)
        return;
    m_isPressed = false;
    if (const std::shared_ptr<PressedKey> press = std::exchange(m_press, nullptr))
        press->release(alone);
    const bool startedRecording = std::exchange(m_pressStartedRecording, false);
    if (startedRecording && timestamp - m_pressStartedAt >= m_durations.holdThreshold)
        enqueue(Request::stop);
}

void HotkeyController::handleInterrupted()
{
    const double now = m_clock();
    if (!m_isPressed) {
        // The interruption overtook its own press on the way here.
        if (m_coordinator.phase() == DictationPhase::idle && !m_isWidgetVisible())
            m_swallowDownUntil = now + m_durations.interruptWindow;
        return;
    }
    if (m_pressStartedRecording && now - m_pressStartedAt <= m_durations.interruptWindow) {
        m_pressStartedRecording = false;
        qCInfo(Log::hotkey(), "Accidental start cancelled");
        enqueue(Request::cancel);
    }
}

void HotkeyController::handleEscape()
{
    const double now = m_clock();
    if (m_firstEscapeAt && now - *m_firstEscapeAt <= m_durations.escWindow) {
        m_firstEscapeAt.reset();
        m_escapeCancel = std::make_shared<QCoro::Task<>>(run(Request::cancel));
        return;
    }
    m_firstEscapeAt = now;
    m_toasts.showInfo(tr("Naciśnij Esc ponownie, aby anulować"));
}

void HotkeyController::enqueue(Request request, std::shared_ptr<PressedKey> press)
{
    auto previous = m_lastOperation;
    auto job = [](HotkeyController *self, std::shared_ptr<QCoro::Task<>> before, Request request,
                  std::shared_ptr<PressedKey> press) -> QCoro::Task<> {
        QPointer<HotkeyController> guard(self);
        if (before && !before->isReady())
            co_await *before;
        if (!guard)
            co_return;
        auto task = self->run(request, std::move(press));
        co_await task;
    };
    m_lastOperation =
        std::make_shared<QCoro::Task<>>(job(this, previous, request, std::move(press)));
}

QCoro::Task<> HotkeyController::run(Request request, std::shared_ptr<PressedKey> press)
{
    // The phase may have changed since the request was issued.
    const DictationPhase phase = m_coordinator.phase();
    switch (request) {
    case Request::start:
        if (phase == DictationPhase::idle) {
            std::optional<QCoro::Task<>> task;
            {
                // A start runs at once up to its first wait; what it asks of
                // the windows until then is asked for the press.
                std::optional<PressedKeyContext::Acting> acting;
                if (m_presses && press)
                    acting.emplace(*m_presses, press);
                task.emplace(m_coordinator.start(TakeDestination::paste()));
            }
            co_await *task;
        }
        break;
    case Request::stop:
        if (phase == DictationPhase::recording || phase == DictationPhase::paused) {
            auto task = m_coordinator.stop();
            co_await task;
        }
        break;
    case Request::cancel:
        if (phase != DictationPhase::idle) {
            auto task = m_coordinator.cancel();
            co_await task;
        }
        break;
    }
}

QCoro::Task<> HotkeyController::settled()
{
    auto last = m_lastOperation;
    auto escape = m_escapeCancel;
    if (last && !last->isReady())
        co_await *last;
    if (escape && !escape->isReady())
        co_await *escape;
}
