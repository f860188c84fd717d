/*
 * Turns the samples of two tracks into timed text segments. Fed blocks are queued per track; one
 * consumer coroutine per track cuts them into chunks, runs voice detection and segmentation, and
 * leaves finished utterances waiting. A single pass coroutine, woken through a shared queue,
 * transcribes and stores them, while previews, segments and problems go out as live updates.
 * Finishing closes the inputs, waits for the consumers and then for the passes, and marks echoes
 * last. Idle coroutines hold only weak pointers and their queue, so they do not keep the
 * transcriber alive.
 */
#include "Meetings/MeetingTranscriber.h"

#include "Meetings/EchoFilter.h"
#include "Meetings/MeetingSpeechTranscribing.h"
#include "Meetings/PackedPass.h"
#include "Support/ErrorText.h"
#include "Transcription/TranscriptionLog.h"

#include <QPromise>

#include <algorithm>

namespace {

constexpr double rate = 16000;
// At 16,000 samples a second, one chunk lasts 0.256 s.
constexpr int64_t chunkSamples = 4096;
constexpr int64_t detectorRetrySamples = 160000; // 10 s of the track
constexpr int64_t previewBacklogSamples = 16000; // 1 s waiting at most
constexpr MeetingTrack trackOrder[] = {MeetingTrack::me, MeetingTrack::them};

const char *trackName(MeetingTrack track)
{
    return track == MeetingTrack::me ? "me" : "them";
}

} // namespace

MeetingTranscriber::MeetingTranscriber(QUuid meetingID, std::optional<QString> language,
                                       std::shared_ptr<MeetingSpeechTranscribing> engine,
                                       DetectorFactory detectorFactory, Save save,
                                       UtteranceSegmenter::Config config)
    : m_meetingID(meetingID)
    , m_language(std::move(language))
    , m_engine(std::move(engine))
    , m_detectorFactory(std::move(detectorFactory))
    , m_save(std::move(save))
{
    // Every track gets its entries here and no code below adds or removes a key, which lets feed
    // search m_inputs without a lock.
    for (const MeetingTrack track : trackOrder) {
        m_inputs[track] = std::make_shared<Input>();
        m_queued[track] = 0;
        m_behind[track] = 0;
        TrackState state;
        state.accumulator.size = chunkSamples;
        state.accumulator.pending.reserve(2 * chunkSamples);
        state.segmenter = UtteranceSegmenter(config);
        m_tracks.emplace(track, std::move(state));
    }
}

MeetingTranscriber::~MeetingTranscriber()
{
    // Closing the queues ends coroutines that are suspended on them; they share ownership of the
    // queues, which therefore outlast this object.
    for (auto &[track, input] : m_inputs)
        input->finish();
    m_wake->finish();
    m_updates.finish();
}

void MeetingTranscriber::feed(const std::vector<float> &samples, MeetingTrack track)
{
    const auto input = m_inputs.find(track);
    if (samples.empty() || input == m_inputs.end())
        return;
    const auto count = int64_t(samples.size());
    {
        // Counted before the push, because a consumer could otherwise take the block and subtract
        // it before it was added. A refused push takes the count back.
        std::lock_guard guard(m_queuedLock);
        m_queued[track] += count;
    }
    if (!input->second->push(samples)) {
        std::lock_guard guard(m_queuedLock);
        m_queued[track] -= count;
    }
}

int64_t MeetingTranscriber::queued(MeetingTrack track) const
{
    std::lock_guard guard(m_queuedLock);
    const auto found = m_queued.find(track);
    return found == m_queued.end() ? 0 : found->second;
}

// Adds the samples still queued to those already segmented but not yet transcribed.
int64_t MeetingTranscriber::backlog(MeetingTrack track) const
{
    std::lock_guard guard(m_queuedLock);
    const auto input = m_queued.find(track);
    const auto behind = m_behind.find(track);
    return (input == m_queued.end() ? 0 : input->second) +
           (behind == m_behind.end() ? 0 : behind->second);
}

// Measures from the oldest sample without a pass to the segmenter's position. With 80,000
// processed and the first waiting utterance starting at 48,000, the track is 32,000 samples or 2 s
// behind. During a pass the measure starts at the end of the running utterances, and with nothing
// running or waiting it is 0.
void MeetingTranscriber::updateBehind(MeetingTrack track)
{
    const TrackState &state = m_tracks.at(track);
    int64_t since = state.segmenter.processed();
    if (m_running && m_running->track == track)
        since = m_running->end;
    else if (!state.waiting.empty())
        since = state.waiting.front().start;
    std::lock_guard guard(m_queuedLock);
    m_behind[track] = std::max<int64_t>(0, state.segmenter.processed() - since);
}

QCoro::Task<void> MeetingTranscriber::start()
{
    startConsumers();
    co_return;
}

void MeetingTranscriber::startConsumers()
{
    // Makes a second call harmless: closeAll calls this again so that samples fed without a start
    // are still worked through.
    if (!m_consumers.empty())
        return;
    for (const MeetingTrack track : trackOrder)
        m_consumers.push_back(consume(weak_from_this(), m_inputs.at(track), track));
    m_passes = runPasses(weak_from_this(), m_wake);
}

QCoro::Task<void> MeetingTranscriber::consume(std::weak_ptr<MeetingTranscriber> weak,
                                              std::shared_ptr<Input> input, MeetingTrack track)
{
    for (;;) {
        auto next = input->next();
        std::optional<std::vector<float>> buffer = co_await next;
        if (!buffer)
            co_return;
        // Locked only once a buffer is there and released after each round. The buffer is awaited
        // to its end before the next is taken, which keeps the samples of a track in order.
        const auto self = weak.lock();
        if (!self)
            co_return;
        auto processing = self->process(std::move(*buffer), track);
        co_await processing;
    }
}

// Detector and stream are stored only after both were obtained, so a failure halfway leaves the
// state without either. The track goes on without voice detection until the next attempt.
QCoro::Task<void> MeetingTranscriber::obtainDetector(MeetingTrack track)
{
    const auto weak = weak_from_this();
    std::shared_ptr<SpeechDetecting> detector;
    std::shared_ptr<SpeechStreamState> stream;
    std::exception_ptr failure;
    try {
        auto obtaining = m_detectorFactory(track);
        detector = co_await obtaining;
        if (!detector)
            throw std::runtime_error("no voice detector");
        auto starting = detector->startStream();
        stream = co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    TrackState &state = m_tracks.at(track);
    if (!failure) {
        state.detector = std::move(detector);
        state.vadState = std::move(stream);
        m_tracksWithoutDetector.erase(track);
    } else {
        // Counted in samples of the track, not in clock time: a failure at 32,000 received samples
        // allows the next attempt at 192,000.
        state.nextDetectorAttempt = state.received + detectorRetrySamples;
        m_tracksWithoutDetector.insert(track);
        qCCritical(Log::transcription(), "Meeting VAD failed to load (%s): %s", trackName(track),
                   qUtf8Printable(errorLogText(failure)));
    }
    reportProblem();
}

QCoro::Task<void> MeetingTranscriber::process(std::vector<float> buffer, MeetingTrack track)
{
    const auto count = int64_t(buffer.size());
    {
        std::lock_guard guard(m_queuedLock);
        // From here on the block is no longer queued; its unprocessed part is passed to
        // processChunk as the number of chunks left.
        m_queued[track] -= count;
    }
    if (!m_tracks.contains(track))
        co_return;
    {
        const TrackState &state = m_tracks.at(track);
        if (!state.detector && state.received >= state.nextDetectorAttempt) {
            auto obtaining = obtainDetector(track);
            co_await obtaining;
        }
    }
    TrackState &state = m_tracks.at(track);
    state.received += count;
    const std::vector<std::vector<float>> chunks = state.accumulator.push(buffer);
    const auto n = int64_t(chunks.size());
    for (int64_t i = 0; i < n; ++i) {
        // With three chunks the last argument runs 2, 1, 0.
        auto processing = processChunk(chunks[size_t(i)], track, n - 1 - i);
        co_await processing;
    }
}

// Passes one chunk through the detector and the segmenter, then hands the outputs on. Without a
// detector, or when detection fails, the chunk still reaches the segmenter with both flags false,
// so no audio is skipped and positions stay right.
QCoro::Task<void> MeetingTranscriber::processChunk(std::vector<float> chunk, MeetingTrack track,
                                                   int64_t chunksLeft)
{
    bool speechStarted = false;
    bool speechEnded = false;
    std::shared_ptr<SpeechDetecting> detector = m_tracks.at(track).detector;
    std::shared_ptr<SpeechStreamState> stream = m_tracks.at(track).vadState;
    if (detector && stream) {
        try {
            auto detecting = detector->detect(chunk, stream);
            const SpeechDetecting::Detection detection = co_await detecting;
            TrackState &state = m_tracks.at(track);
            state.vadState = detection.state;
            state.vadFailing = false;
            if (detection.event) {
                speechStarted = detection.event->kind == SpeechDetecting::Event::Kind::speechStart;
                speechEnded = detection.event->kind == SpeechDetecting::Event::Kind::speechEnd;
            }
        } catch (...) {
            TrackState &state = m_tracks.at(track);
            // Only the first failure in a row is logged; a successful chunk rearms the message.
            if (!state.vadFailing)
                qCCritical(Log::transcription(), "Meeting VAD chunk failed (%s): %s",
                           trackName(track),
                           qUtf8Printable(errorLogText(std::current_exception())));
            state.vadFailing = true;
        }
    }
    std::vector<UtteranceSegmenter::Output> outputs =
        m_tracks.at(track).segmenter.push(chunk, speechStarted, speechEnded);
    // Two chunks left and 4800 queued samples make 12,992, which still allows a preview; three
    // chunks left make 17,088, over the limit of 16,000.
    const int64_t backlog = chunksLeft * int64_t(chunk.size()) + queued(track);
    // A preview of a track whose finals wait would only take the engine from them.
    const bool passesDue =
        !m_tracks.at(track).waiting.empty() || (m_running && m_running->track == track);
    auto handling =
        handle(std::move(outputs), track, backlog <= previewBacklogSamples && !passesDue);
    co_await handling;
    updateBehind(track);
}

// Finals are only queued here, so a long pass does not hold up the consumer. Previews are awaited
// in place and do hold it up, which is why the caller allows them only with a small backlog.
QCoro::Task<void> MeetingTranscriber::handle(std::vector<UtteranceSegmenter::Output> outputs,
                                             MeetingTrack track, bool allowPartials)
{
    for (UtteranceSegmenter::Output &output : outputs) {
        if (auto *piece = std::get_if<UtteranceSegmenter::Final>(&output)) {
            m_tracks.at(track).waiting.push_back(std::move(*piece));
            m_wake->push(true);
        } else if (allowPartials) {
            auto &partial = std::get<UtteranceSegmenter::Partial>(output);
            QString text;
            try {
                auto previewing = m_engine->preview(std::move(partial.samples), m_language);
                text = co_await previewing;
            } catch (...) {
                // A failed preview is treated like an empty one: nothing is sent and the
                // utterance's final is not affected.
                text.clear();
            }
            if (!text.isEmpty())
                m_updates.push(MeetingLiveUpdate{MeetingLiveUpdate::Partial{track, text}});
        }
    }
}

QCoro::Task<void> MeetingTranscriber::runPasses(std::weak_ptr<MeetingTranscriber> weak,
                                                std::shared_ptr<Wake> wake)
{
    for (;;) {
        {
            const auto self = weak.lock();
            if (!self)
                co_return;
            // Waiting work is looked for before sleeping. A wake for utterances that an earlier
            // packed pass already took just leads to another look, and once the queue is closed
            // the remaining utterances are still transcribed before the loop ends.
            if (const std::optional<MeetingTrack> track = self->nextPassTrack()) {
                auto passing = self->pass(*track);
                co_await passing;
                continue;
            }
        }
        // Not held while idle, so the transcriber can go.
        auto waking = wake->next();
        if (!co_await waking)
            co_return;
    }
}

std::optional<MeetingTrack> MeetingTranscriber::nextPassTrack() const
{
    // The tracks take turns, so neither waits behind the other's backlog.
    std::optional<MeetingTrack> next;
    for (const MeetingTrack track : trackOrder) {
        if (m_tracks.at(track).waiting.empty())
            continue;
        // If both tracks wait and me was last, next starts as me and is replaced by them; if them
        // was last, it stays me. A track that waits alone is taken again.
        if (!next || next == m_lastPassTrack)
            next = track;
    }
    return next;
}

// Requires at least one waiting utterance, which nextPassTrack ensures. Takes a single one, or
// with packing as many from the front as PackedPass lets into one pass.
QCoro::Task<void> MeetingTranscriber::pass(MeetingTrack track)
{
    TrackState &state = m_tracks.at(track);
    const auto count = m_packing ? std::ptrdiff_t(PackedPass::fitting(state.waiting)) : 1;
    std::vector<UtteranceSegmenter::Final> utterances(
        std::make_move_iterator(state.waiting.begin()),
        std::make_move_iterator(state.waiting.begin() + count));
    state.waiting.erase(state.waiting.begin(), state.waiting.begin() + count);
    const UtteranceSegmenter::Final &last = utterances.back();
    // The end is worked out before the samples are moved away below, since their size is part of
    // it.
    m_running = Running{track, last.start + int64_t(last.samples.size())};
    m_lastPassTrack = track;
    updateBehind(track);
    if (utterances.size() == 1) {
        auto transcribing =
            transcribeFinal(utterances.front().start, std::move(utterances.front().samples), track);
        co_await transcribing;
    } else {
        auto transcribing = transcribePacked(std::move(utterances), track);
        co_await transcribing;
    }
    // Cleared before updateBehind, which would otherwise still measure from the end of this pass.
    m_running.reset();
    updateBehind(track);
    // handle never sends an empty partial, so an empty one tells the receiver that the track's
    // pass is over.
    m_updates.push(MeetingLiveUpdate{MeetingLiveUpdate::Partial{track, QString()}});
}

// An engine failure does not reach the callers as an exception: they get an empty transcript and
// store nothing, and the pass loop goes on. The failing flag reflects the latest pass alone, so
// one success on either track withdraws the problem.
QCoro::Task<TimedTranscript> MeetingTranscriber::runPass(std::vector<float> samples,
                                                         MeetingTrack track)
{
    TimedTranscript transcript;
    std::exception_ptr failure;
    try {
        auto passing = m_engine->transcribeTimed(std::move(samples), m_language);
        transcript = co_await passing;
    } catch (...) {
        failure = std::current_exception();
    }
    m_passFailing = bool(failure);
    if (failure)
        qCCritical(Log::transcription(), "Meeting pass failed (%s): %s", trackName(track),
                   qUtf8Printable(errorLogText(failure)));
    reportProblem();
    co_return transcript;
}

QCoro::Task<void> MeetingTranscriber::transcribeFinal(int64_t start, std::vector<float> samples,
                                                      MeetingTrack track)
{
    // Taken before the move, since store needs the length for the segment's end.
    const auto count = int64_t(samples.size());
    auto passing = runPass(std::move(samples), track);
    const TimedTranscript transcript = co_await passing;
    if (transcript.text.isEmpty())
        co_return;
    auto storing = store(track, start, count, transcript.text, transcript.words);
    co_await storing;
}

// Transcribes several utterances in one engine pass and shares the words out again by the spans of
// the layout. The utterances keep their own samples, which the fallback without word times needs.
QCoro::Task<void>
MeetingTranscriber::transcribePacked(std::vector<UtteranceSegmenter::Final> utterances,
                                     MeetingTrack track)
{
    PackedPass::Layout layout = PackedPass::pack(utterances);
    auto passing = runPass(std::move(layout.samples), track);
    const TimedTranscript transcript = co_await passing;
    if (transcript.text.isEmpty())
        co_return;
    if (transcript.words.isEmpty()) {
        // Text without word times cannot be shared out: each goes alone.
        for (UtteranceSegmenter::Final &utterance : utterances) {
            auto transcribing =
                transcribeFinal(utterance.start, std::move(utterance.samples), track);
            co_await transcribing;
        }
        co_return;
    }
    const std::vector<QList<MeetingWord>> shares =
        PackedPass::split(transcript.words, layout.spans);
    for (size_t i = 0; i < utterances.size(); ++i) {
        // An utterance that received no words gets no segment.
        if (shares[i].isEmpty())
            continue;
        auto storing = store(track, utterances[i].start, int64_t(utterances[i].samples.size()),
                             PackedPass::text(shares[i]), shares[i]);
        co_await storing;
    }
}

// Words come in with times relative to their utterance and are moved onto the track's time. A
// start of 48,000 and a count of 32,000 give a segment from 3.0 to 5.0 s, and a word at 0.4 s
// lands at 3.4 s.
QCoro::Task<void> MeetingTranscriber::store(MeetingTrack track, int64_t start, int64_t count,
                                            QString text, const QList<MeetingWord> &words)
{
    MeetingSegmentRecord segment;
    segment.id = QUuid::createUuid();
    segment.meetingID = m_meetingID;
    segment.track = track;
    segment.start = double(start) / rate;
    segment.end = segment.start + double(count) / rate;
    segment.text = std::move(text);
    for (MeetingWord word : words) {
        word.start += segment.start;
        word.end += segment.start;
        segment.words.append(word);
    }
    // Kept for the final result before the save is awaited; the live update follows only after the
    // save has completed.
    m_segments.append(segment);
    if (m_save) {
        auto saving = m_save(segment);
        co_await saving;
    }
    m_updates.push(MeetingLiveUpdate{segment});
}

void MeetingTranscriber::reportProblem()
{
    std::optional<MeetingLiveUpdate::Problem> problem;
    // A failing speech model takes precedence over a missing detector. An update goes out only on
    // a change, including the change back to no problem.
    if (m_passFailing)
        problem = MeetingLiveUpdate::Problem::speechModel;
    else if (!m_tracksWithoutDetector.empty())
        problem = MeetingLiveUpdate::Problem::speechDetector;
    if (problem == m_reportedProblem)
        return;
    m_reportedProblem = problem;
    m_updates.push(MeetingLiveUpdate{MeetingLiveUpdate::ProblemChange{problem}});
}

// The first call starts the closing, and every later or simultaneous call waits for the same
// future and gets the same result.
QCoro::Task<MeetingTranscription> MeetingTranscriber::finish()
{
    if (!m_finishing) {
        auto promise = std::make_shared<QPromise<MeetingTranscription>>();
        promise->start();
        m_finishing = promise->future();
        // Runs to its end even when this caller goes; the result stays.
        auto running =
            [](std::shared_ptr<MeetingTranscriber> self,
               std::shared_ptr<QPromise<MeetingTranscription>> promise) -> QCoro::Task<void> {
            auto closing = self->closeAll();
            MeetingTranscription result = co_await closing;
            promise->addResult(result);
            promise->finish();
        }(shared_from_this(), promise);
        Q_UNUSED(running);
    }
    QFuture<MeetingTranscription> finishing = *m_finishing;
    MeetingTranscription result = co_await finishing;
    co_return result;
}

// The order matters: consumers must end before the leftovers are cut, the leftovers must be
// waiting before the wake queue closes, and the passes must end before echoes are marked.
QCoro::Task<MeetingTranscription> MeetingTranscriber::closeAll()
{
    startConsumers();
    for (auto &[track, input] : m_inputs)
        input->finish();
    for (QCoro::Task<void> &consumer : m_consumers) {
        co_await consumer;
    }
    for (const MeetingTrack track : trackOrder) {
        TrackState &state = m_tracks.at(track);
        std::vector<UtteranceSegmenter::Output> outputs;
        if (!state.accumulator.pending.empty()) {
            const std::vector<float> rest = std::exchange(state.accumulator.pending, {});
            // The rest is what never filled a chunk, so it goes to the segmenter without detection
            // before flush ends an open utterance.
            outputs = state.segmenter.push(rest, false, false);
        }
        for (UtteranceSegmenter::Output &output : state.segmenter.flush())
            outputs.push_back(std::move(output));
        for (UtteranceSegmenter::Output &output : outputs) {
            // Partials are dropped here, since the finals follow at once.
            if (auto *piece = std::get_if<UtteranceSegmenter::Final>(&output)) {
                state.waiting.push_back(std::move(*piece));
                m_wake->push(true);
            }
        }
    }
    // Every utterance still waiting is transcribed before the end.
    m_wake->finish();
    if (m_passes) {
        co_await *m_passes;
    }
    // Needs the segments of both tracks complete. The records it returns replace those with the
    // same id and are also handed back separately, as m_save is not called for them.
    const QList<MeetingSegmentRecord> changes = EchoFilter::mark(m_segments);
    for (const MeetingSegmentRecord &change : changes) {
        for (MeetingSegmentRecord &segment : m_segments) {
            if (segment.id == change.id)
                segment = change;
        }
    }
    m_updates.finish();
    QList<MeetingSegmentRecord> sorted = m_segments;
    // Segments were appended in the order their passes finished, with the tracks taking turns. The
    // stable sort keeps that order where two start at the same time.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    co_return MeetingTranscription{sorted, changes};
}
