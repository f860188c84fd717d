/*
 * Keeps one status for the on-device model, derived from the files on disk, the engine's state and
 * the operations started here. refresh() reads that condition, while prewarm(), download() and
 * deleteModel() are coroutines that set the status as they move on. The downloading status doubles
 * as a lock: while it stands, refresh() leaves it alone and a second download() or prewarm()
 * returns at once. Progress reports from another thread are queued to the main thread before they
 * touch the status.
 */
#include "Transcription/LocalModelStore.h"

#include "Support/Cancellation.h"
#include "Transcription/TranscriptionLog.h"
#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

// The exception's own what() is an internal code; this is the translated text that download() puts
// into the failed status.
QString LocalModelStore::Failure::localizedDescription()
{
    return QCoreApplication::translate("LocalModelStore",
                                       "Pobrany model jest niekompletny. Spróbuj ponownie.");
}

// Empty callables and an empty folder are replaced by defaults here, so the other methods use them
// unchecked. The constructor does not look at the disk: the status stays missing, even with a
// pinned one given, until refresh() or another operation sets it.
LocalModelStore::LocalModelStore(WhisperEngine &engine, std::optional<Status> pinnedStatus,
                                 Download download, Clock clock, QString legacyParakeetFolder,
                                 QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_pinnedStatus(std::move(pinnedStatus))
    , m_download(std::move(download))
    , m_clock(std::move(clock))
    , m_legacyFolder(std::move(legacyParakeetFolder))
{
    if (!m_download)
        m_download = [](WhisperEngine::Progress progress, std::stop_token stop) {
            return WhisperEngine::download(std::move(progress), std::move(stop));
        };
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (m_legacyFolder.isEmpty())
        m_legacyFolder = defaultLegacyParakeetFolder();
}

QString LocalModelStore::defaultLegacyParakeetFolder()
{
    // The generic data location carries no application name, so the folder is the user's shared
    // one.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("SpeechModels/parakeet-tdt-0.6b-v3"));
}

// Signals only a real change, but updates the optimizing start time on each call. The time is set
// on entering optimizing, kept while that status repeats and cleared by any other kind.
// statusChanged goes out first, so a directly connected listener still reads the earlier
// optimizingSince.
void LocalModelStore::setStatus(Status status)
{
    const bool changed = !(status == m_status);
    m_status = std::move(status);
    if (changed)
        Q_EMIT statusChanged();
    if (m_status.kind == Status::Kind::optimizing) {
        if (!m_optimizingSince)
            setOptimizingSince(m_clock());
    } else {
        setOptimizingSince(std::nullopt);
    }
}

void LocalModelStore::setHasLegacyParakeet(bool value)
{
    if (value == m_hasLegacyParakeet)
        return;
    m_hasLegacyParakeet = value;
    Q_EMIT hasLegacyParakeetChanged();
}

void LocalModelStore::setOptimizingSince(std::optional<QDateTime> value)
{
    if (value == m_optimizingSince)
        return;
    m_optimizingSince = std::move(value);
    Q_EMIT optimizingSinceChanged();
}

void LocalModelStore::refresh()
{
    // A pinned status ends the refresh here, before the legacy folder is looked at.
    if (m_pinnedStatus) {
        setStatus(*m_pinnedStatus);
        return;
    }
    setHasLegacyParakeet(QDir(m_legacyFolder).exists());
    // The running download() owns the status until it ends; overwriting it would also lift the
    // guard against a second download.
    if (m_status.kind == Status::Kind::downloading)
        return;
    if (!WhisperEngine::isDownloaded()) {
        setStatus(Status::missing(WhisperEngine::downloadedShare()));
        return;
    }
    const WhisperEngine::State state = m_engine.state();
    switch (state.kind) {
    // The files are known to be on disk at this point, so an engine that reports missing has
    // merely not loaded them, and the model still shows as ready.
    case WhisperEngine::State::Kind::missing:
    case WhisperEngine::State::Kind::ready:
        setStatus(Status::ready());
        break;
    case WhisperEngine::State::Kind::loading:
        setStatus(Status::optimizing());
        break;
    case WhisperEngine::State::Kind::failed:
        setStatus(Status::failed(state.message));
        break;
    }
}

QCoro::Task<void> LocalModelStore::prewarm()
{
    if (m_status.kind == Status::Kind::downloading)
        co_return;
    if (!WhisperEngine::isDownloaded()) {
        setStatus(Status::missing(WhisperEngine::downloadedShare()));
        co_return;
    }
    // An engine that is already loaded keeps its status from flickering through optimizing; load()
    // is awaited either way.
    if (m_engine.state().kind != WhisperEngine::State::Kind::ready)
        setStatus(Status::optimizing());
    std::exception_ptr failure;
    try {
        QCoro::Task<void> loading = m_engine.load();
        co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        setStatus(Status::failed(WhisperEngine::localizedDescription(failure)));
    else
        setStatus(Status::ready());
}

QCoro::Task<void> LocalModelStore::download()
{
    if (m_status.kind == Status::Kind::downloading)
        co_return;
    std::exception_ptr failure;
    try {
        // With the files already complete the fetch is skipped and the call goes straight on to
        // loading.
        if (!WhisperEngine::isDownloaded()) {
            // A resumed download goes on from the share already on disk.
            setStatus(Status::downloading(WhisperEngine::downloadedShare()));
            qCInfo(Log::transcription(), "Whisper download started");
            // Reports come from the downloading thread; each becomes its own
            // main-thread job that holds the store weakly.
            QPointer<LocalModelStore> self(this);
            WhisperEngine::Progress progress = [self](double fraction) {
                // With 0.40 on disk, a report of 0.05 leaves the bar at 0.40 and one of 0.45 moves
                // it. A report that runs after the status has left downloading is dropped, so it
                // cannot undo a later state.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, fraction] {
                        // The bar never goes back: a resumed download starts at
                        // the share on disk, before its files are checked again.
                        if (self && self->m_status.kind == Status::Kind::downloading)
                            self->setStatus(Status::downloading(
                                std::max(fraction, self->m_status.fraction)));
                    },
                    Qt::QueuedConnection);
            };
            // A stop request cannot be taken back, so each download needs a fresh source; a reused
            // one would cancel the new download at once.
            m_downloadStop = std::stop_source();
            QCoro::Task<void> fetching =
                m_download(std::move(progress), m_downloadStop.get_token());
            co_await std::move(fetching);
            // The last report may still be queued behind this resumption;
            // the finished fetch is whole.
            setStatus(Status::downloading(1));
        }
        // Looks at the disk again, because a fetch that returns without an error does not prove
        // that the files are complete.
        if (!WhisperEngine::isDownloaded())
            throw Failure();
        // From here on cancelDownload() has no effect, as it acts only on the downloading status.
        setStatus(Status::optimizing());
        QCoro::Task<void> loading = m_engine.load();
        co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled download is no failure: the share on disk is read anew, so the next attempt can
    // start from it.
    if (failure && isCancellation(failure)) {
        qCInfo(Log::transcription(), "Whisper download cancelled");
        setStatus(Status::missing(WhisperEngine::downloadedShare()));
        co_return;
    }
    if (failure) {
        QString message;
        // Rethrown only to tell the types apart: Failure has its own text, everything else is
        // worded by the engine.
        try {
            std::rethrow_exception(failure);
        } catch (const Failure &) {
            message = Failure::localizedDescription();
        } catch (...) {
            message = WhisperEngine::localizedDescription(failure);
        }
        qCCritical(Log::transcription(), "Whisper download failed: %s", qUtf8Printable(message));
        setStatus(Status::failed(message));
        co_return;
    }
    setStatus(Status::ready());
    qCInfo(Log::transcription(), "Whisper download finished");
    if (onDownloaded)
        onDownloaded();
}

// Only requests the stop. The status changes later, when the awaited fetch ends with the
// cancellation and download() handles it.
void LocalModelStore::cancelDownload()
{
    if (m_status.kind == Status::Kind::downloading)
        m_downloadStop.request_stop();
}

QCoro::Task<void> LocalModelStore::deleteModel()
{
    QCoro::Task<void> deleting = m_engine.deleteModel();
    co_await std::move(deleting); // a failure reaches the caller; the status stays
    setStatus(Status::missing());
    qCInfo(Log::transcription(), "Whisper model deleted");
}

void LocalModelStore::deleteLegacyParakeet()
{
    QDir folder(m_legacyFolder);
    // A folder that is already gone counts as deleted. When removal fails, the throw leaves the
    // legacy flag as it was.
    if (folder.exists() && !folder.removeRecursively())
        throw Whisper::Error(
            QCoreApplication::translate("LocalModelStore", "Nie udało się usunąć folderu %1.")
                .arg(QDir::toNativeSeparators(m_legacyFolder)),
            "Cannot remove " + m_legacyFolder.toStdString());
    setHasLegacyParakeet(false);
    qCInfo(Log::transcription(), "Legacy Parakeet model deleted from %s",
           qUtf8Printable(m_legacyFolder));
}

// Stored as well as shown, so that later refresh() calls set the same status again.
void LocalModelStore::pinStatus(Status status)
{
    m_pinnedStatus = status;
    setStatus(std::move(status));
}
