#pragma once

#include <QUrl>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A fake chat-completions service on 127.0.0.1 (port chosen at run time),
// served from a background thread. Records every request and answers with
// whatever the test installs: well-formed, malformed, slow, cut or error replies.
class FakeChatService
{
public:
    struct Recorded
    {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;

        std::string header(const char *name) const;
        bool hasHeader(const char *name) const { return headers.count(name) > 0; }
    };
    // Called for each request, on the server's thread, with its 0-based index.
    using Handler =
        std::function<void(size_t index, const httplib::Request &, httplib::Response &)>;

    FakeChatService();
    ~FakeChatService();
    FakeChatService(const FakeChatService &) = delete;
    FakeChatService &operator=(const FakeChatService &) = delete;

    QUrl baseURL(const char *path = "/api/v1") const;

    void setHandler(Handler handler);
    // Every request gets this status and JSON body.
    void reply(int status, std::string body);
    // Every request gets a chat reply with this content (and finish reason).
    void replyChat(const std::string &content, const std::string &finishReason = "stop");

    std::vector<Recorded> requests() const;
    size_t requestCount() const;

    // For handlers: waits until release() or the time-out; true when released.
    bool holdUntilReleased(std::chrono::milliseconds timeout);
    void release();

    // Helpers for handlers.
    static std::string chatBody(const std::string &content, const std::string &finishReason);
    // Sends a 200 status line and closes the connection before the body.
    static void dropConnection(httplib::Response &response);

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
    Handler m_handler;
    std::vector<Recorded> m_requests;
};
