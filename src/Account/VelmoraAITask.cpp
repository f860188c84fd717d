/*
 * Converts task kinds to and from their text names and builds the JSON object that describes a
 * task.
 */
#include "Account/VelmoraAITask.h"

#include <array>
#include <utility>

namespace {

// Both conversions search this one table, so they cannot disagree. A new kind needs a row here and
// a larger array size.
constexpr std::array<std::pair<VelmoraAITask::Kind, const char *>, 4> kinds{{
    {VelmoraAITask::Kind::meetingNotes, "meeting_notes"},
    {VelmoraAITask::Kind::meetingAsk, "meeting_ask"},
    {VelmoraAITask::Kind::libraryAsk, "library_ask"},
    {VelmoraAITask::Kind::transcriptCorrection, "transcript_correction"},
}};

} // namespace

QString VelmoraAITask::rawValue(Kind kind)
{
    for (const auto &[candidate, raw] : kinds) {
        if (candidate == kind) {
            return QString::fromLatin1(raw);
        }
    }
    // A kind without a row gives a null string.
    return {};
}

std::optional<VelmoraAITask::Kind> VelmoraAITask::kindFromRawValue(const QString &raw)
{
    for (const auto &[kind, candidate] : kinds) {
        if (raw == QLatin1String(candidate)) {
            return kind;
        }
    }
    return std::nullopt;
}

QJsonObject VelmoraAITask::toJson() const
{
    QJsonObject object{{QStringLiteral("kind"), rawValue(kind)}};
    // An absent template leaves the key out entirely instead of writing a null.
    if (templateID) {
        object.insert(QStringLiteral("template"), *templateID);
    }
    return object;
}
