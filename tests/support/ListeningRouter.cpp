/*
 * Answers with a fixed text after an optional wait, and measures the take on the way, so that a
 * test can check what was heard.
 */
#include "support/ListeningRouter.h"

#include <QCoroTimer>

#include <cmath>
#include <stdexcept>

ListeningRouter::ListeningRouter(QString text)
    : spokenText(std::move(text))
{}

QCoro::Task<TranscriptionResult> ListeningRouter::transcribe(CapturedAudio audio, STTEngine,
                                                             std::optional<QString>, QStringList,
                                                             std::stop_token)
{
    ++started;
    if (delay > std::chrono::milliseconds(0))
        co_await QCoro::sleepFor(delay);
    float peak = 0;
    for (const float sample : audio.samples)
        peak = std::max(peak, std::abs(sample));
    // Kept before the silence check, so a take that fails is listed too; one without samples has
    // peak 0 and fails.
    peaks.push_back(peak);
    if (peak < silence)
        throw std::runtime_error("the take is silent");
    co_return TranscriptionResult{spokenText, QStringLiteral("stand-in"), 5, false, {}, false};
}
