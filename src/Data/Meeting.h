#pragma once

#include "Data/MeetingRecord.h"

#include <QByteArray>

namespace Sql {
class Statement;
}

// The stored row of one meeting. Rows live only inside the Database; the
// list columns hold JSON (MeetingCoding).
struct Meeting
{
    QUuid id = QUuid::createUuid();
    QDateTime createdAt;
    QString title;
    QString status = QStringLiteral("recording");
    double duration = 0;
    std::optional<QString> appName;
    QString notes;
    QByteArray noteLinesJSON;
    std::optional<QString> summary;
    std::optional<QString> summaryTemplateID;
    std::optional<QString> summaryModel;
    std::optional<QString> summaryError;
    QByteArray speakerNamesJSON;
    bool hasAudio = true;
    QByteArray interruptionsJSON;
    std::optional<QString> transcriptModel;
    std::optional<QString> transcriptAIModel;
    std::optional<QString> transcriptError;
    std::optional<QString> calendarEventID;
    QByteArray participantsJSON;
    QByteArray questionsJSON;
    QString searchText;
    QString titleNotesSearchText;
    QDateTime updatedAt;
    QString deviceID;

    // Id and creation time from the record, the rest through apply();
    // the transcript search text starts empty.
    static Meeting make(const MeetingRecord &record, const QDateTime &now);
    // Every field but id and createdAt, the title and notes search text and
    // the change stamp; the transcript search text is left alone.
    void apply(const MeetingRecord &record, const QDateTime &now);
    void touch(const QDateTime &now);
    MeetingRecord record() const;

    static QString titleNotesSearchTextOf(const QString &title, const QString &notes);

    // All 25 columns in declaration order, from column 0.
    static Meeting read(const Sql::Statement &row);
    // The first 21 columns only: what a record is made of.
    static MeetingRecord readListed(const Sql::Statement &row);
    // Columns id, createdAt, title, status, duration, appName, notes,
    // speakerNamesJSON and hasAudio: what a found meeting's row shows; the
    // record's other fields keep their defaults.
    static MeetingRecord readShown(const Sql::Statement &row);
    // Every column in declaration order as parameters 1 to 25.
    void bind(Sql::Statement &statement) const;
};
