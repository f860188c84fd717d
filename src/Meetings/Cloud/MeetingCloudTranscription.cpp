/*
 * Sends a meeting's recorded tracks to cloud transcription and swaps their stored segments for the
 * result. process() checks the switch and hands over to run(), which takes the tracks one after
 * the other: transcribeTrack() encodes, uploads and groups the words, then run() stores them. A
 * failure in one track is kept as text and does not stop the other. Once a track has been
 * replaced, echoes are marked anew over the whole meeting, and saveState() records the outcome
 * last.
 */
#include "Meetings/Cloud/MeetingCloudTranscription.h"

#include "App/Base/Log.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Meetings/Audio/TrackUploadEncoder.h"
#include "Meetings/Cloud/CloudTranscriptSegments.h"
#include "Meetings/Cloud/SpeechOnlyUpload.h"
#include "Meetings/Cloud/UploadWorkFolder.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"
#include "Support/RawValue.h"
#include "Transcription/ErrorMessage.h"
#include "Transcription/TranscriptionLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString cloudModel = QStringLiteral("scribe_v2");
// In seconds; a shorter upload is not sent.
constexpr double shortestUpload = 1.0;

// The Polish text of a failure for the meeting's transcript error.
QString describeFailure(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the type behind an exception_ptr is recovered, so the pointer must not
        // be null here.
        std::rethrow_exception(error);
    } catch (const TrackUploadError &e) {
        return e.message();
    } catch (...) {
        return userMessage(error);
    }
}

bool hasLiveSpeech(const QList<MeetingSegmentRecord> &segments)
{
    // Segments marked as echo do not count, and an empty list gives false.
    return std::any_of(segments.begin(), segments.end(),
                       [](const MeetingSegmentRecord &s) { return !s.isEcho; });
}

QList<MeetingSegmentRecord> ofTrack(const QList<MeetingSegmentRecord> &segments, MeetingTrack track)
{
    QList<MeetingSegmentRecord> result;
    for (const MeetingSegmentRecord &segment : segments) {
        if (segment.track == track)
            result.append(segment);
    }
    return result;
}

// Plans and encodes one track; nothing when the plan skips it.
std::optional<TrackUploadEncoder::Encoded>
encodeUpload(const QString &url, const QList<MeetingSegmentRecord> &live, const QString &folder)
{
    const SpeechOnlyUpload::Plan plan =
        SpeechOnlyUpload::plan(live, TrackUploadEncoder::duration(url));
    if (plan.kind == SpeechOnlyUpload::Plan::Kind::skip)
        return std::nullopt;
    // Comes after the skip check, so a skipped track leaves the folder untouched.
    UploadWorkFolder::prepare(folder);
    // Stays unset unless the plan names ranges, so the encoder can tell the two cases apart.
    std::optional<std::vector<TimeRange>> ranges;
    if (plan.kind == SpeechOnlyUpload::Plan::Kind::ranges)
        ranges = plan.ranges;
    return TrackUploadEncoder::encode(url, folder, ranges);
}

} // namespace

MeetingCloudTranscription::MeetingCloudTranscription(Environment environment)
    : m_env(std::move(environment))
{
    if (m_env.workFolder.isEmpty())
        m_env.workFolder = defaultWorkFolder();
}

QString MeetingCloudTranscription::defaultWorkFolder()
{
    return UploadWorkFolder::defaultPath();
}

QCoro::Task<void> MeetingCloudTranscription::process(QUuid meetingID)
{
    // run() does not check the switch itself, so it is read once, before any work.
    if (!m_env.isEnabled())
        co_return;
    auto running = run(meetingID);
    co_await running;
}

QCoro::Task<bool> MeetingCloudTranscription::run(QUuid meetingID)
{
    QList<MeetingSegmentRecord> segments;
    try {
        auto reading = FutureResult::await(m_env.database->meeting(meetingID));
        const std::optional<MeetingRecord> meeting = co_await reading;
        if (!meeting || !meeting->hasAudio)
            co_return false;
        auto listing = FutureResult::await(m_env.database->segments(meetingID));
        segments = co_await listing;
    } catch (...) {
        qCCritical(Log::data(), "Cloud meeting transcript could not read the meeting: %s",
                   qUtf8Printable(describeFailure(std::current_exception())));
        // Leaves before saveState(), so the meeting's stored error and model stay as they were.
        co_return false;
    }
    // Language and vocabulary are read once, so both tracks are sent with the same settings.
    const Context context{meetingID, m_env.language(), m_env.vocabulary()};
    QElapsedTimer clock;
    clock.start();
    int replaced = 0;
    // Holds the latest failure only: when both tracks fail, the text of `them` is what gets saved.
    QString failure;
    for (const MeetingTrack track : {MeetingTrack::me, MeetingTrack::them}) {
        const QString url = m_env.trackURL(meetingID, track);
        if (!QFileInfo::exists(url))
            continue;
        const QList<MeetingSegmentRecord> live = ofTrack(segments, track);
        try {
            auto transcribing = transcribeTrack(context, track, url, live);
            const std::optional<QList<MeetingSegmentRecord>> fresh = co_await transcribing;
            // No result means the track was skipped or too short; its live segments stay and no
            // error is recorded.
            if (!fresh)
                continue;
            // An empty answer must not wipe live speech. If the live segments are all echoes, or
            // there are none, the empty result is stored and counts as a replacement.
            if (fresh->isEmpty() && hasLiveSpeech(live)) {
                qCInfo(Log::transcription(),
                       "Cloud meeting transcript of %s came back empty, keeping the live one",
                       qUtf8Printable(rawValue(track)));
                continue;
            }
            auto replacing =
                FutureResult::await(m_env.database->replaceSegments(meetingID, track, *fresh));
            co_await replacing;
            // Reached only when the database write succeeded, since a failed one throws past it.
            ++replaced;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            qCCritical(Log::transcription(), "Cloud meeting transcript failed (%s): %s",
                       qUtf8Printable(rawValue(track)), qUtf8Printable(errorLogText(error)));
            failure = describeFailure(error);
        }
    }
    // Waits until both tracks are done, because the marking is given the segments of the whole
    // meeting.
    if (replaced >= 1) {
        auto remarking = remarkEchoes(meetingID);
        co_await remarking;
        qCInfo(Log::transcription(), "Cloud meeting transcript: %d track(s) in %lld ms", replaced,
               static_cast<long long>(clock.elapsed()));
    }
    // Runs even when nothing was replaced, which also clears an old error. If `me` succeeds and
    // `them` fails, the new model and the error text are both saved, and run() returns true.
    auto saving = saveState(meetingID, replaced, failure);
    co_await saving;
    co_return replaced > 0;
}

QCoro::Task<std::optional<QList<MeetingSegmentRecord>>>
MeetingCloudTranscription::transcribeTrack(Context context, MeetingTrack track, QString url,
                                           QList<MeetingSegmentRecord> live) const
{
    // Copied to a local so that the encoding job captures values only and does not reach into this
    // object.
    const QString folder = m_env.workFolder;
    auto encoding =
        FutureResult::detached([url, live, folder] { return encodeUpload(url, live, folder); });
    const std::optional<TrackUploadEncoder::Encoded> upload = co_await encoding;
    if (!upload)
        co_return std::nullopt;
    // No copy of the meeting's audio outlives this track's turn.
    const auto removing = qScopeGuard([path = upload->url] { QFile::remove(path); });
    // Placed after the guard, so an upload that is too short is deleted as well.
    if (upload->seconds < shortestUpload)
        co_return std::nullopt;
    QFile file(upload->url);
    if (!file.open(QIODevice::ReadOnly))
        throw TrackUploadError(file.errorString().toStdString());
    STTRequest request;
    // Takes the encoded bytes in whatever format the encoder produced; the file suffix and the
    // MIME type passed with the request tell which.
    request.wav = file.readAll();
    request.fileName = rawValue(track) + QLatin1Char('.') + QFileInfo(upload->url).suffix();
    request.model = cloudModel;
    request.language = context.language;
    request.vocabulary = context.vocabulary;
    request.audioSeconds = upload->seconds;
    // The bytes are in memory by now, so the file need not stay open during the call.
    file.close();
    auto calling = m_env.transcribe(std::move(request), upload->mimeType);
    std::vector<ElevenLabsSTT::Word> words = co_await calling;
    // With a time map, word times count along the shortened upload. They go back to the meeting
    // clock before grouping, because build() measures pauses and lengths on it.
    if (upload->timeMap)
        words = upload->timeMap->mapped(words);
    co_return CloudTranscriptSegments::build(std::move(words), context.meetingID, track);
}

QCoro::Task<void> MeetingCloudTranscription::remarkEchoes(QUuid meetingID) const
{
    try {
        auto listing = FutureResult::await(m_env.database->segments(meetingID));
        const QList<MeetingSegmentRecord> all = co_await listing;
        const QList<MeetingSegmentRecord> marked = m_env.markEchoes(all);
        // An empty list means there is nothing to write, so the database is left alone.
        if (!marked.isEmpty()) {
            auto updating = FutureResult::await(m_env.database->updateSegments(marked));
            co_await updating;
        }
    } catch (...) {
        // Only logged: the new segments are already stored, and run() still goes on to save the
        // state.
        qCCritical(Log::data(), "Cloud meeting transcript echo marks could not be saved: %s",
                   qUtf8Printable(describeFailure(std::current_exception())));
    }
}

QCoro::Task<void> MeetingCloudTranscription::saveState(QUuid meetingID, int replaced,
                                                       QString failure) const
{
    // Left unset without a failure, and assigning it below then removes the error of an earlier
    // run.
    std::optional<QString> errorText;
    if (!failure.isEmpty())
        errorText =
            QCoreApplication::translate("MeetingCloudTranscription", "Transkrypt z chmury: %1")
                .arg(failure);
    try {
        auto modifying = FutureResult::await(
            m_env.database->modifyMeeting(meetingID, [replaced, errorText](MeetingRecord &meeting) {
                // With no track replaced, the model fields keep describing the transcript that is
                // still stored.
                if (replaced >= 1) {
                    meeting.transcriptModel = cloudModel;
                    meeting.transcriptAIModel.reset();
                }
                meeting.transcriptError = errorText;
            }));
        co_await modifying;
    } catch (...) {
        // Also only logged, so run() can return true although the model and error text were not
        // saved.
        qCCritical(Log::data(), "Cloud meeting transcript state could not be saved: %s",
                   qUtf8Printable(describeFailure(std::current_exception())));
    }
}
