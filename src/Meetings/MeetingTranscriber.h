#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "Meetings/ChunkAccumulator.h"
#include "Meetings/MeetingLiveUpdate.h"
#include "Meetings/MeetingTranscribing.h"
#include "Meetings/SpeechDetecting.h"
#include "Meetings/UtteranceSegmenter.h"
#include "Support/AsyncChannel.h"
#include "Transcription/TimedTranscript.h"

#include <QFuture>
#include <QUuid>

#include <deque>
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
// previews of the utterance in progress and final passes on the speech
// engine; every final segment is saved at once and published. Finished
// utterances wait per track for the engine, one final pass at a time, the
// tracks taking turns; an utterance goes alone when nothing else of its
// track waits, otherwise the track's waiting ones share a packed pass
// (PackedPass), since every pass costs a whole window. finish() drains both
// tracks, transcribes every waiting utterance and applies the echo filter.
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
        // Finished utterances waiting for their final pass, in order.
        std::deque<UtteranceSegmenter::Final> waiting;
    };

    MeetingTranscriber(QUuid meetingID, std::optional<QString> language,
                       std::shared_ptr<MeetingSpeechTranscribing> engine,
                       DetectorFactory detectorFactory, Save save,
                       UtteranceSegmenter::Config config);
    ~MeetingTranscriber() override;

    // Off, every utterance has a pass of its own however many wait: what
    // each track's text is then depends on its audio alone, not on how far
    // the engine is behind (a recording read from files at once).
    void setPacking(bool packing) { m_packing = packing; }

    void feed(const std::vector<float> &samples, MeetingTrack track) override;
    QCoro::Task<void> start() override;
    QCoro::Task<MeetingTranscription> finish() override;
    MeetingUpdateStream &updates() override { return m_updates; }

    // How far the track's text is behind its audio, in samples: those
    // queued, and those taken up since the end of the utterances in the
    // running pass or since the start of the first one waiting. Any thread.
    int64_t backlog(MeetingTrack track) const;

private:
    using Input = AsyncChannel<std::vector<float>>;
    using Wake = AsyncChannel<bool>;

    static QCoro::Task<void> consume(std::weak_ptr<MeetingTranscriber> weak,
                                     std::shared_ptr<Input> input, MeetingTrack track);
    QCoro::Task<void> process(std::vector<float> buffer, MeetingTrack track);
    QCoro::Task<void> processChunk(std::vector<float> chunk, MeetingTrack track,
                                   int64_t chunksLeft);
    QCoro::Task<void> handle(std::vector<UtteranceSegmenter::Output> outputs, MeetingTrack track,
                             bool allowPartials);
    static QCoro::Task<void> runPasses(std::weak_ptr<MeetingTranscriber> weak,
                                       std::shared_ptr<Wake> wake);
    std::optional<MeetingTrack> nextPassTrack() const;
    QCoro::Task<void> pass(MeetingTrack track);
    QCoro::Task<void> transcribeFinal(int64_t start, std::vector<float> samples,
                                      MeetingTrack track);
    QCoro::Task<void> transcribePacked(std::vector<UtteranceSegmenter::Final> utterances,
                                       MeetingTrack track);
    // The engine's pass; a failure is logged and reported and gives no text.
    QCoro::Task<TimedTranscript> runPass(std::vector<float> samples, MeetingTrack track);
    QCoro::Task<void> store(MeetingTrack track, int64_t start, int64_t count, QString text,
                            const QList<MeetingWord> &words);
    void updateBehind(MeetingTrack track);
    QCoro::Task<void> obtainDetector(MeetingTrack track);
    void reportProblem();
    QCoro::Task<MeetingTranscription> closeAll();
    void startConsumers();
    int64_t queued(MeetingTrack track) const;

    bool m_packing = true;
    MeetingUpdateStream m_updates{256};
    std::map<MeetingTrack, std::shared_ptr<Input>> m_inputs;
    mutable std::mutex m_queuedLock;
    std::map<MeetingTrack, int64_t> m_queued;
    std::map<MeetingTrack, int64_t> m_behind; // audio taken up, not yet through a pass

    const QUuid m_meetingID;
    const std::optional<QString> m_language;
    const std::shared_ptr<MeetingSpeechTranscribing> m_engine;
    const DetectorFactory m_detectorFactory;
    const Save m_save;

    std::map<MeetingTrack, TrackState> m_tracks;
    std::vector<QCoro::Task<void>> m_consumers;
    const std::shared_ptr<Wake> m_wake = std::make_shared<Wake>();
    std::optional<QCoro::Task<void>> m_passes;
    struct Running
    {
        MeetingTrack track;
        int64_t end = 0; // the sample after the pass's last utterance
    };
    std::optional<Running> m_running;
    std::optional<MeetingTrack> m_lastPassTrack;
    std::optional<QFuture<MeetingTranscription>> m_finishing;
    QList<MeetingSegmentRecord> m_segments;
    std::set<MeetingTrack> m_tracksWithoutDetector;
    bool m_passFailing = false;
    std::optional<MeetingLiveUpdate::Problem> m_reportedProblem;
};
