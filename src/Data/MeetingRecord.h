#pragma once

#include "Support/RawValue.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

enum class MeetingStatus { recording, processing, completed, interrupted, failed };

template<>
struct RawValues<MeetingStatus>
{
    static constexpr std::array<std::pair<MeetingStatus, const char *>, 5> table{{
        {MeetingStatus::recording, "recording"},
        {MeetingStatus::processing, "processing"},
        {MeetingStatus::completed, "completed"},
        {MeetingStatus::interrupted, "interrupted"},
        {MeetingStatus::failed, "failed"},
    }};
};

// One of the user's timestamped note lines, `at` seconds into the meeting.
struct MeetingNoteLine
{
    QUuid id;
    QString text;
    double at = 0;

    bool operator==(const MeetingNoteLine &) const = default;
};

// A question asked about the meeting, with its answer once there is one.
struct MeetingQuestion
{
    QUuid id;
    QString question;
    std::optional<QString> answer;
    std::optional<QString> error;
    std::optional<QString> model;
    QDateTime askedAt;

    // An answer that is not blank.
    bool hasAnswer() const { return answer && !answer->trimmed().isEmpty(); }
    bool operator==(const MeetingQuestion &) const = default;
};

// One meeting as it crosses the store's boundary.
struct MeetingRecord
{
    QUuid id = QUuid::createUuid();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QString title;
    MeetingStatus status = MeetingStatus::recording;
    double duration = 0;
    std::optional<QString> appName;
    QString notes;
    QList<MeetingNoteLine> noteLines;
    std::optional<QString> summary;
    std::optional<QString> summaryTemplateID;
    std::optional<QString> summaryModel;
    std::optional<QString> summaryError;
    QMap<QString, QString> speakerNames;
    bool hasAudio = true;
    QList<double> interruptions;
    std::optional<QString> transcriptModel;
    std::optional<QString> transcriptAIModel;
    std::optional<QString> transcriptError;
    std::optional<QString> calendarEventID;
    QList<QString> participants;
    QList<MeetingQuestion> questions;

    // The title to store for what the user typed: line breaks become blanks,
    // blanks and tabs are trimmed; nothing when that is empty or `current`.
    static std::optional<QString> editedTitle(const QString &typed, const QString &current);

    bool operator==(const MeetingRecord &) const = default;
};
