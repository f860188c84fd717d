#pragma once

#include <QByteArray>
#include <QString>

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
    void dropFirstDownloadOf(const std::string &file) { m_drop = file; }
    // Announces a digest that does not match the content of `file`.
    void lieAboutDigestOf(const std::string &file) { m_lie = file; }

    std::vector<Request> requests() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::map<std::string, std::string> m_files; // path -> content
    std::string m_drop, m_lie;
    bool m_dropped = false;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};
