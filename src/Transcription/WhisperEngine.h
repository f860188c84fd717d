#pragma once

#include "Meetings/MeetingSpeechTranscribing.h"
#include "Support/SerialExecutor.h"
#include "Transcription/EngineCompletion.h"
#include "Transcription/LocalTranscribing.h"
#include "Transcription/TimedTranscript.h"
#include "Transcription/Whisper/WhisperPipeline.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

class SampleBuffer;

// The one on-device speech engine. Its bookkeeping lives on the thread that
// owns it (every operation must be called there); the model work runs on its
// own executor. One recognition pass at a time: final passes queue first
// come, first served and cut a running preview short; previews never wait.
class WhisperEngine : public QObject, public LocalTranscribing, public MeetingSpeechTranscribing
{
    Q_OBJECT
public:
    struct State
    {
        enum class Kind { missing, loading, ready, failed };
        Kind kind = Kind::missing;
        QString message; // for failed: the load error's description

        static State missing() { return {Kind::missing, {}}; }
        static State loading() { return {Kind::loading, {}}; }
        static State ready() { return {Kind::ready, {}}; }
        static State failed(QString message) { return {Kind::failed, std::move(message)}; }
        bool operator==(const State &) const = default;
    };

    using PipelineFactory =
        std::function<std::shared_ptr<Whisper::Pipeline>(const Whisper::PipelineConfiguration &)>;
    using Progress = std::function<void(double)>;

    explicit WhisperEngine(PipelineFactory factory = {}, QObject *parent = nullptr);
    ~WhisperEngine() override;

    // Usable from any thread.
    static bool isDownloaded();
    static QString modelFolder();
    static QString tokenizerFile();
    // The share of the model's bytes an unfinished download left on disk, in
    // [0, 1]; 0 when nothing of it is there or its size is not known yet.
    static double downloadedShare();
    // Fetches the model files into the model root from the hub ("VELMORA_HUB_BASE"
    // overrides its address); `progress` gets the completed fraction in [0, 1]
    // on the downloading thread. Completeness is judged by isDownloaded().
    // A stop request ends it at once with CancelledError, the partial files
    // kept for the next download to resume.
    static QCoro::Task<void> download(Progress progress = {}, std::stop_token stop = {});
    // The same, giving up on a transfer after `stallLimit` without a byte.
    static QCoro::Task<void> download(Progress progress, std::chrono::milliseconds stallLimit,
                                      std::stop_token stop = {});
    static QString text(const std::vector<Whisper::Segment> &segments);
    static void deleteFiles();
    // The user's text of any error the engine or its downloads raise.
    static QString localizedDescription(const std::exception_ptr &error);

    // Copied under the state lock; readable from any thread.
    State state() const;

    QCoro::Task<void> load(std::stop_token cancel = {});
    QCoro::Task<void> deleteModel();
    QCoro::Task<QString> transcribe(std::vector<float> samples, std::optional<QString> language,
                                    std::stop_token cancel = {}) override;
    QCoro::Task<QString> preview(std::vector<float> samples,
                                 std::optional<QString> language) override;
    // Hands a recording take's samples to the model as they arrive, so that
    // the next transcribe of samples that begin with them finds its first
    // window's front end done. None when the model is not ready. Destroying
    // the returned object stops it and lets go of the work.
    std::unique_ptr<QObject> prepareTake(std::shared_ptr<SampleBuffer> buffer);
    QCoro::Task<TimedTranscript> transcribeTimed(std::vector<float> samples,
                                                 std::optional<QString> language,
                                                 std::stop_token cancel = {}) override;

private:
    // Shared with the callbacks that run on the model's thread.
    struct Shared
    {
        mutable std::mutex stateLock;
        State state;
        mutable std::mutex pendingLock;
        int pendingFinals = 0;
    };

    void setState(State state);
    QCoro::Task<void> performLoad();
    QCoro::Task<void> acquire(std::stop_token cancel);
    void release();
    QCoro::Task<std::vector<Whisper::Segment>>
    finalPass(std::vector<float> samples, std::optional<QString> language, bool words,
              const char *label, std::stop_token cancel,
              std::shared_ptr<Whisper::TakeFrontEnd> take = nullptr);
    QCoro::Task<std::vector<Whisper::Segment>>
    run(std::vector<float> samples, std::optional<QString> language, bool words, bool isFinal,
        std::shared_ptr<Whisper::Pipeline> pipeline, const char *label,
        Whisper::EarlyStop shouldContinue, std::shared_ptr<Whisper::TakeFrontEnd> take = nullptr);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::shared_ptr<Whisper::Pipeline> m_kit;
    std::shared_ptr<EngineCompletion> m_loadTask;
    bool m_busy = false;
    std::deque<std::shared_ptr<EngineCompletion>> m_waiters;
    // The take prepareTake feeds, for the next transcribe.
    std::weak_ptr<Whisper::TakeFrontEnd> m_take;
    bool m_deleting = false;
    PipelineFactory m_factory;
    SerialExecutor m_executor{QStringLiteral("com.velmora.app.whisper")};
};
