/*
 * Resolves the relay route, checks that enough was said, builds the prompt and makes one chat call
 * whose text becomes the notes. Failures leave as exceptions for the caller to handle.
 */
#include "Meetings/AI/MeetingSummarizer.h"

#include "Enhancement/EnhancementLog.h"
#include "Meetings/AI/MeetingNotesPrompt.h"
#include "Meetings/AI/MeetingSummaryError.h"
#include "Text/TextProcessor.h"

#include <QElapsedTimer>

MeetingSummarizer::MeetingSummarizer(MeetingChat chat, MeetingChat::RouteProvider routeProvider)
    : m_chat(std::move(chat))
    , m_routeProvider(std::move(routeProvider))
{}

QCoro::Task<MeetingSummarizer::Result>
MeetingSummarizer::summarize(MeetingRecord meeting, QList<MeetingSegmentRecord> segments,
                             MeetingTemplate notesTemplate) const
{
    // Comes before the word count, so a missing route is reported even for a meeting that is also
    // too short.
    auto resolving = MeetingChat::resolve(m_routeProvider);
    const AIRoute route = co_await resolving;
    QList<MeetingSegmentRecord> kept;
    int words = 0;
    for (const MeetingSegmentRecord &segment : segments) {
        if (!segment.isEcho) {
            kept.append(segment);
            words += WordCounter::count(segment.text);
        }
    }
    // Echo segments do not count: four words of speech plus a long echo still throw, five words
    // pass.
    if (words < minimumWords) {
        throw MeetingSummaryError::noTranscript();
    }
    const QString user = MeetingNotesPrompt::user(meeting, kept);
    QElapsedTimer clock;
    clock.start();
    auto calling = m_chat.complete(
        route, VelmoraAITask{VelmoraAITask::Kind::meetingNotes, notesTemplate.id}, user, maxTokens);
    const MeetingChat::Reply reply = co_await calling;
    // A reply cut at the cap is only logged; its text is returned like a complete one.
    if (reply.finishReason == QStringLiteral("length")) {
        qCInfo(Log::enhancement(), "Meeting notes reached the %d token cap", maxTokens);
    }
    qCInfo(Log::enhancement(), "Meeting notes ok in %lld ms with %s",
           static_cast<long long>(clock.elapsed()), qUtf8Printable(reply.model));
    co_return Result{reply.text, reply.model};
}
