#pragma once

#include "Data/Database.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/MeetingPostProcessing.h"
#include "Transcription/ElevenLabsSTT.h"
#include "Transcription/STTRequest.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The first step after a meeting: each track's speech goes up again to the
// cloud speech service and, where the answer is usable, the track's live
// segments are replaced by the cloud's. A failed track keeps its live
// transcript and the meeting says why. Main thread; audio work runs on the
// thread pool, one track after the other.
class MeetingCloudTranscription final : public MeetingPostProcessing
{
public:
    using Transcribe = std::function<QCoro::Task<std::vector<ElevenLabsSTT::Word>>(
        STTRequest request, QString mimeType)>;
    // All segments of a meeting in, the ones whose echo marks changed out.
    using MarkEchoes = Database::EchoMarker;

    struct Environment
    {
        std::shared_ptr<Database> database;
        // Whether the automatic step is on; asked at every post-processing run.
        std::function<bool()> isEnabled;
        std::function<QString(QUuid, MeetingTrack)> trackURL;
        // Nothing for automatic detection.
        std::function<std::optional<QString>()> language;
        std::function<QStringList()> vocabulary;
        Transcribe transcribe;
        MarkEchoes markEchoes;
        // Where the upload copies live while their track is sent.
        QString workFolder;
    };

    explicit MeetingCloudTranscription(Environment environment);

    static QString defaultWorkFolder();

    QCoro::Task<void> process(QUuid meetingID) override;
    // True when at least one track was replaced. Does not ask isEnabled.
    QCoro::Task<bool> run(QUuid meetingID);

private:
    struct Context
    {
        QUuid meetingID;
        std::optional<QString> language;
        QStringList vocabulary;
    };

    // The track's new segments, or nothing when the track is left alone.
    QCoro::Task<std::optional<QList<MeetingSegmentRecord>>>
    transcribeTrack(Context context, MeetingTrack track, QString url,
                    QList<MeetingSegmentRecord> live) const;
    QCoro::Task<void> remarkEchoes(QUuid meetingID) const;
    QCoro::Task<void> saveState(QUuid meetingID, int replaced, QString failure) const;

    Environment m_env;
};
