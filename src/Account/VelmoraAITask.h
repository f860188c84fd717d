#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Names a meeting or library AI task for the account relay, which holds
// the task's instructions. Rides in the chat request body under bodyKey.
struct VelmoraAITask
{
    enum class Kind { meetingNotes, meetingAsk, libraryAsk, transcriptCorrection };

    static constexpr const char *bodyKey = "velmora_task";

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &raw);

    Kind kind = Kind::meetingAsk;
    // The meeting-notes template's identifier; absent for the other kinds.
    std::optional<QString> templateID;

    // {"kind": raw value, "template": text only when present}.
    QJsonObject toJson() const;

    bool operator==(const VelmoraAITask &) const = default;
};
