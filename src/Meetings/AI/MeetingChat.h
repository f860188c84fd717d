#pragma once

#include "Account/AIRoute.h"
#include "Account/VelmoraAITask.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HttpSession;

// The one call of every meeting AI task: a chat completion on the account
// relay, which holds the task's instructions. Never uses the user's own key.
class MeetingChat
{
public:
    struct Reply
    {
        QString text; // reasoning removed, trimmed, never empty
        std::optional<QString> finishReason;
        QString model; // always "velmora-ai"
        bool operator==(const Reply &) const = default;
    };

    using RouteProvider = std::function<QCoro::Task<std::optional<AIRoute>>()>;

    explicit MeetingChat(std::shared_ptr<HttpSession> session);

    // The relay route, or MeetingSummaryError::noKey for anything else.
    static QCoro::Task<AIRoute> resolve(RouteProvider provider);

    // One exchange, no retry. Throws MeetingSummaryError or OpenRouterError.
    QCoro::Task<Reply> complete(AIRoute route, VelmoraAITask task, QString user,
                                int maxTokens) const;

private:
    std::shared_ptr<HttpSession> m_session;
};
