#include "Transcription/Whisper/HubDownload.h"

#include "App/Base/Log.h"
#include "Networking/ServiceBase.h"
#include "Networking/TransportErrorText.h"
#include "Support/AtomicFile.h"
#include "Support/Cancellation.h"
#include "Support/RegularFile.h"
#include "Transcription/TranscriptionLog.h"
#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace Whisper {
namespace {

constexpr int attempts = 5;
constexpr int redirects = 5;

struct Expected
{
    qint64 size = -1;
    QByteArray sha256; // empty when the hub does not name it
    QByteArray tag;    // the hub's tag of this version of the file, as sent; may be empty
};

// Aborts `reply` when a stop is requested while the callback lives; the
// abort finishes the reply, which ends the wait on it.
std::stop_callback<std::function<void()>> abortOnStop(const std::stop_token &stop,
                                                      QNetworkReply &reply)
{
    return std::stop_callback<std::function<void()>>(stop, [&reply] { reply.abort(); });
}

// Waits for `reply` and goes on from the event loop. Its awaiter is resumed
// from inside the reply's own signal (inside abort() on a time-out), and the
// code after it deletes the reply, or its manager, and starts new requests:
// neither may happen while that signal still runs.
QCoro::Task<void> finished(QNetworkReply &reply)
{
    co_await &reply;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

Error serverError(int status)
{
    return Error(
        QCoreApplication::translate("Whisper", "Serwer modeli odpowiedział błędem %1.").arg(status),
        "Model hub answered " + std::to_string(status));
}

Error networkError(const QString &detail)
{
    return Error(
        QCoreApplication::translate("Whisper", "Nie udało się pobrać modelu: %1").arg(detail),
        "Model download failed: " + detail.toStdString());
}

// The user's phrase; the network layer's own text goes to the log.
QString transportText(const QNetworkReply &reply)
{
    qCWarning(Log::transcription(), "Model download: %s (%d)", qUtf8Printable(reply.errorString()),
              int(reply.error()));
    return TransportErrorText::phrase(reply.error());
}

Error damaged(const QString &file)
{
    return Error(
        QCoreApplication::translate("Whisper", "Pobrany plik %1 jest uszkodzony. Spróbuj ponownie.")
            .arg(file),
        "Downloaded " + file.toStdString() + " failed verification");
}

QNetworkRequest request(const QUrl &url, bool follow, std::chrono::milliseconds stallLimit)
{
    QNetworkRequest r(url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   follow ? QNetworkRequest::NoLessSafeRedirectPolicy
                          : QNetworkRequest::ManualRedirectPolicy);
    r.setTransferTimeout(int(stallLimit.count()));
    r.setRawHeader("Accept-Encoding", "identity");
    return r;
}

int statusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray hexDigest(QByteArray etag)
{
    etag = etag.trimmed();
    if (etag.startsWith("W/"))
        etag = etag.mid(2);
    etag.replace('"', QByteArray());
    etag = etag.toLower();
    const bool hex = etag.size() == 64 && std::all_of(etag.begin(), etag.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    return hex ? etag : QByteArray();
}

QString recordPath(const QString &partPath)
{
    return partPath + QStringLiteral(".json");
}

// The size and tag the hub named when the part was begun.
std::optional<Expected> readRecord(const QString &partPath)
{
    const auto bytes = RegularFile::readBounded(recordPath(partPath), 64 * 1024);
    if (!std::holds_alternative<QByteArray>(bytes))
        return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(std::get<QByteArray>(bytes)).object();
    if (!record.value("size").isDouble())
        return std::nullopt;
    return Expected{static_cast<qint64>(record.value("size").toDouble()),
                    {},
                    record.value("tag").toString().toLatin1()};
}

void writeRecord(const QString &partPath, const Expected &expected)
{
    const QJsonObject record{{"size", static_cast<double>(expected.size)},
                             {"tag", QString::fromLatin1(expected.tag)}};
    if (const auto failure =
            writeFileAtomically(recordPath(partPath), QJsonDocument(record).toJson()))
        throw networkError(*failure);
}

void removePart(const QString &partPath)
{
    QFile::remove(partPath);
    QFile::remove(recordPath(partPath));
}

// Keeps a part begun on the same version of the file; one begun on another
// (its tag or size differs) would splice two versions, so it starts over.
// A part with no record is resumed as it always was, and then gets one.
void reconcilePart(const QString &partPath, const QString &file, const Expected &expected)
{
    const std::optional<Expected> begun = readRecord(partPath);
    if (begun && QFileInfo::exists(partPath) &&
        (begun->size != expected.size || begun->tag != expected.tag)) {
        qCInfo(Log::transcription(), "Model download: %s changed on the hub, starting it again",
               qUtf8Printable(file));
        QFile::remove(partPath);
    }
    writeRecord(partPath, expected);
}

struct Hashed
{
    bool read = false;
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
};

// Reads the whole file on a pool thread (a model's weights take seconds);
// a stop request ends it early, unread.
Hashed hashFile(const QString &path, const std::stop_token &stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (stop.stop_requested())
            return {};
        const qint64 length = file.read(chunk.data(), chunk.size());
        if (length < 0)
            return {};
        if (length == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), length));
    }
    return {true, file.size(), hash.result().toHex()};
}

// The size the hub names for a file it does not serve (403 or 404 with `mayBeAbsent`).
constexpr qint64 absent = -2;

// The size and digest the hub names for a file, read before any redirect.
QCoro::Task<Expected> resolve(QNetworkAccessManager &network, QUrl url,
                              std::chrono::milliseconds stallLimit, bool mayBeAbsent,
                              std::stop_token stop)
{
    for (int hop = 0; hop < redirects; ++hop) {
        throwIfStopped(stop);
        const std::unique_ptr<QNetworkReply> reply(network.head(request(url, false, stallLimit)));
        {
            const auto aborting = abortOnStop(stop, *reply);
            QCoro::Task<void> waiting = finished(*reply);
            co_await std::move(waiting);
        }
        throwIfStopped(stop);
        const int status = statusOf(*reply);
        const QByteArray linkedSize = reply->rawHeader("X-Linked-Size");
        const QByteArray linkedEtag = reply->rawHeader("X-Linked-Etag");
        if (!linkedSize.isEmpty() || !linkedEtag.isEmpty()) {
            bool ok = false;
            const qint64 size = linkedSize.toLongLong(&ok);
            co_return Expected{ok ? size : -1, hexDigest(linkedEtag), linkedEtag.trimmed()};
        }
        if (status >= 300 && status < 400) {
            url = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            continue;
        }
        if (status == 200) {
            // A mirror that serves the content itself names a large file by its
            // SHA-256; a small file's ETag is no such digest and checks nothing.
            bool ok = false;
            const qint64 size = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            const QByteArray etag = reply->rawHeader("ETag").trimmed();
            co_return Expected{ok ? size : -1, hexDigest(etag), etag};
        }
        if ((status == 403 || status == 404) && mayBeAbsent)
            co_return Expected{absent, {}, {}};
        if (status == 0)
            throw networkError(transportText(*reply));
        throw serverError(status);
    }
    throw networkError(TransportErrorText::phrase(QNetworkReply::TooManyRedirectsError));
}

// Appends to `partPath` until the file is whole, resuming after drops.
QCoro::Task<void> fetch(QNetworkAccessManager &network, QUrl url, QString partPath,
                        Expected expected, std::function<void(qint64)> onBytes,
                        std::chrono::milliseconds stallLimit, std::stop_token stop)
{
    QString lastError;
    int lastServerStatus = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        throwIfStopped(stop);
        lastServerStatus = 0;
        QFile part(partPath);
        if (!part.open(QIODevice::ReadWrite))
            throw networkError(part.errorString());
        qint64 have = part.size();
        if (expected.size >= 0 && have > expected.size) {
            part.resize(0);
            have = 0;
        }
        if (expected.size >= 0 && have == expected.size)
            co_return;
        part.seek(have);
        QNetworkRequest r = request(url, true, stallLimit);
        if (have > 0)
            r.setRawHeader("Range", "bytes=" + QByteArray::number(have) + "-");
        const std::unique_ptr<QNetworkReply> reply(network.get(r));
        // Headers may arrive more than once: the network stack resends a
        // request whose connection closed early, and each answer starts the
        // file part over from where this attempt began.
        bool accepted = false;
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
            const int status = statusOf(*reply);
            accepted = status == 200 || status == 206;
            const qint64 from = status == 206 ? have : 0;
            part.resize(from);
            part.seek(from);
        });
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
            if (accepted) {
                part.write(reply->readAll());
                onBytes(part.pos());
            } else {
                reply->readAll();
            }
        });
        {
            const auto aborting = abortOnStop(stop, *reply);
            QCoro::Task<void> waiting = finished(*reply);
            co_await std::move(waiting);
        }
        if (accepted && reply->bytesAvailable() > 0)
            part.write(reply->readAll());
        part.flush();
        throwIfStopped(stop); // what arrived stays in the part for the next start
        onBytes(part.pos());
        const int status = statusOf(*reply);
        const bool answered =
            reply->error() == QNetworkReply::NoError && (status == 200 || status == 206);
        // A connection that closes early can still end without an error:
        // only the full size counts as done, anything less resumes.
        if (answered && (expected.size < 0 || part.size() == expected.size))
            co_return;
        if (answered) {
            lastError = QStringLiteral("connection closed early");
            continue;
        }
        if (status == 416) { // nothing left to send from there: verify what we have
            if (expected.size < 0 || part.size() == expected.size)
                co_return;
            part.resize(0);
            continue;
        }
        if (status >= 400 && status < 500)
            throw serverError(status);
        if (status >= 500)
            lastServerStatus = status;
        else
            lastError = transportText(*reply);
    }
    // A hub that kept failing is named as such, as a refused first request is.
    if (lastServerStatus)
        throw serverError(lastServerStatus);
    throw networkError(lastError);
}

} // namespace

std::optional<PartialFile> partialFile(const QString &destination)
{
    const QString partPath = destination + QStringLiteral(".part");
    const QFileInfo part(partPath);
    const std::optional<Expected> begun = readRecord(partPath);
    if (!part.isFile() || !begun || begun->size <= 0)
        return std::nullopt;
    return PartialFile{std::min(part.size(), begun->size), begun->size};
}

QString hubBaseUrl()
{
    return ServiceBase::resolve(ServiceBase::hubVariable,
                                QUrl(QStringLiteral("https://huggingface.co")))
        .toString();
}

QCoro::Task<std::vector<VerifiedFile>> downloadHubFiles(QString base, std::vector<HubFile> files,
                                                        std::function<void(double)> progress,
                                                        std::chrono::milliseconds stallLimit,
                                                        std::stop_token stop)
{
    QNetworkAccessManager network;
    std::vector<Expected> expected;
    std::vector<QUrl> urls;
    qint64 total = 0;
    while (base.endsWith(u'/'))
        base.chop(1);
    const auto urlOf = [&base](const QString &repository, const HubFile &file) {
        return QUrl(base + u'/' + repository + QStringLiteral("/resolve/") + file.revision + u'/' +
                    file.file);
    };
    for (const HubFile &file : files) {
        urls.push_back(urlOf(file.repository, file));
        QCoro::Task<Expected> resolving =
            resolve(network, urls.back(), stallLimit, !file.fallbackRepository.isEmpty(), stop);
        Expected found = co_await std::move(resolving);
        if (found.size == absent) {
            qCInfo(Log::transcription(), "Model download: %s not served by %s, taking %s's",
                   qUtf8Printable(file.file), qUtf8Printable(file.repository),
                   qUtf8Printable(file.fallbackRepository));
            urls.back() = urlOf(file.fallbackRepository, file);
            QCoro::Task<Expected> again = resolve(network, urls.back(), stallLimit, false, stop);
            found = co_await std::move(again);
        }
        expected.push_back(found);
        total += std::max<qint64>(expected.back().size, 0);
    }
    double reported = 0.0;
    qint64 finished = 0;
    auto report = [&](qint64 current) {
        if (!progress || total <= 0)
            return;
        const double fraction = std::min(1.0, static_cast<double>(finished + current) / total);
        if (fraction > reported) {
            reported = fraction;
            progress(fraction);
        }
    };
    std::vector<VerifiedFile> verified;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const HubFile &file = files[i];
        QDir().mkpath(QFileInfo(file.destination).path());
        const QString partPath = file.destination + QStringLiteral(".part");
        const QFileInfo existing(file.destination);
        bool present = false;
        if (existing.isFile() && expected[i].size >= 0 && existing.size() == expected[i].size) {
            removePart(partPath);
            QFile::rename(file.destination, partPath); // verified again below like a fresh one
            present = true;
        }
        QByteArray digest;
        qint64 size = 0;
        for (;;) {
            if (!present) {
                reconcilePart(partPath, file.file, expected[i]);
                QCoro::Task<void> fetching =
                    fetch(network, urls[i], partPath, expected[i], report, stallLimit, stop);
                co_await std::move(fetching);
            }
            QFuture<Hashed> hashing = QtConcurrent::run(hashFile, partPath, stop);
            const Hashed hashed = co_await hashing;
            throwIfStopped(stop);
            if (!hashed.read)
                throw damaged(file.file);
            size = hashed.size;
            digest = hashed.sha256;
            const bool intact = (expected[i].size < 0 || size == expected[i].size) &&
                                (expected[i].sha256.isEmpty() || digest == expected[i].sha256);
            if (intact)
                break;
            qCWarning(Log::transcription(),
                      "Model download: %s has %lld bytes, SHA-256 %s; the hub named %lld, %s",
                      qUtf8Printable(file.file), static_cast<long long>(size), digest.constData(),
                      static_cast<long long>(expected[i].size),
                      expected[i].sha256.isEmpty() ? "no digest" : expected[i].sha256.constData());
            removePart(partPath);
            if (!present)
                throw damaged(file.file);
            present = false; // a damaged copy from before: fetch it afresh
        }
        QFile::remove(file.destination);
        if (!QFile::rename(partPath, file.destination))
            throw networkError(QStringLiteral("cannot move %1 in place").arg(file.file));
        QFile::remove(recordPath(partPath));
        finished += size;
        report(0);
        verified.push_back({file.destination, size, digest});
    }
    if (progress && reported < 1.0)
        progress(1.0);
    co_return verified;
}

} // namespace Whisper
