#pragma once

#include "Account/AIRoute.h"
#include "Enhancement/OpenRouterClient.h"
#include "Enhancement/ReasoningPolicy.h"
#include "Enhancement/TextEnhancing.h"
#include "Networking/KeyLookup.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class HttpSession;
class Prewarmer;

// Runs one AI mode over one text through the chat-completions service: finds
// the route (own key or account relay), sizes the token budget, sends one
// completion within the time limit, retries where that can still help, and
// judges the answer. Holds no mutable state besides the warm-up limiter;
// its coroutines run on the thread that owns the session, and several runs
// may be in flight at once.
class Enhancer : public TextEnhancing
{
public:
    using Duration = std::chrono::milliseconds;
    using RouteProvider = std::function<QCoro::Task<KeyLookup<AIRoute>>(Duration)>;
    using ReasoningProvider = std::function<ReasoningPolicy(const QString &model)>;
    // A monotonic clock that keeps counting while the computer sleeps.
    using Clock = std::function<std::chrono::nanoseconds()>;

    struct HTTPReply
    {
        int status = 0;
        QByteArray body;
    };

    static constexpr const char *relayModel = "velmora-ai";

    // `session` is the HTTP profile every request of this instance goes
    // through; it must outlive the instance. A missing reasoning provider
    // gives every model `disabled`.
    Enhancer(OpenRouterClient client, RouteProvider route, ReasoningProvider reasoningProvider,
             HttpSession *session, Duration deadline, int tokenCap, Clock clock = {});
    ~Enhancer() override;
    Enhancer(const Enhancer &) = delete;
    Enhancer &operator=(const Enhancer &) = delete;

    QCoro::Task<EnhancementOutcome> enhance(QString text, EnhancementJob job) override;
    QCoro::Task<> prewarm() override;

    // The settings page's model test: the elapsed milliseconds, or throws
    // OpenRouterError, EnhancerError, RelayRefusal or the keychain time-out
    // EnhancementFailure.
    QCoro::Task<qint64> test(QString model);
    // The settings page's key check; throws as test() does.
    QCoro::Task<> verifyKey(QString key);

    // True when the text must not be sent: blank, or 3 words or fewer for a
    // mode that is not a rewrite.
    static bool shouldSkip(const QString &text, AIModeKind kind);
    // The warm-up request of the relay route.
    static OpenRouterRequest healthRequest(const QUrl &baseURL);
    // "max_tokens" before any reasoning addition.
    static int baseTokenBudget(const QString &text, AIModeKind kind, int tokenCap,
                               const QString &model);
    // The answer without reasoning blocks, trimmed.
    static QString strippedAnswer(const QString &text);

    const OpenRouterClient &client() const { return m_client; }
    Duration defaultDeadline() const { return m_deadline; }

private:
    struct Plan;

    std::chrono::nanoseconds now() const { return m_clock(); }
    qint64 elapsedMs(std::chrono::nanoseconds start) const;

    // Both throw CancelledError once `cancel` is asked to stop.
    QCoro::Task<HTTPReply> send(OpenRouterRequest request, Duration budget,
                                std::stop_token cancel = {});
    QCoro::Task<HTTPReply> sendWithRetry(OpenRouterRequest request, Duration limit,
                                         std::chrono::nanoseconds start, std::stop_token cancel);
    EnhancementOutcome judge(const Plan &plan, const HTTPReply &reply, qint64 ms) const;
    EnhancementOutcome failed(const std::exception_ptr &error, Duration limit, qint64 ms) const;

    OpenRouterClient m_client;
    RouteProvider m_route;
    ReasoningProvider m_reasoningProvider;
    QPointer<HttpSession> m_session;
    Duration m_deadline;
    int m_tokenCap;
    Clock m_clock;
    std::unique_ptr<Prewarmer> m_prewarmer;
};

// From a thrown error to the failure a run reports.
EnhancementFailure failureFor(const std::exception_ptr &error, Enhancer::Duration limit);
