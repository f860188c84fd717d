#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace Whisper {

// One file of a hub repository and where it goes.
struct HubFile
{
    QString repository; // owner/name
    QString revision;
    QString file;
    QString destination;
    // Asked for the same file when `repository` answers 403 or 404 for it
    // (not served there); empty: that answer fails the download.
    QString fallbackRepository = QString();
};

struct VerifiedFile
{
    QString path;
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
};

// "VELMORA_HUB_BASE" when it names a usable base (Networking/ServiceBase.h),
// else the public hub.
QString hubBaseUrl();

// How long a transfer may go without a byte before it counts as timed out.
inline constexpr std::chrono::milliseconds defaultStallLimit{60'000};

// Fetches each file from <base>/<repository>/resolve/<revision>/<file>,
// resuming a partial ".part" download with an HTTP Range request and
// retrying a dropped connection; checks size and, where the hub names it
// (X-Linked-Etag, or the ETag of a direct answer when it is a SHA-256 as
// for the hub's large files), the SHA-256 before moving the file in place. `progress`
// gets a non-decreasing fraction of all bytes. Beside each ".part" a
// ".part.json" records the size and tag the hub named when it began; a part
// whose file has since changed on the hub starts again from nothing.
// A stop request aborts the running request at once and throws
// CancelledError, keeping the parts for the next call. Throws Whisper::Error.
QCoro::Task<std::vector<VerifiedFile>>
downloadHubFiles(QString base, std::vector<HubFile> files, std::function<void(double)> progress,
                 std::chrono::milliseconds stallLimit = defaultStallLimit,
                 std::stop_token stop = {});

// What an unfinished download of `destination` left: the bytes its ".part"
// holds and the whole file's size as the hub named it. None without a part
// or without its record.
struct PartialFile
{
    qint64 have = 0;
    qint64 size = 0;
};
std::optional<PartialFile> partialFile(const QString &destination);

} // namespace Whisper
