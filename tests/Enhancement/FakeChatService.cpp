/*
 * Runs an HTTP server on a background thread, records each GET or POST and then hands it to the
 * handler installed at that moment. One mutex guards the records, the handler and the release
 * flag, which the test and the server share. Handlers run outside that lock, so one can block in
 * `holdUntilReleased` while the test reads the records or calls `release`.
 */
#include "FakeChatService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::string FakeChatService::Recorded::header(const char *name) const
{
    // An absent header and an empty one both give an empty string; `hasHeader` tells them apart.
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

FakeChatService::FakeChatService()
{
    // Installed before the server starts, because calling an empty std::function would throw.
    reply(500, R"({"error":{"message":"no handler"}})");
    const auto route = [this](const httplib::Request &request, httplib::Response &response) {
        Handler handler;
        size_t index = 0;
        {
            std::lock_guard lock(m_mutex);
            // The size before the push is the new request's index. Both happen under one lock, so
            // parallel requests get different numbers.
            index = m_requests.size();
            m_requests.push_back({request.method, request.path, request.headers, request.body});
            // Copied so that the test can replace the handler while this call still runs the old
            // one.
            handler = m_handler;
        }
        handler(index, request, response);
    };
    m_server.Get(".*", route);
    m_server.Post(".*", route);
    // Binding before the thread starts makes the port known to `baseURL` as soon as the
    // constructor returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeChatService::~FakeChatService()
{
    // Must come first: a handler still held would keep the join waiting until its own time-out.
    release();
    m_server.stop();
    m_thread.join();
}

QUrl FakeChatService::baseURL(const char *path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)));
}

void FakeChatService::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
    // A new handler holds again until the next release().
    m_isReleased = false;
}

void FakeChatService::reply(int status, std::string body)
{
    setHandler([status, body](size_t, const httplib::Request &, httplib::Response &response) {
        response.status = status;
        response.set_content(body, "application/json");
    });
}

void FakeChatService::replyChat(const std::string &content, const std::string &finishReason)
{
    reply(200, chatBody(content, finishReason));
}

std::string FakeChatService::chatBody(const std::string &content, const std::string &finishReason)
{
    const QJsonObject choice{
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                     {QStringLiteral("content"), QString::fromStdString(content)}}},
        {QStringLiteral("finish_reason"), QString::fromStdString(finishReason)}};
    const QJsonObject body{
        {QStringLiteral("id"), QStringLiteral("gen-1")},
        {QStringLiteral("choices"), QJsonArray{choice}},
        {QStringLiteral("usage"), QJsonObject{{QStringLiteral("total_tokens"), 9}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

void FakeChatService::dropConnection(httplib::Response &response)
{
    // A body is announced but never comes.
    response.status = 200;
    // Returning false cancels the transfer, so the client is promised 100 bytes and receives none.
    response.set_content_provider(100, "application/json",
                                  [](size_t, size_t, httplib::DataSink &) { return false; });
}

std::vector<FakeChatService::Recorded> FakeChatService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t FakeChatService::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

bool FakeChatService::holdUntilReleased(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers a release that came before the wait, as well as spurious wake-ups. The
    // mutex is free during the wait.
    return m_released.wait_for(lock, timeout, [this] { return m_isReleased; });
}

void FakeChatService::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_isReleased = true;
    }
    m_released.notify_all();
}
