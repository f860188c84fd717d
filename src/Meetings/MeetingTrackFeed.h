#pragma once

#include "App/Base/AppPaths.h"
#include "Meetings/Audio/TrackTimeline.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class MeetingTranscribing;
class TrackFileWriter;

// Keeps one track of a running meeting on the meeting clock: fills time
// without audio with silence, then hands every sample to the track file and
// the transcriber, always in the same order. Sample index 0 of the track is
// the moment the meeting was created. deliver() runs on the sources' threads.
class MeetingTrackFeed
{
public:
    // `startUptime`: the monotonic seconds at which the meeting was created.
    // No writer: the track is not recorded; no transcriber: not transcribed.
    MeetingTrackFeed(MeetingTrack track, std::shared_ptr<TrackFileWriter> writer,
                     std::shared_ptr<MeetingTranscribing> transcriber, double startUptime);

    // `session` names one continuous run of the source; `at` is the monotonic
    // time at which the block's last sample ended.
    void deliver(const std::vector<float> &samples, int64_t session, double at);
    // Later blocks are dropped; the writer's file is closed.
    void close();

    MeetingTrack track() const { return m_track; }
    // The samples handed on so far, silence included.
    int64_t delivered() const;

private:
    void handOn(const std::vector<float> &samples);

    const MeetingTrack m_track;
    const std::shared_ptr<TrackFileWriter> m_writer;
    const std::shared_ptr<MeetingTranscribing> m_transcriber;

    mutable std::mutex m_lock;
    TrackTimeline m_timeline;
    std::optional<int64_t> m_session;
    bool m_isClosed = false;
    int64_t m_delivered = 0;
};
