#pragma once

#include <QString>
#include <QUrl>

#include <httplib.h>

#include <thread>

// An HTTP server on 127.0.0.1 at a free port, serving from a background
// thread until the object goes away. Register handlers on `server` first.
class LocalServer
{
public:
    LocalServer() = default;
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    void start()
    {
        m_port = server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { server.listen_after_bind(); });
        // Already listening: a connection waits in the backlog until the loop runs.
    }
    void stop()
    {
        if (m_thread.joinable()) {
            server.stop();
            m_thread.join();
        }
    }
    int port() const { return m_port; }
    QUrl url(const QString &path = {}) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    httplib::Server server;

private:
    int m_port = 0;
    std::thread m_thread;
};
