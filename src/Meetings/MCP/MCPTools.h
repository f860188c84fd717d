#pragma once

#include "Meetings/MCP/MCPToolbox.h"
#include "Meetings/MCP/MeetingLibraryReader.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

struct MeetingRecord;
struct NoteRecord;

// The five read-only tools over the stored meetings and notes.
class MCPTools : public MCPToolbox
{
public:
    MCPTools(MeetingLibraryReader &library, QTimeZone timeZone);

    JSONValue::Array definitions() const override;
    bool knows(const QString &name) const override;
    QCoro::Task<Result> call(QString name, std::optional<JSONValue> arguments) override;

    // The "since" argument: a date (local midnight in the tools' zone) or
    // an RFC 3339 date and time; nothing for anything else.
    std::optional<QDateTime> parseDate(const QString &text) const;
    // "yyyy-MM-dd HH:mm" in the tools' zone.
    QString dateText(const QDateTime &date) const;

private:
    QCoro::Task<Result> listMeetings(JSONValue arguments);
    QCoro::Task<Result> getMeeting(JSONValue arguments);
    QCoro::Task<Result> searchMeetings(JSONValue arguments);
    QCoro::Task<Result> listNotes(JSONValue arguments);
    QCoro::Task<Result> getNote(JSONValue arguments);

    QString meetingLine(const MeetingRecord &meeting) const;
    QString noteLine(const NoteRecord &note) const;

    MeetingLibraryReader &m_library;
    QTimeZone m_timeZone;
};
