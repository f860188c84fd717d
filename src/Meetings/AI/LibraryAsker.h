#pragma once

#include "Meetings/AI/LibraryAnswer.h"
#include "Meetings/AI/LibraryAskPrompt.h"
#include "Meetings/AI/LibraryAskRetrieval.h"
#include "Meetings/AI/MeetingChat.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Database;
class MeetingSearchIndex;

// Answers one question across all meetings and notes through the relay
// (task "library_ask"), with the numbered sources the answer may cite.
// Its fields are fixed at creation, so overlapping questions do not meet.
class LibraryAsker
{
public:
    using Clock = std::function<QDateTime()>;

    LibraryAsker(
        std::shared_ptr<Database> database, std::shared_ptr<MeetingSearchIndex> index,
        MeetingChat chat, MeetingChat::RouteProvider route,
        Clock now = [] { return QDateTime::currentDateTime(); }, LibraryCalendar calendar = {});

    // Nothing for an empty question; every other outcome is an answer.
    QCoro::Task<std::optional<LibraryAnswer>> ask(QString question);

    QCoro::Task<LibraryAskContext> context(QString question);

private:
    QCoro::Task<LibraryAskContext> topicContext(QStringList terms);
    QCoro::Task<LibraryAskContext> dateContext(std::optional<QStringList> terms,
                                               std::optional<DateInterval> period);
    QCoro::Task<LibraryAskContext> notesOnlyContext();
    QCoro::Task<QList<NoteRecord>> topicNotes(QStringList terms, int limit);
    QCoro::Task<QList<NoteRecord>> dateNotes(std::optional<QStringList> terms,
                                             std::optional<DateInterval> period);
    QCoro::Task<LibraryAskSource> hitSource(MeetingRecord meeting, QList<SearchHit> hits);

    std::shared_ptr<Database> m_database;
    std::shared_ptr<MeetingSearchIndex> m_index;
    MeetingChat m_chat;
    MeetingChat::RouteProvider m_route;
    Clock m_now;
    LibraryCalendar m_calendar;
};
