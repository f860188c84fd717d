#pragma once

#include "Transcription/WhisperEngine.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>

// The one place the interface learns the condition of the on-device model
// and asks for it to be downloaded, prepared or deleted. Main thread only.
class LocalModelStore : public QObject
{
    Q_OBJECT
public:
    struct Status
    {
        enum class Kind { downloading, failed, missing, optimizing, ready };
        Kind kind = Kind::missing;
        // downloading: the share done; missing: the share an unfinished
        // download left on disk for the next one to resume (0: none)
        double fraction = 0;
        QString message; // failed

        static Status downloading(double fraction) { return {Kind::downloading, fraction, {}}; }
        static Status failed(QString message) { return {Kind::failed, 0, std::move(message)}; }
        static Status missing(double downloaded = 0) { return {Kind::missing, downloaded, {}}; }
        static Status optimizing() { return {Kind::optimizing, 0, {}}; }
        static Status ready() { return {Kind::ready, 0, {}}; }
        bool operator==(const Status &) const = default;
    };

    // The download finished but the files are not complete.
    class Failure : public std::runtime_error
    {
    public:
        Failure()
            : std::runtime_error("incompleteDownload")
        {}
        static QString localizedDescription();
    };

    // Ends with CancelledError once the token is stopped.
    using Download = std::function<QCoro::Task<void>(WhisperEngine::Progress, std::stop_token)>;
    using Clock = std::function<QDateTime()>;

    // `download` defaults to WhisperEngine::download, `legacyParakeetFolder`
    // to the speech-model library's default Parakeet folder.
    LocalModelStore(WhisperEngine &engine, std::optional<Status> pinnedStatus = std::nullopt,
                    Download download = {}, Clock clock = {}, QString legacyParakeetFolder = {},
                    QObject *parent = nullptr);

    const Status &status() const { return m_status; }
    const std::optional<QDateTime> &optimizingSince() const { return m_optimizingSince; }
    bool hasLegacyParakeet() const { return m_hasLegacyParakeet; }
    // Called on the main thread after a successful download().
    std::function<void()> onDownloaded;

    void refresh();
    // Fixes the status from now on (a design preview's staged state).
    void pinStatus(Status status);
    QCoro::Task<void> prewarm();
    QCoro::Task<void> download();
    // Stops a running download at once: the status goes back to missing with
    // the share kept on disk, which the next download() resumes. Nothing
    // when no download runs.
    void cancelDownload();
    QCoro::Task<void> deleteModel();
    // Throws a user error (the folder named in the interface language) when
    // the folder cannot be removed.
    void deleteLegacyParakeet();

    static QString defaultLegacyParakeetFolder();

Q_SIGNALS:
    void statusChanged();
    void optimizingSinceChanged();
    void hasLegacyParakeetChanged();

private:
    void setStatus(Status status);
    void setHasLegacyParakeet(bool value);
    void setOptimizingSince(std::optional<QDateTime> value);

    Status m_status = Status::missing();
    std::optional<QDateTime> m_optimizingSince;
    bool m_hasLegacyParakeet = false;
    WhisperEngine &m_engine;
    std::optional<Status> m_pinnedStatus;
    Download m_download;
    std::stop_source m_downloadStop; // of the running download
    Clock m_clock;
    QString m_legacyFolder;
};
