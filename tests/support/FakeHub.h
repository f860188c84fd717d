#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A model hub on 127.0.0.1 serving the tiny model under the real URL layout,
// with the hub's LFS headers; VELMORA_HUB_BASE points at it while it lives.
class FakeHub
{
public:
    struct Request
    {
        std::string method;
        std::string path;
        std::string range;
    };

    FakeHub();
    ~FakeHub();

    // Serves the files the tiny model writer made (model folder + tokenizer).
    void serveTinyModel(const QString &modelFolder, const QString &tokenizerFile);
    // The first GET of `file` ends after half of it, dropping the connection.
    void dropFirstDownloadOf(const std::string &file) { dropDownloadsOf(file, 1); }
    // The next `times` GETs of `file` each end by the middle of the file
    // (a resumed one at once), dropping the connection.
    void dropDownloadsOf(const std::string &file, int times)
    {
        std::lock_guard lock(m_mutex);
        m_drop = file;
        m_dropsLeft = times;
    }
    // Announces a digest that does not match the content of `file`.
    void lieAboutDigestOf(const std::string &file) { m_lie = file; }
    // How the hub names a file's size and version.
    struct Label
    {
        // X-Linked-Size and X-Linked-Etag, as the hub does for its large
        // files (unlabelled: .safetensors only), or a mirror's own ETag on
        // an answer that carries the file.
        enum class Way { none, linked, direct };
        Way way = Way::linked;
        // The tag as sent; none: the content's SHA-256 in quotes.
        std::optional<std::string> etag;
        long long sizeOffset = 0; // added to the X-Linked-Size it names
    };
    void label(const std::string &file, Label label);
    // GETs of `file` (and its HEAD when `headToo`) answer `status` with no
    // body; only in `repository` ("owner/name") when one is named.
    void answerDownloadsOf(const std::string &file, int status, bool headToo = false,
                           const std::string &repository = {});
    // GETs of `file` answer 200 with the whole file, whatever Range asks.
    void ignoreRangesOf(const std::string &file);
    // From now on `file` (in every repository serving it) has `content`.
    void replace(const std::string &file, const QByteArray &content);
    // GETs of `file` are never answered while the hub lives.
    void stallDownloadsOf(const std::string &file);
    // Every GET waits `pause` before each 4 KiB it sends: slow enough to be
    // caught in the middle of a file.
    void throttle(std::chrono::milliseconds pause);

    std::vector<Request> requests() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::map<std::string, std::string> m_files; // path -> content
    std::string m_drop, m_lie;
    int m_dropsLeft = 0;
    std::map<std::string, Label> m_labels;
    std::set<std::string> m_rangeless;
    std::string m_refused, m_refusedRepository, m_stalled;
    int m_refusal = 0;
    bool m_refusesHead = false;
    std::chrono::milliseconds m_pause{0};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};
