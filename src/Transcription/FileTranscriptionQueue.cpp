/*
 * Works through a list of audio files one at a time, in a coroutine started from the event loop.
 * New and retried items wait until drain picks the first of them and awaits process, which decodes
 * the file, writes a WAV copy, transcribes it and, with history on, saves a record. m_running
 * names the item in work and holds the stop source through which cancelling reaches it. List
 * changes go through setItems and setStatus, which signal only real changes.
 */
#include "Transcription/FileTranscriptionQueue.h"

#include "App/Base/AppPaths.h"
#include "Data/Base/DataLog.h"
#include "Dictation/DictationError.h"
#include "Support/AtomicFile.h"
#include "Transcription/ErrorMessage.h"
#include "Transcription/TranscriptionLog.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// White-space separated tokens that hold a letter or a digit.
int wordCount(const QString &text)
{
    int count = 0;
    // Splits at spaces, then at line feeds: "Ala - 2\nkoty" gives four pieces, of which three
    // count, as the dash holds no letter or digit.
    for (const QStringView token : QStringView(text).split(QChar(' '), Qt::SkipEmptyParts)) {
        for (const QStringView piece : token.split(QChar('\n'), Qt::SkipEmptyParts)) {
            if (std::any_of(piece.begin(), piece.end(),
                            [](QChar c) { return c.isLetterOrNumber(); })) {
                ++count;
            }
        }
    }
    return count;
}

// Either sign is enough: a stopped operation may surface as some other error, and a cancellation
// may be thrown without this token being set.
bool isStopped(const std::exception_ptr &error, const std::stop_token &token)
{
    return token.stop_requested() || isCancellation(error);
}

// Only a file on this machine is ever opened: the decoder would follow a
// URL (http, ftp, a device) over the network or into other programs.
bool isLocalPath(const QString &path)
{
    return QDir::isAbsolutePath(path) && !path.contains(QChar(0));
}

bool isAccepted(const QString &path)
{
    return isLocalPath(path) && AudioDecoder::formatExtension(path).has_value();
}

} // namespace

QCoro::Task<AudioDecoder::Decoded>
FileTranscriptionQueue::Services::defaultDecode(QString path, std::stop_token stop)
{
    auto decoding = AudioDecoder::decode16kMono(path, std::move(stop));
    AudioDecoder::Decoded decoded = co_await decoding;
    co_return decoded;
}

void FileTranscriptionQueue::Services::defaultWriteWAV(const std::vector<float> &samples,
                                                       const QString &path)
{
    // The writer returns its failure as a text; throwing it lets process handle it like a decoding
    // error.
    if (const auto failure = writeFileAtomically(path, AudioDecoder::wavData16k(samples))) {
        throw AudioDecoderError(AudioDecoderError::Kind::CannotWrite, *failure);
    }
}

QString FileTranscriptionQueue::Services::defaultRecordingURL(QUuid id)
{
    return AppPaths::recordingURL(id);
}

FileTranscriptionQueue::FileTranscriptionQueue(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

// Requests the stop without waiting for it, so drain may resume after the queue is gone and checks
// its QPointer before going on.
FileTranscriptionQueue::~FileTranscriptionQueue()
{
    if (m_running) {
        m_running->cancel->request_stop();
    }
}

// Waiting items do not count, so this is false for a newly added file until drain starts on it.
bool FileTranscriptionQueue::isProcessing() const
{
    using K = Status::Kind;
    return std::any_of(m_items.begin(), m_items.end(), [](const Item &item) {
        return item.status.kind == K::decoding || item.status.kind == K::transcribing ||
               item.status.kind == K::enhancing;
    });
}

bool FileTranscriptionQueue::hasFinishedItems() const
{
    using K = Status::Kind;
    return std::any_of(m_items.begin(), m_items.end(), [](const Item &item) {
        return item.status.kind == K::done || item.status.kind == K::failed;
    });
}

void FileTranscriptionQueue::add(const QStringList &paths)
{
    QList<Item> accepted;
    QStringList refused;
    for (const QString &path : paths) {
        if (isAccepted(path)) {
            // The id is new for every addition, so the same path added twice makes two independent
            // items.
            accepted.append(Item{QUuid::createUuid(), path, Status{}});
        } else {
            const QString name = fileName(path);
            refused.append(name.isEmpty() ? path : name);
        }
    }
    // Done before the early return, so that a call with nothing but refused files still reports
    // them. The list is replaced, not extended: a call without refusals clears the names of the
    // previous one.
    if (m_rejectedNames != refused) {
        m_rejectedNames = refused;
        Q_EMIT rejectedNamesChanged();
    }
    if (accepted.isEmpty()) {
        return;
    }
    setItems(m_items + accepted);
    qCInfo(Log::transcription(), "File queue: added %lld files, skipped %lld",
           static_cast<long long>(accepted.size()), static_cast<long long>(refused.size()));
    drainIfNeeded();
}

void FileTranscriptionQueue::retry(const QUuid &id)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&id](const Item &item) { return item.id == id; });
    if (found == m_items.end() || found->status.kind != Status::Kind::failed) {
        return;
    }
    // The item keeps its id, so the new attempt writes to the same recording path and its record
    // carries the same id as before.
    setStatus(Status{}, id);
    drainIfNeeded();
}

void FileTranscriptionQueue::cancel(const QUuid &id)
{
    // An item that is not in work has nothing to stop and is simply taken off the list.
    if (!m_running || m_running->id != id) {
        remove(id);
        return;
    }
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&id](const Item &item) { return item.id == id; });
    if (found != m_items.end()) {
        qCInfo(Log::transcription(), "File %s cancelled", qUtf8Printable(fileName(found->url)));
    }
    QList<Item> items = m_items;
    items.removeIf([&id](const Item &item) { return item.id == id; });
    // The row goes before the stop is requested, so status updates from the ending process find no
    // item and do nothing. m_running stays set until drain sees that process end.
    setItems(items);
    m_running->cancel->request_stop();
}

// Leaves the item in work alone; that one has to go through cancel. An unknown id changes nothing
// and sends no signal.
void FileTranscriptionQueue::remove(const QUuid &id)
{
    if (m_running && m_running->id == id) {
        return;
    }
    QList<Item> items = m_items;
    items.removeIf([&id](const Item &item) { return item.id == id; });
    setItems(items);
}

void FileTranscriptionQueue::clearFinished()
{
    QList<Item> items = m_items;
    items.removeIf([](const Item &item) {
        return item.status.kind == Status::Kind::done || item.status.kind == Status::Kind::failed;
    });
    setItems(items);
    if (!m_rejectedNames.isEmpty()) {
        m_rejectedNames.clear();
        Q_EMIT rejectedNamesChanged();
    }
}

// A file that is already gone is fine, and a failed deletion is logged without stopping the
// caller.
void FileTranscriptionQueue::removeFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    if (!file.remove()) {
        qCCritical(Log::data(), "Could not delete %s: %s", qUtf8Printable(fileName(path)),
                   qUtf8Printable(file.errorString()));
    }
}

// The flag is set from scheduling until drain has ended, so several additions in a row start one
// drain and two files are not processed at once.
void FileTranscriptionQueue::drainIfNeeded()
{
    if (m_draining) {
        return;
    }
    m_draining = true;
    // Started from the event loop, as a task of its own.
    QTimer::singleShot(0, this, [this] {
        drain().then([self = QPointer(this)] {
            if (!self) {
                return;
            }
            FileTranscriptionQueue *const queue = self.data();
            queue->m_draining = false;
            // An item added after drain's last search but before the flag was cleared has
            // scheduled nothing, so the list is looked at once more.
            const bool waiting =
                std::any_of(queue->m_items.begin(), queue->m_items.end(), [](const Item &item) {
                    return item.status.kind == Status::Kind::waiting;
                });
            if (waiting) {
                queue->drainIfNeeded();
            }
        });
    });
}

QCoro::Task<> FileTranscriptionQueue::drain()
{
    // The queue can go while a file is being transcribed.
    QPointer self(this);
    // Searches from the front each time, since the list may have changed during the await. Files
    // added meanwhile are picked up here, and a retried item near the top goes before later
    // waiting ones.
    for (;;) {
        const auto next = std::find_if(m_items.begin(), m_items.end(), [](const Item &item) {
            return item.status.kind == Status::Kind::waiting;
        });
        if (next == m_items.end()) {
            co_return;
        }
        // A copy, because the iterator may be invalid once the list changes during processing.
        const Item item = *next;
        // A fresh stop source for each file keeps one cancellation from reaching the next.
        m_running = Running{item.id, std::make_shared<std::stop_source>()};
        auto task = process(item, m_running->cancel->get_token());
        co_await task;
        if (!self) {
            co_return;
        }
        m_running.reset();
    }
}

// Runs in two stages. A failure while decoding or writing the copy shows as a status alone; a
// later one is also saved as a failed record when history is on. A stop produces neither.
QCoro::Task<> FileTranscriptionQueue::process(Item item, std::stop_token cancel)
{
    const QString wavPath = m_services.recordingURL(item.id);
    const QString name = fileName(item.url);
    DictationRecord record;
    record.id = item.id;
    record.createdAt = QDateTime::currentDateTimeUtc();
    record.status = DictationStatus::completed;
    record.source = DictationSource::file;
    record.language = m_services.language();
    // Read once, so that changing the setting during the work cannot mix the two ways of
    // finishing.
    const bool store = m_services.saveHistory();

    // Decoding and the WAV copy: a failure here stores nothing.
    AudioDecoder::Decoded decoded;
    // Carried out of the catch block because the failure path further down awaits a save, which a
    // handler may not do.
    std::exception_ptr failure;
    try {
        setStatus(Status::of(Status::Kind::decoding), item.id);
        auto decoding = m_services.decode(item.url, cancel);
        decoded = co_await decoding;
        throwIfStopped(cancel);
        // The lambda owns copies of the samples and the path; the samples are still needed for the
        // transcription below.
        auto write = m_writer.run([write = m_services.writeWAV, samples = decoded.samples,
                                   wavPath] { write(samples, wavPath); });
        co_await write;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!isStopped(failure, cancel)) {
            const QString message = userMessage(failure);
            qCCritical(Log::transcription(), "File %s failed: %s", qUtf8Printable(name),
                       qUtf8Printable(message));
            setStatus(Status::of(Status::Kind::failed, message), item.id);
        }
        co_return;
    }

    QString finalText;
    try {
        // Catches a stop that came during the write; the handling below then removes the finished
        // copy.
        throwIfStopped(cancel);
        record.audioDuration = decoded.duration;
        record.audioFileName = fileName(wavPath);
        setStatus(Status::of(Status::Kind::transcribing), item.id);
        CapturedAudio audio{item.id, wavPath, std::move(decoded.samples), decoded.duration};
        auto transcription =
            m_services.router->transcribe(std::move(audio), m_services.engine(),
                                          m_services.language(), m_services.vocabulary(), cancel);
        const TranscriptionResult result = co_await transcription;
        throwIfStopped(cancel);
        record.modelName = result.modelName;
        record.transcriptionMs = result.ms;
        const QString cleaned = m_services.clean(result.text, m_services.language());
        // Text that cleaning reduces to nothing counts as a failure, not as an empty success.
        if (cleaned.isEmpty()) {
            throw DictationError::of(DictationError::Kind::emptyResult);
        }
        record.text = cleaned;
        finalText = cleaned;
        record.wordCount = wordCount(finalText);
        record.status = DictationStatus::completed;
        // The last check for a stop. If one arrives during the save and the save succeeds, the
        // record stays.
        throwIfStopped(cancel);
        if (store) {
            auto saving = m_services.save(record);
            co_await saving;
            // Marked before didSave, so that an error from there cannot make dropCopy delete a
            // recording the saved record names.
            m_stored.insert(item.id);
            m_services.didSave();
        } else {
            // With history off no record is saved for this run, so its copy is not kept.
            dropCopy(item.id, wavPath);
        }
        setStatus(Status::of(Status::Kind::done, finalText), item.id);
        qCInfo(Log::transcription(), "File %s transcribed: %d words", qUtf8Printable(name),
               record.wordCount);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (isStopped(failure, cancel)) {
        dropCopy(item.id, wavPath);
        co_return;
    }
    const QString message = userMessage(failure);
    qCCritical(Log::transcription(), "File %s failed: %s", qUtf8Printable(name),
               qUtf8Printable(message));
    if (!store) {
        setStatus(Status::of(Status::Kind::failed, message), item.id);
        dropCopy(item.id, wavPath);
        co_return;
    }
    // The record keeps what was filled in so far, including the audio file name, so the failed row
    // still points to its recording.
    record.status = DictationStatus::failed;
    record.errorMessage = storedMessage(failure);
    std::exception_ptr storeFailure;
    try {
        auto saving = m_services.save(record);
        co_await saving;
        m_stored.insert(item.id);
        m_services.didSave();
    } catch (...) {
        storeFailure = std::current_exception();
    }
    // Without a saved row this attempt leaves nothing that refers to the recording.
    if (storeFailure) {
        qCCritical(Log::data(), "Could not store the failed file row: %s, dropping its recording",
                   qUtf8Printable(userMessage(storeFailure)));
        dropCopy(item.id, wavPath);
    }
    // Shown as failed only once its row is stored, so a settled queue has
    // nothing left to write.
    setStatus(Status::of(Status::Kind::failed, message), item.id);
}

void FileTranscriptionQueue::dropCopy(const QUuid &id, const QString &path) const
{
    // A record stored by an earlier attempt still names this file.
    if (!m_stored.contains(id)) {
        removeFile(path);
    }
}

void FileTranscriptionQueue::setStatus(const Status &status, const QUuid &id)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&id](const Item &item) { return item.id == id; });
    if (found == m_items.end() || found->status == status) {
        return;
    }
    found->status = status;
    Q_EMIT itemsChanged();
}

void FileTranscriptionQueue::setItems(QList<Item> items)
{
    if (items == m_items) {
        return;
    }
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}
