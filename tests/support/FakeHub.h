#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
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
    // GETs of `file` (and its HEAD when `headToo`) answer `status` with no body.
    void answerDownloadsOf(const std::string &file, int status, bool headToo = false);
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
    std::string m_refused, m_stalled;
    int m_refusal = 0;
    bool m_refusesHead = false;
    std::chrono::milliseconds m_pause{0};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};
