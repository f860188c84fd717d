#include "App/Debug/DebugRunner.h"

#include "App/AppState.h"
#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioDecoder.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Data/MeetingRecord.h"
#include "Data/Store.h"
#include "Meetings/MeetingTranscriber.h"
#include "Meetings/Speakers/LocalSpeakerDiarizer.h"
#include "Meetings/Speakers/SpeakerAssigner.h"
#include "Meetings/SpeechDetectorCache.h"
#include "Support/ErrorText.h"
#include "Transcription/WhisperEngine.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t feedChunk = 4096;

void feedTrack(MeetingTranscriber &transcriber, const std::vector<float> &samples, size_t offset,
               MeetingTrack track)
{
    if (offset >= samples.size())
        return;
    const size_t end = std::min(samples.size(), offset + feedChunk);
    transcriber.feed(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(offset),
                                        samples.begin() + static_cast<std::ptrdiff_t>(end)),
                     track);
}

QJsonObject segmentObject(const MeetingSegmentRecord &segment)
{
    return {
        {QStringLiteral("track"),
         segment.track == MeetingTrack::me ? QStringLiteral("me") : QStringLiteral("them")},
        {QStringLiteral("start"), DebugRunner::decimal(segment.start, 2)},
        {QStringLiteral("end"), DebugRunner::decimal(segment.end, 2)},
        {QStringLiteral("text"), segment.text},
        {QStringLiteral("echo"), segment.isEcho},
        {QStringLiteral("speaker"), DebugRunner::orNull(segment.speaker)},
    };
}

qint64 peakMemoryMB()
{
    const auto footprint = PeakMemory::footprint();
    return footprint ? std::llround(static_cast<double>(footprint->peak) / 1048576.0) : 0;
}

MeetingRecord runRecord()
{
    MeetingRecord record;
    record.title = QStringLiteral("meeting-from-files");
    record.status = MeetingStatus::recording;
    record.hasAudio = true;
    return record;
}

// Both tracks use the one detector loaded up front.
QCoro::Task<std::shared_ptr<SpeechDetecting>> loaded(std::shared_ptr<SpeechDetecting> detector)
{
    co_return detector;
}

// A segment that cannot be saved is only missing from the report.
QCoro::Task<void> save(std::weak_ptr<Database> store, MeetingSegmentRecord segment)
{
    const auto database = store.lock();
    if (!database)
        co_return;
    try {
        co_await database->appendSegment(std::move(segment));
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Meeting segment could not be saved: %s", error.what());
    }
}

struct Speakers
{
    qint64 turns = 0;
    qint64 voices = 0;
};

// The other side's voices, labelled on the run's own store.
QCoro::Task<Speakers> labelSpeakers(Database &database, QUuid meetingID, QString themFile)
{
    LocalSpeakerDiarizer diarizer;
    auto diarizing = diarizer.diarize(themFile);
    const std::vector<SpeakerTurn> turns = co_await diarizing;
    const QList<MeetingSegmentRecord> segments = co_await database.segments(meetingID);
    co_await database.updateSegments(SpeakerAssigner::assign(segments, turns));
    QSet<QString> voices;
    for (const SpeakerTurn &turn : turns)
        voices.insert(turn.speaker);
    co_return Speakers{static_cast<qint64>(turns.size()), voices.size()};
}

} // namespace

QCoro::Task<int> DebugRunner::meetingFromFiles(QUrl me, QUrl them)
{
    QElapsedTimer clock;
    clock.start();
    try {
        auto decodingMe = AudioDecoder::decode16kMono(me.toLocalFile());
        const AudioDecoder::Decoded mine = co_await decodingMe;
        auto decodingThem = AudioDecoder::decode16kMono(them.toLocalFile());
        const AudioDecoder::Decoded theirs = co_await decodingThem;
        const std::shared_ptr<WhisperEngine> engine = m_state.localEngine();
        auto loading = engine->load();
        co_await loading;
        // A detector that cannot load fails the run here, not per track.
        const std::shared_ptr<SpeechDetectorCache> cache = m_state.speechDetectorCache();
        auto detecting = cache->detector();
        const std::shared_ptr<SpeechDetecting> detector = co_await detecting;

        // Nothing of the run reaches the user's library or index.
        const auto database = std::make_shared<Database>(Store::makeInMemoryContainer());
        const MeetingRecord record = runRecord();
        co_await database->createMeeting(record);
        const std::optional<QString> language = m_state.settings().transcriptionLanguage();
        const std::weak_ptr<Database> store = database;
        auto transcriber = std::make_shared<MeetingTranscriber>(
            record.id, language, engine, [detector](MeetingTrack) { return loaded(detector); },
            [store](MeetingSegmentRecord segment) { return save(store, std::move(segment)); },
            // Its defaults are the live meeting's segmentation.
            UtteranceSegmenter::Config{});
        // Both files arrive at once: packed passes would group each track's
        // utterances by the engine's pace, and the report would follow it.
        transcriber->setPacking(false);
        auto starting = transcriber->start();
        co_await starting;
        const size_t longest = std::max(mine.samples.size(), theirs.samples.size());
        for (size_t offset = 0; offset < longest; offset += feedChunk) {
            feedTrack(*transcriber, mine.samples, offset, MeetingTrack::me);
            feedTrack(*transcriber, theirs.samples, offset, MeetingTrack::them);
        }
        auto finishing = transcriber->finish();
        const MeetingTranscription transcription = co_await finishing;
        co_await database->updateSegments(transcription.echoChanges);

        std::optional<Speakers> speakers;
        if (LocalSpeakerDiarizer::isAvailable()) {
            auto labelling = labelSpeakers(*database, record.id, them.toLocalFile());
            speakers = co_await labelling;
        }
        const QList<MeetingSegmentRecord> segments = co_await database->segments(record.id);
        QJsonArray listed;
        for (const MeetingSegmentRecord &segment : segments)
            listed.append(segmentObject(segment));
        emit({
            {QStringLiteral("ok"), true},
            {QStringLiteral("segments"), listed},
            {QStringLiteral("transcribed"), transcription.segments.size()},
            {QStringLiteral("language"), orNull(language)},
            {QStringLiteral("speakerTurns"),
             orNull(speakers ? std::optional<qint64>(speakers->turns) : std::nullopt)},
            {QStringLiteral("voices"),
             orNull(speakers ? std::optional<qint64>(speakers->voices) : std::nullopt)},
            {QStringLiteral("ms"), clock.elapsed()},
            {QStringLiteral("peakMemoryMB"), peakMemoryMB()},
        });
        co_return 0;
    } catch (...) {
        emit(failure(errorUserText(std::current_exception())));
    }
    co_return 1;
}
