// The design preview's sample audio: speech-like tone written where the
// data folder keeps recordings, note audio and meeting tracks.

#include "App/DesignPreview/DesignPreviewData.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Audio/TakeFileWriter.h"
#include "Data/Base/DataLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <numbers>

namespace DesignPreviewData {
namespace {

constexpr int sampleRate = 16000;

// A voice-like hum: a low fundamental with two overtones, in syllables of
// about a quarter second, within the spans where someone speaks.
std::vector<float> speechLikeTone(double seconds, double pitch,
                                  const QList<std::pair<double, double>> &spans)
{
    const auto count = std::size_t(std::max(0.0, std::round(seconds * sampleRate)));
    std::vector<float> samples(count, 0.0f);
    constexpr double tau = 2 * std::numbers::pi;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        bool speaking = false;
        for (const auto &[from, to] : spans)
            speaking = speaking || (t >= from && t < to);
        if (!speaking)
            continue;
        // Syllables rise and fall; every seventh rests.
        const double syllable = std::fmod(t * 4.2, 7.0);
        const double envelope =
            syllable < 6.0 ? std::pow(std::sin(std::fmod(syllable, 1.0) * std::numbers::pi), 2)
                           : 0.0;
        const double glide = pitch * (1.0 + 0.06 * std::sin(tau * 0.7 * t));
        const double voice = 0.6 * std::sin(tau * glide * t) +
                             0.25 * std::sin(tau * 2 * glide * t) +
                             0.1 * std::sin(tau * 3 * glide * t);
        samples[i] = float(0.35 * envelope * voice);
    }
    return samples;
}

// What makes one tone; equal tones are equal files.
struct Tone
{
    double seconds;
    double pitch;
    QList<std::pair<double, double>> spans;

    QString cacheName() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const auto add = [&hash](double value) {
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(&value), sizeof value));
        };
        add(seconds);
        add(pitch);
        for (const auto &[from, to] : spans) {
            add(from);
            add(to);
        }
        return QString::fromLatin1(hash.result().toHex());
    }
};

bool makeFolderOf(const QString &path)
{
    if (QDir().mkpath(QFileInfo(path).absolutePath()))
        return true;
    qCCritical(Log::data(), "Design preview: sample audio folder failed: %s",
               qUtf8Printable(QFileInfo(path).absolutePath()));
    return false;
}

bool synthesise(const QString &path, const Tone &tone)
{
    if (!makeFolderOf(path))
        return false;
    const std::vector<float> samples = speechLikeTone(tone.seconds, tone.pitch, tone.spans);
    TakeFileWriter writer;
    if (!writer.open(path) || !writer.write(samples.data(), samples.size()) || !writer.close()) {
        qCCritical(Log::data(), "Design preview: sample audio write failed: %s",
                   qUtf8Printable(writer.lastError()));
        return false;
    }
    return true;
}

// A run of many previews makes each tone once: later runs copy the file
// kept for it (in the format `path` names), or nothing when it cannot be
// made. Written aside and renamed, so a run beside it never reads half a file.
QString cachedTone(const QString &cacheFolder, const Tone &tone, const QString &path)
{
    const QDir folder(cacheFolder);
    const QString name = tone.cacheName();
    const QString suffix = QFileInfo(path).suffix();
    const QString kept = folder.filePath(name + QLatin1Char('.') + suffix);
    if (QFileInfo::exists(kept))
        return kept;
    const QString aside = folder.filePath(
        QStringLiteral("%1-%2.%3").arg(name).arg(QCoreApplication::applicationPid()).arg(suffix));
    const bool made =
        synthesise(aside, tone) && (QFile::rename(aside, kept) || QFileInfo::exists(kept));
    QFile::remove(aside);
    return made ? kept : QString();
}

bool writeTone(const QString &path, const Tone &tone, const QString &cacheFolder)
{
    const QString kept = cacheFolder.isEmpty() ? QString() : cachedTone(cacheFolder, tone, path);
    if (kept.isEmpty())
        return synthesise(path, tone);
    if (makeFolderOf(path) && QFile::copy(kept, path))
        return true;
    qCCritical(Log::data(), "Design preview: sample audio copy failed: %s", qUtf8Printable(path));
    return false;
}

} // namespace

void writeSampleAudio(QList<DictationRecord> &records, QList<SampleMeeting> &meetings,
                      QList<NoteRecord> &notes, const QString &cacheFolder)
{
    for (DictationRecord &record : records) {
        const QString name = AppPaths::idText(record.id) + QStringLiteral(".wav");
        if (writeTone(AppPaths::recordingURL(name),
                      {record.audioDuration, 150, {{0.2, record.audioDuration}}}, cacheFolder))
            record.audioFileName = name;
    }
    for (NoteRecord &note : notes) {
        if (note.audioFileName &&
            !writeTone(AppPaths::noteAudioURL(*note.audioFileName),
                       {note.audioDuration, 180, {{0.3, note.audioDuration}}}, cacheFolder))
            note.audioFileName.reset();
    }
    // The first meeting's opening, each side speaking where its segments say.
    if (meetings.isEmpty())
        return;
    SampleMeeting &first = meetings.first();
    for (const MeetingTrack track : {MeetingTrack::me, MeetingTrack::them}) {
        QList<std::pair<double, double>> spans;
        for (const MeetingSegmentRecord &segment : std::as_const(first.segments))
            if (segment.track == track && segment.start < meetingTrackSeconds)
                spans.append({segment.start, std::min(segment.end, meetingTrackSeconds)});
        writeTone(AppPaths::meetingTrackURL(first.meeting.id, track),
                  {meetingTrackSeconds, track == MeetingTrack::me ? 140.0 : 210.0, spans},
                  cacheFolder);
    }
}

} // namespace DesignPreviewData
