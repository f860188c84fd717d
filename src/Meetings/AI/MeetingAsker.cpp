/*
 * Answers a question about a single meeting and keeps the result with that meeting. ask() reads
 * the meeting and its segments, answer() checks them and calls the model, and store() appends the
 * outcome to the record. Errors thrown by answer() become the text of the stored question, so they
 * do not reach the caller as exceptions.
 */
#include "Meetings/AI/MeetingAsker.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Enhancement/EnhancementLog.h"
#include "Meetings/AI/MeetingAskPrompt.h"
#include "Meetings/AI/MeetingTranscriptRead.h"
#include "Support/FutureResult.h"
#include "Support/TextCharacters.h"
#include "Text/TextProcessor.h"
#include "Transcription/ErrorMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>

AskError::AskError(QString message, QString logName)
    : m_message(std::move(message))
    , m_logName(std::move(logName))
{}

// The message goes through translate(), while the log name stays a fixed identifier.
AskError AskError::stillRecording()
{
    return AskError(
        QCoreApplication::translate("AskError", "Zapytaj działa po zakończeniu spotkania."),
        QStringLiteral("stillRecording"));
}

AskError AskError::tooLittleConversation()
{
    return AskError(QCoreApplication::translate(
                        "AskError", "W tym spotkaniu jest za mało rozmowy, żeby odpowiedzieć."),
                    QStringLiteral("tooLittleConversation"));
}

MeetingAsker::MeetingAsker(std::shared_ptr<Database> database, MeetingChat chat,
                           MeetingChat::RouteProvider routeProvider, Clock now)
    : m_database(std::move(database))
    , m_chat(std::move(chat))
    , m_routeProvider(std::move(routeProvider))
    , m_now(std::move(now))
{}

QCoro::Task<std::optional<MeetingQuestion>> MeetingAsker::ask(QUuid meetingID,
                                                              QString question) const
{
    const QString text = TextCharacters::split(question.trimmed())
                             .mid(0, maxQuestionCharacters)
                             .join(QString())
                             .trimmed();
    if (text.isEmpty()) {
        co_return std::nullopt;
    }
    std::optional<MeetingTranscriptRead> read;
    // Without the meeting there is no record to attach a question to, so a failed read is logged
    // and ends like a blank question: no value, nothing stored.
    try {
        auto reading = MeetingTranscriptRead::read(*m_database, meetingID);
        read = co_await reading;
    } catch (...) {
        qCCritical(Log::data(), "Meeting ask could not read the meeting: %s",
                   qUtf8Printable(userMessage(std::current_exception())));
        co_return std::nullopt;
    }
    if (!read) {
        co_return std::nullopt;
    }
    MeetingQuestion asked{QUuid::createUuid(), text,         std::nullopt,
                          std::nullopt,        std::nullopt, m_now()};
    // Either the answer and model or the error gets filled in, and store() runs after both
    // outcomes. Failed questions therefore also take a place in the meeting's history.
    try {
        auto answering = answer(text, read->meeting, read->segments);
        const Answer reply = co_await answering;
        asked.answer = reply.text;
        asked.model = reply.model;
    } catch (...) {
        const QString description = userMessage(std::current_exception());
        qCCritical(Log::enhancement(), "Meeting ask failed: %s", qUtf8Printable(description));
        asked.error = description;
    }
    auto storing = store(meetingID, asked);
    co_await storing;
    co_return asked;
}

QCoro::Task<MeetingAsker::Answer> MeetingAsker::answer(QString question, MeetingRecord meeting,
                                                       QList<MeetingSegmentRecord> segments) const
{
    // Checked before the route is resolved, so a running meeting is refused without that work.
    if (meeting.status == MeetingStatus::recording) {
        throw AskError::stillRecording();
    }
    auto resolving = MeetingChat::resolve(m_routeProvider);
    const AIRoute route = co_await resolving;
    QList<MeetingSegmentRecord> kept;
    // Typed notes count towards the minimum too, but echo segments do not: 10 words of notes, 30
    // of speech and 40 of echo make 40. The same filter keeps echo out of the prompt.
    int words = WordCounter::count(meeting.notes);
    for (const MeetingSegmentRecord &segment : segments) {
        if (!segment.isEcho) {
            kept.append(segment);
            words += WordCounter::count(segment.text);
        }
    }
    if (words < minimumWords) {
        throw AskError::tooLittleConversation();
    }
    const QString user = MeetingAskPrompt::user(meeting, kept, question, meeting.questions);
    QElapsedTimer clock;
    clock.start();
    auto calling =
        m_chat.complete(route, VelmoraAITask{VelmoraAITask::Kind::meetingAsk, {}}, user, maxTokens);
    const MeetingChat::Reply reply = co_await calling;
    if (reply.finishReason == QStringLiteral("length")) {
        qCInfo(Log::enhancement(), "Meeting answer reached the %d token cap", maxTokens);
    }
    qCInfo(Log::enhancement(), "Meeting ask ok in %lld ms with %s",
           static_cast<long long>(clock.elapsed()), qUtf8Printable(reply.model));
    co_return Answer{reply.text, reply.model};
}

// A failed save is logged and not thrown, so ask() can still return the answer it has.
QCoro::Task<void> MeetingAsker::store(QUuid meetingID, MeetingQuestion question) const
{
    try {
        // The change is made on the record passed to the callback, not on the copy read before the
        // model call, which may be outdated by now. The question is captured by value so the
        // callback owns what it appends.
        auto storing =
            FutureResult::await(m_database->modifyMeeting(meetingID, [question](MeetingRecord &m) {
                m.questions.append(question);
                // Drops the oldest entries from the front; one over the cap removes just the
                // first.
                if (m.questions.size() > keptQuestions) {
                    m.questions.remove(0, m.questions.size() - keptQuestions);
                }
            }));
        co_await storing;
    } catch (...) {
        qCCritical(Log::data(), "Meeting answer could not be saved: %s",
                   qUtf8Printable(userMessage(std::current_exception())));
    }
}
