#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "Meetings/ChunkAccumulator.h"
#include "Meetings/MeetingLiveUpdate.h"
#include "Meetings/MeetingTranscribing.h"
#include "Meetings/SpeechDetecting.h"
#include "Meetings/UtteranceSegmenter.h"
#include "Support/AsyncChannel.h"

#include <QFuture>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class MeetingSpeechTranscribing;

// Transcribes both tracks of a recording meeting while it records: per track
// a voice detector over chunks of 4,096 samples, an utterance segmenter,
// previews of the utterance in progress and one final pass per utterance on
// the speech engine; every final segment is saved at once and published.
// finish() drains both tracks and applies the echo filter.
//
// feed() may be called from any thread and never waits. Everything else
// runs on the thread that created the transcriber (the engine's thread);
// the per-block work there is bookkeeping, the detector and the engine do
// their work on their own threads. Create it through std::make_shared.
class MeetingTranscriber final : public MeetingTranscribing,
                                 public std::enable_shared_from_this<MeetingTranscriber>
{
public:
    using DetectorFactory =
        std::function<QCoro::Task<std::shared_ptr<SpeechDetecting>>(MeetingTrack)>;

    struct TrackState
    {
        ChunkAccumulator accumulator;
        UtteranceSegmenter segmenter;
        std::shared_ptr<SpeechDetecting> detector;
        std::shared_ptr<SpeechStreamState> vadState;
        int64_t received = 0;
        int64_t nextDetectorAttempt = 0;
        bool vadFailing = false;
    };

    MeetingTranscriber(QUuid meetingID, std::optional<QString> language,
                       std::shared_ptr<MeetingSpeechTranscribing> engine,
                       DetectorFactory detectorFactory, Save save,
                       UtteranceSegmenter::Config config);
    ~MeetingTranscriber() override;

    void feed(const std::vector<float> &samples, MeetingTrack track) override;
    QCoro::Task<void> start() override;
    QCoro::Task<MeetingTranscription> finish() override;
    MeetingUpdateStream &updates() override { return m_updates; }

    // Samples handed in and not yet taken up; any thread.
    int64_t backlog(MeetingTrack track) const;

private:
    using Input = AsyncChannel<std::vector<float>>;

    static QCoro::Task<void> consume(std::weak_ptr<MeetingTranscriber> weak,
                                     std::shared_ptr<Input> input, MeetingTrack track);
    QCoro::Task<void> process(std::vector<float> buffer, MeetingTrack track);
    QCoro::Task<void> processChunk(std::vector<float> chunk, MeetingTrack track,
                                   int64_t chunksLeft);
    QCoro::Task<void> handle(std::vector<UtteranceSegmenter::Output> outputs, MeetingTrack track,
                             bool allowPartials);
    QCoro::Task<void> transcribeFinal(int64_t start, std::vector<float> samples,
                                      MeetingTrack track);
    QCoro::Task<void> obtainDetector(MeetingTrack track);
    void reportProblem();
    QCoro::Task<MeetingTranscription> closeAll();
    void startConsumers();
    int64_t queued(MeetingTrack track) const;

    MeetingUpdateStream m_updates{256};
    std::map<MeetingTrack, std::shared_ptr<Input>> m_inputs;
    mutable std::mutex m_queuedLock;
    std::map<MeetingTrack, int64_t> m_queued;

    const QUuid m_meetingID;
    const std::optional<QString> m_language;
    const std::shared_ptr<MeetingSpeechTranscribing> m_engine;
    const DetectorFactory m_detectorFactory;
    const Save m_save;

    std::map<MeetingTrack, TrackState> m_tracks;
    std::vector<QCoro::Task<void>> m_consumers;
    std::optional<QFuture<MeetingTranscription>> m_finishing;
    QList<MeetingSegmentRecord> m_segments;
    std::set<MeetingTrack> m_tracksWithoutDetector;
    bool m_passFailing = false;
    std::optional<MeetingLiveUpdate::Problem> m_reportedProblem;
};
