/*
 * Words the log line for an outcome and stays silent when it equals the previous one, so repeated
 * builds do not repeat the line.
 */
#include "Meetings/Audio/VoiceProcessingSetup.h"

namespace VoiceProcessingSetup {

std::optional<QString> logMessage(const Outcome &outcome, const std::optional<Outcome> &previous)
{
    // Equality includes the reason, so a new reason for unavailable is logged again.
    if (previous && *previous == outcome)
        return std::nullopt;
    QString text = QStringLiteral("Meeting mic voice processing: ");
    switch (outcome.state) {
    case Outcome::State::off:
        return text + QStringLiteral("off");
    case Outcome::State::on:
        return text + QStringLiteral("on");
    case Outcome::State::unavailable:
        return text + QStringLiteral("unavailable (") + outcome.reason + QStringLiteral(")");
    }
    return std::nullopt;
}

} // namespace VoiceProcessingSetup
