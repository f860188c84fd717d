/*
 * Places blocks on a timeline by their end time, fills the gaps with zeros and passes everything
 * to the writer and the transcriber. One lock covers placing, filling and handing on, so
 * concurrent calls cannot mix their samples.
 */
#include "Meetings/MeetingTrackFeed.h"

#include "App/Base/Log.h"
#include "Audio/AudioLog.h"
#include "Meetings/Audio/TrackFileWriter.h"
#include "Meetings/MeetingTranscribing.h"

namespace {
constexpr double rate = 16000;

const char *trackName(MeetingTrack track)
{
    return track == MeetingTrack::me ? "me" : "them";
}
} // namespace

MeetingTrackFeed::MeetingTrackFeed(MeetingTrack track, std::shared_ptr<TrackFileWriter> writer,
                                   std::shared_ptr<MeetingTranscribing> transcriber,
                                   double startUptime)
    : m_track(track)
    , m_writer(std::move(writer))
    , m_transcriber(std::move(transcriber))
{
    m_timeline.sampleRate = rate;
    m_timeline.end = startUptime;
}

// Called with m_lock held, which also guards the count.
void MeetingTrackFeed::handOn(const std::vector<float> &samples)
{
    if (m_writer)
        m_writer->append(samples);
    if (m_transcriber)
        m_transcriber->feed(samples, m_track);
    m_delivered += static_cast<int64_t>(samples.size());
}

void MeetingTrackFeed::deliver(const std::vector<float> &samples, int64_t session, double at)
{
    if (samples.empty())
        return;
    int64_t gap = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_isClosed)
            return;
        const double duration = double(samples.size()) / rate;
        // The time given is the block's end: 1600 samples last 0.1 s, so a block ending at 12.5
        // began at 12.4.
        const double start = at - duration;
        if (!m_session || *m_session != session) {
            m_session = session;
            // Must come before place, so that the block is placed as the start of a new run.
            m_timeline.interrupt();
        }
        gap = m_timeline.place(start, duration);
        for (const int64_t chunk : TrackTimeline::silenceChunks(gap))
            handOn(std::vector<float>(size_t(chunk), 0.0f));
        handOn(samples);
    }
    if (gap >= 1)
        qCInfo(Log::audio(), "Meeting track %s: %.*f s without audio filled with silence",
               trackName(m_track), 2, double(gap) / rate);
}

void MeetingTrackFeed::close()
{
    // Waits for a delivery in progress, so nothing is appended once the writer is closed.
    std::lock_guard guard(m_lock);
    m_isClosed = true;
    if (m_writer)
        m_writer->close();
}

int64_t MeetingTrackFeed::delivered() const
{
    std::lock_guard guard(m_lock);
    return m_delivered;
}
