#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Enhancement/AIError.h"
#include "Meetings/AI/MeetingChat.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class Database;

// Why a question about a meeting got no answer, in Polish.
class AskError : public AIError
{
public:
    static AskError stillRecording();
    static AskError tooLittleConversation();

    QString errorDescription() const override { return m_message; }
    QString logName() const override { return m_logName; }
    const QString &message() const { return m_message; }

private:
    AskError(QString message, QString logName);
    QString m_message;
    QString m_logName;
};

// Answers a question about one meeting through the relay and keeps it,
// with its answer or the reason there is none, in the meeting's
// questions. Fields fixed at creation; questions in flight do not meet.
class MeetingAsker
{
public:
    static constexpr int maxQuestionCharacters = 1000;
    static constexpr int minimumWords = 5;
    static constexpr int maxTokens = 1500;
    static constexpr qsizetype keptQuestions = 50;

    using Clock = std::function<QDateTime()>;

    MeetingAsker(
        std::shared_ptr<Database> database, MeetingChat chat,
        MeetingChat::RouteProvider routeProvider,
        Clock now = [] { return QDateTime::currentDateTimeUtc(); });

    // The stored question; none for a blank question or a meeting that
    // cannot be read. Never fails.
    QCoro::Task<std::optional<MeetingQuestion>> ask(QUuid meetingID, QString question) const;

private:
    struct Answer
    {
        QString text;
        QString model;
    };
    QCoro::Task<Answer> answer(QString question, MeetingRecord meeting,
                               QList<MeetingSegmentRecord> segments) const;
    QCoro::Task<void> store(QUuid meetingID, MeetingQuestion question) const;

    std::shared_ptr<Database> m_database;
    MeetingChat m_chat;
    MeetingChat::RouteProvider m_routeProvider;
    Clock m_now;
};
