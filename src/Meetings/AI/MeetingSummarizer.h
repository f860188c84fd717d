#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/AI/MeetingChat.h"
#include "Meetings/AI/MeetingTemplate.h"

#include <QCoroTask>

// Writes the AI notes of one meeting through the relay, after a template
// the relay knows by its id. No state of its own; calls do not meet.
class MeetingSummarizer
{
public:
    static constexpr int minimumWords = 5;
    static constexpr int maxTokens = 4000;

    struct Result
    {
        QString markdown;
        QString model;
        bool operator==(const Result &) const = default;
    };

    MeetingSummarizer(MeetingChat chat, MeetingChat::RouteProvider routeProvider);

    // `segments` in any order, echo ones included. Throws
    // MeetingSummaryError::noKey without a relay route, noTranscript below
    // five words of non-echo transcript, or the relay call's failure.
    QCoro::Task<Result> summarize(MeetingRecord meeting, QList<MeetingSegmentRecord> segments,
                                  MeetingTemplate notesTemplate) const;

private:
    MeetingChat m_chat;
    MeetingChat::RouteProvider m_routeProvider;
};
