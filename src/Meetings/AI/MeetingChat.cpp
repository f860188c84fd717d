/*
 * Sends a chat completion to the account relay and turns what comes back into a non-empty answer
 * or a typed exception. A caller awaits resolve to get a route, then hands it to complete, which
 * checks it again and judges the response by transport, then HTTP status, then content. The shared
 * session is the only state an instance holds.
 */
#include "Meetings/AI/MeetingChat.h"

#include "Enhancement/EnhancementLog.h"
#include "Enhancement/Enhancer.h"
#include "Enhancement/OpenRouterClient.h"
#include "Meetings/AI/MeetingSummaryError.h"
#include "Networking/HTTP.h"

MeetingChat::MeetingChat(std::shared_ptr<HttpSession> session)
    : m_session(std::move(session))
{}

QCoro::Task<AIRoute> MeetingChat::resolve(RouteProvider provider)
{
    // A named local keeps the task alive in the coroutine frame while this coroutine is suspended.
    auto asking = provider();
    const std::optional<AIRoute> route = co_await asking;
    // A route that carries a model is not the relay's, so it ends like a missing route or an empty
    // key.
    if (!route || route->model || route->key.isEmpty()) {
        throw MeetingSummaryError::noKey();
    }
    co_return *route;
}

QCoro::Task<MeetingChat::Reply> MeetingChat::complete(AIRoute route, VelmoraAITask task,
                                                      QString user, int maxTokens) const
{
    if (route.model) {
        throw MeetingSummaryError::noKey();
    }
    const OpenRouterClient client(route.baseURL);
    const OpenRouterRequest request = client.taskRequest(task, user, maxTokens, route.key);
    auto sending =
        m_session->send(request.request, request.method, request.body.value_or(QByteArray()),
                        std::chrono::milliseconds(OpenRouterClient::requestTimeoutMs));
    const HttpResponse response = co_await sending;
    // This must come before the status checks: without an HTTP response there is no status to
    // judge.
    if (!response.isHttp()) {
        if (response.error == QNetworkReply::TimeoutError || response.exceededResourceTimeout) {
            throw MeetingSummaryError::timedOut();
        }
        throw OpenRouterError::network(response.transportText());
    }
    if (response.status == 401 || response.status == 402 || response.status == 403) {
        qCCritical(Log::enhancement(), "Meeting AI relay refused the request: HTTP %d",
                   response.status);
        // Only 402 has its own error; 401 and 403 are reported as noKey, just like an unusable
        // route.
        if (response.status == 402) {
            throw MeetingSummaryError::quotaExceeded();
        }
        throw MeetingSummaryError::noKey();
    }
    if (response.status < 200 || response.status > 299) {
        qCCritical(Log::enhancement(), "Meeting AI call failed: HTTP %d", response.status);
        throw MeetingSummaryError::server(response.status);
    }
    // A missing text becomes an empty string, so a reply without text and one holding nothing but
    // reasoning both end in the empty() error.
    const OpenRouterClient::ChatReply parsed = OpenRouterClient::parseChat(response.body);
    // The same reasoning blocks the dictation enhancer removes.
    const QString text = Enhancer::strippedAnswer(parsed.text.value_or(QString()));
    if (text.isEmpty()) {
        throw MeetingSummaryError::empty();
    }
    co_return Reply{text, parsed.finishReason, QStringLiteral("velmora-ai")};
}
