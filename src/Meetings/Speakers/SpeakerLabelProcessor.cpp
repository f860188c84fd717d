/*
 * Runs the diarizer over the `them` track of one meeting, lets SpeakerAssigner combine its turns
 * with the stored segments and writes the result back. The cheap checks come first, so a meeting
 * without that track's file or without heard speech never reaches the diarizer. From the reading
 * of the segments on, an exception of any stage ends in the one catch block, and the caller sees a
 * normal finish.
 */
#include "Meetings/Speakers/SpeakerLabelProcessor.h"

#include "App/Base/Log.h"
#include "Data/Database.h"
#include "Meetings/Speakers/SpeakerAssigner.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"
#include "Transcription/TranscriptionLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

SpeakerLabelProcessor::SpeakerLabelProcessor(std::shared_ptr<Database> database,
                                             std::shared_ptr<SpeakerDiarizing> diarizer,
                                             std::function<QString(QUuid, MeetingTrack)> trackURL,
                                             bool systemSupported)
    : m_database(std::move(database))
    , m_diarizer(std::move(diarizer))
    , m_trackURL(std::move(trackURL))
    , m_systemSupported(systemSupported)
{}

QCoro::Task<void> SpeakerLabelProcessor::process(QUuid meetingID)
{
    if (!m_systemSupported)
        co_return;
    const QString path = m_trackURL(meetingID, MeetingTrack::them);
    if (!QFileInfo::exists(path))
        co_return;
    try {
        auto reading = FutureResult::await(m_database->segments(meetingID));
        const QList<MeetingSegmentRecord> segments = co_await reading;
        // Echoes do not count as heard: if the track's segments are all echoes, the step ends
        // here, before the long diarization.
        const bool anyHeard = std::any_of(segments.begin(), segments.end(), [](const auto &s) {
            return s.track == MeetingTrack::them && !s.isEcho;
        });
        if (!anyHeard)
            co_return;
        QElapsedTimer clock;
        clock.start();
        auto diarizing = m_diarizer->diarize(path);
        const std::vector<SpeakerTurn> turns = co_await diarizing;
        const QList<MeetingSegmentRecord> labelled = SpeakerAssigner::assign(segments, turns);
        // The one write of this step comes after all labels are computed, so a failure while
        // diarizing or assigning leaves the stored segments as they were.
        auto updating = FutureResult::await(m_database->updateSegments(labelled));
        co_await updating;
        QSet<QString> labels;
        for (const MeetingSegmentRecord &segment : labelled)
            labels.insert(segment.speaker.value_or(QString()));
        qCInfo(Log::transcription(), "Meeting speakers: %lld labeled in %lld ms",
               static_cast<long long>(labels.size()), static_cast<long long>(clock.elapsed()));
    } catch (...) {
        qCCritical(Log::transcription(), "Diarization failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
    }
}
