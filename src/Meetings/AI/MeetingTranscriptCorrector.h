#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/AI/MeetingChat.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <exception>

// Sends one meeting's transcript to the relay in numbered batches, at most
// three at a time, and collects the accepted line corrections. Keeps no
// state between calls; the thread that awaits it makes the calls.
class MeetingTranscriptCorrector
{
public:
    static constexpr int batchesInFlight = 3;

    struct Result
    {
        // In the order the batches finished, batch order within one.
        QList<MeetingSegmentRecord> changes;
        QString model;
        // The first failure in finishing order, when some batches (not
        // all) failed; null otherwise.
        std::exception_ptr firstFailure;
        qsizetype failedBatches = 0;
        qsizetype batchCount = 0;
    };

    MeetingTranscriptCorrector(MeetingChat chat, MeetingChat::RouteProvider routeProvider);

    // Throws MeetingSummaryError::noKey without a relay route (before
    // anything else), or the first failure when every batch failed.
    QCoro::Task<Result> correct(MeetingRecord meeting, QList<MeetingSegmentRecord> segments,
                                QStringList glossary) const;

private:
    MeetingChat m_chat;
    MeetingChat::RouteProvider m_routeProvider;
};
