/*
 * Sends a text with a mode's prompt to the AI service and decides whether the answer may replace
 * it. enhance() looks up the route, plans the request, sends it with limited retries and hands the
 * reply to judge(); one limit, counted from before the route lookup, covers all of this. Failures
 * while sending come back as an outcome, but a requested stop leaves as CancelledError. test() and
 * verifyKey() share send() with enhance(), yet make a single attempt and report trouble by
 * throwing. prewarm() sends a request whose reply nobody reads.
 */
#include "Enhancement/Enhancer.h"

#include "App/Base/Log.h"
#include "Enhancement/CleanupPrompt.h"
#include "Enhancement/EnhancementLog.h"
#include "Enhancement/EnhancerError.h"
#include "Networking/HTTP.h"
#include "Networking/Prewarmer.h"
#include "Networking/TransportErrorText.h"
#include "Support/Cancellation.h"
#include "Support/Clock/ContinuousClock.h"
#include "Text/TextProcessor.h"

#include <QNetworkReply>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// A second attempt needs more than this much time left; with less, it would most likely just run
// into the deadline.
constexpr auto minimumRetryWindow = 800ms;
constexpr auto warmUpRouteTimeout = 10s;
constexpr auto warmUpInterval = 20s;
// Applied to each wait separately: test() may spend it once on the route and once more on the
// request.
constexpr auto checkBudget = 10s;
// Clean-ups of 40 characters or fewer skip the length check, since a few changed words already
// shift the ratio of a short text a lot.
constexpr int lengthCheckFrom = 41;

std::chrono::nanoseconds continuousClockNow()
{
    return ContinuousClock::now().time_since_epoch();
}

// Covers a connection closed by the other side and a failed TLS handshake, where a new connection
// may succeed. Other transport errors go to the caller at once.
bool isRetryable(const TransportError &error)
{
    return error.code() == QNetworkReply::RemoteHostClosedError ||
           error.code() == QNetworkReply::SslHandshakeFailedError;
}

// Recognises a model that refuses to run without reasoning. The status alone is not enough, as 400
// also stands for other bad requests, so the body must mention the word too.
bool isReasoningRejection(const Enhancer::HTTPReply &reply)
{
    return reply.status == 400 &&
           QString::fromUtf8(reply.body).contains(QLatin1String("reasoning"), Qt::CaseInsensitive);
}

// Errors of the checks as the settings page shows them: the client's errors,
// the deadline and a relay refusal pass; anything else is a network error.
[[noreturn]] void rethrowWrapped(const std::exception_ptr &error)
{
    // An exception_ptr can be examined by type only by throwing it again. The specific handlers
    // stand before AIError, so that a more general one cannot turn a deadline or a refusal into a
    // network error.
    try {
        std::rethrow_exception(error);
    } catch (const OpenRouterError &) {
        throw;
    } catch (const EnhancerError &) {
        throw;
    } catch (const RelayRefusal &) {
        throw;
    } catch (const AIError &e) {
        throw OpenRouterError::network(e.errorDescription());
    } catch (const std::exception &e) {
        throw OpenRouterError::network(QString::fromUtf8(e.what()));
    }
}

QString relaySuffix(bool relay)
{
    return relay ? QStringLiteral(" (relay)") : QString();
}

} // namespace

// What one run sends where.
struct Enhancer::Plan
{
    AIRoute route;
    OpenRouterClient client;
    QString model;
    // Absent when no reasoning effort is sent, as on every relay route.
    std::optional<QString> effort;
    // Tokens for the answer alone; the callers of request() add the share for reasoning.
    int baseBudget = 0;
    QString text;
    EnhancementJob job;

    bool relay() const { return route.isRelay(); }

    OpenRouterRequest request(const std::optional<QString> &withEffort, int maxTokens) const
    {
        return client.chatRequest(
            model, {{QStringLiteral("system"), job.systemPrompt}, {QStringLiteral("user"), text}},
            maxTokens, withEffort, route.key);
    }
};

// An empty reasoning provider means reasoning is disabled, and an empty clock means the continuous
// clock; the route provider has no default and must be callable. The session may be null: send()
// then throws and prewarm() does nothing. The prewarmer is built from m_clock, so m_clock must be
// declared before it in the class, as members are initialised in declaration order.
Enhancer::Enhancer(OpenRouterClient client, RouteProvider route,
                   ReasoningProvider reasoningProvider, HttpSession *session, Duration deadline,
                   int tokenCap, Clock clock)
    : m_client(std::move(client))
    , m_route(std::move(route))
    , m_reasoningProvider(reasoningProvider ? std::move(reasoningProvider)
                                            : ReasoningProvider([](const QString &) {
                                                  return ReasoningPolicy::disabled();
                                              }))
    , m_session(session)
    , m_deadline(deadline)
    , m_tokenCap(tokenCap)
    , m_clock(clock ? std::move(clock) : Clock(continuousClockNow))
    , m_prewarmer(std::make_unique<Prewarmer>(m_clock))
{}

// Defined here, where Prewarmer is a complete type, as the unique_ptr needs to delete it.
Enhancer::~Enhancer() = default;

// Blank text is skipped in every mode. The minimum of four words spares rewrite modes, where a
// short note can be valid input: "buy milk tomorrow" is skipped for a clean-up but sent for a
// rewrite.
bool Enhancer::shouldSkip(const QString &text, AIModeKind kind)
{
    return text.trimmed().isEmpty() ||
           (kind != AIModeKind::rewrite && WordCounter::count(text) < 4);
}

OpenRouterRequest Enhancer::healthRequest(const QUrl &baseURL)
{
    return OpenRouterClient(baseURL).healthRequest();
}

int Enhancer::baseTokenBudget(const QString &text, AIModeKind kind, int tokenCap,
                              const QString &model)
{
    // Counts UTF-8 bytes, so letters outside ASCII weigh more than plain ones. The floor of 16
    // meets the division exactly at 48 bytes.
    const qsizetype n = text.toUtf8().size();
    const qsizetype est = n < 48 ? 16 : n / 3;
    const bool rewrite = kind == AIModeKind::rewrite;
    // For 300 bytes the estimate is 100 tokens, which gives 2 * 100 + 64 = 264 for a clean-up and
    // 3 * 100 + 256 = 556 for a rewrite, which may grow well beyond its input.
    const qsizetype wanted = rewrite ? 3 * est + 256 : 2 * est + 64;
    const qsizetype cap = rewrite ? std::max(tokenCap, 4096) : tokenCap;
    // The cap is applied before the cast, so the size of a huge text never reaches the int.
    int budget = static_cast<int>(std::min(wanted, cap));
    if (model.toLower().contains(QLatin1String("gpt-oss"))) {
        // Added after the cap, so the budget of these models may exceed tokenCap by 512.
        budget += 512;
    }
    return budget;
}

// Removes the reasoning some models write into their answer. The lazy match ends at the first
// closing tag, so text between two blocks survives. A block that was never closed is removed up to
// the end: "<think>a</think>Hi" gives "Hi", and "<think>a" gives an empty string, which judge()
// rejects.
QString Enhancer::strippedAnswer(const QString &text)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("<think>.*?(</think>|\\z)"),
                           QRegularExpression::CaseInsensitiveOption |
                               QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral("<thinking>.*?(</thinking>|\\z)"),
                           QRegularExpression::CaseInsensitiveOption |
                               QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral("<reasoning>.*?(</reasoning>|\\z)"),
                           QRegularExpression::CaseInsensitiveOption |
                               QRegularExpression::DotMatchesEverythingOption),
    };
    QString result = text;
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.isValid()) {
            result.remove(pattern);
        }
    }
    return result.trimmed();
}

qint64 Enhancer::elapsedMs(std::chrono::nanoseconds start) const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(now() - start).count();
}

// One attempt, without retry. The parameters are taken by value because a coroutine may outlive
// the caller's temporaries while it is suspended. Any HTTP status counts as success here, errors
// included; judging it is left to the caller.
QCoro::Task<Enhancer::HTTPReply> Enhancer::send(OpenRouterRequest request, Duration budget,
                                                std::stop_token cancel)
{
    throwIfStopped(cancel);
    if (!m_session) {
        throw TransportError(QNetworkReply::UnknownNetworkError,
                             TransportErrorText::phrase(QNetworkReply::UnknownNetworkError));
    }
    // The session cancels the request when the budget runs out.
    const HttpResponse response =
        co_await m_session->send(request.request, request.method,
                                 request.body.value_or(QByteArray()), std::nullopt, budget, cancel);
    // These flags are read before the error code, because an aborted QNetworkReply also reports an
    // error. Read in the other order, a stop or a used-up budget could pass for a transport
    // failure.
    if (response.cancelled) {
        throw CancelledError();
    }
    if (response.exceededBudget) {
        throw EnhancerError::deadline();
    }
    // Codes below 200 are transport failures (connection, TLS, proxy, time-out),
    // also when a status line came before the connection broke.
    if (response.error != QNetworkReply::NoError &&
        response.error < QNetworkReply::ContentAccessDenied) {
        throw TransportError(response.error, response.transportText());
    }
    if (!response.isHttp()) {
        throw OpenRouterError::decoding();
    }
    // Qt also sets an error code for replies such as 401, but from ContentAccessDenied upwards, so
    // they get here with status and body intact.
    co_return HTTPReply{response.status, response.body};
}

// Makes at most two attempts under one limit. The time is measured from start, which the caller
// took earlier, so work done before this call already counts.
QCoro::Task<Enhancer::HTTPReply> Enhancer::sendWithRetry(OpenRouterRequest request, Duration limit,
                                                         std::chrono::nanoseconds start,
                                                         std::stop_token cancel)
{
    const auto remaining = [&] {
        return limit - std::chrono::duration_cast<Duration>(now() - start);
    };
    if (remaining() <= 0ms) {
        throw EnhancerError::deadline();
    }
    // Carries the error out of the handler, because co_await is not allowed inside a catch block.
    std::optional<TransportError> first;
    try {
        co_return co_await send(request, remaining(), cancel);
    } catch (const TransportError &error) {
        if (!isRetryable(error)) {
            throw;
        }
        first = error;
    }
    // Read once, so the check and the budget of the second attempt agree. With a limit of 5000 ms
    // and a failure at 4300 ms, 700 ms are left and the first error is thrown; at 3000 ms the
    // retry gets 2000 ms.
    const Duration left = remaining();
    if (left <= minimumRetryWindow) {
        throw *first;
    }
    qCWarning(Log::enhancement(), "Retrying cleanup after %d with %lld ms left", first->code(),
              static_cast<long long>(left.count()));
    co_return co_await send(request, left, cancel);
}

// The common end for exceptions from sending and from parsing: failureFor() sorts them, the log
// gets the description and the caller gets a normal outcome.
EnhancementOutcome Enhancer::failed(const std::exception_ptr &error, Duration limit,
                                    qint64 ms) const
{
    const EnhancementFailure failure = failureFor(error, limit);
    qCCritical(Log::enhancement(), "AI failed after %lld ms: %s", static_cast<long long>(ms),
               qUtf8Printable(failure.errorDescription()));
    return EnhancementOutcome::failed(failure, ms);
}

QCoro::Task<EnhancementOutcome> Enhancer::enhance(QString text, EnhancementJob job)
{
    // Checked before the route lookup, so a text that is not sent costs no key read.
    if (shouldSkip(text, job.kind)) {
        co_return EnhancementOutcome::skipped(EnhancementSkip::tooShort());
    }
    const Duration limit = job.deadline.value_or(m_deadline);
    // Taken before the lookup, so a slow key store shortens the time left for the request.
    const auto startedAt = now();

    const KeyLookup<AIRoute> lookup = co_await m_route(limit);
    if (lookup.isTimedOut()) {
        qCCritical(Log::enhancement(),
                   "AI skipped: Keychain read did not finish within the deadline");
        co_return EnhancementOutcome::failed(EnhancementFailure::keychainTimeout(),
                                             elapsedMs(startedAt));
    }
    // A missing key is a skip, not a failure: nothing was attempted.
    if (!lookup.value() || lookup.value()->key.isEmpty()) {
        co_return EnhancementOutcome::skipped(EnhancementSkip::noKey());
    }

    // Aggregate initialisation follows the order of the fields in Plan; the model, effort and
    // budget are filled in below, once the kind of route is known.
    Plan plan{*lookup.value(), OpenRouterClient(lookup.value()->baseURL), {}, {}, 0, text, job};
    if (plan.relay()) {
        plan.model = QString::fromLatin1(relayModel);
    } else {
        // A route that is not a relay must bring its own model; the effort then depends on that
        // model.
        plan.model = *plan.route.model;
        plan.effort = m_reasoningProvider(plan.model).effort;
    }
    plan.baseBudget = baseTokenBudget(text, job.kind, m_tokenCap, plan.model);

    Log::Interval interval("enhance");
    HTTPReply reply;
    try {
        // Reasoning gets 1024 tokens on top of the answer's share, so that thinking does not use
        // up the room for the text: a base of 264 becomes 1288.
        reply = co_await sendWithRetry(
            plan.request(plan.effort, plan.baseBudget + (plan.effort ? 1024 : 0)), limit, startedAt,
            job.cancel);
        // Asks again with low effort when a direct model refuses to go without reasoning. It
        // shares the limit and the start time with the first call, and each call may repeat once
        // after a transport error, so a run sends four requests at most. With too little time
        // left, the 400 goes to judge() as it is.
        if (!plan.relay() && !plan.effort && isReasoningRejection(reply) &&
            limit - std::chrono::duration_cast<Duration>(now() - startedAt) > minimumRetryWindow) {
            qCWarning(Log::enhancement(), "%s requires reasoning, retrying with minimal effort",
                      qUtf8Printable(plan.model));
            reply =
                co_await sendWithRetry(plan.request(QStringLiteral("low"), plan.baseBudget + 1024),
                                       limit, startedAt, job.cancel);
        }
    } catch (const CancelledError &) {
        // This handler must stay ahead of the catch-all, which would turn a requested stop into a
        // failed outcome.
        qCInfo(Log::enhancement(), "AI request abandoned after %lld ms",
               static_cast<long long>(elapsedMs(startedAt)));
        throw;
    } catch (...) {
        co_return failed(std::current_exception(), limit, elapsedMs(startedAt));
    }
    co_return judge(plan, reply, elapsedMs(startedAt));
}

// The checks run from the outside in: relay refusals, HTTP status, form of the body, then the
// answer itself. Only an answer that passes them all becomes Enhanced.
EnhancementOutcome Enhancer::judge(const Plan &plan, const HTTPReply &reply, qint64 ms) const
{
    // Must come before the general status check, which would report these as plain HTTP errors. On
    // a relay, 402 means the quota is used up and 401 or 403 count as having no access; on a
    // direct route all three stay HTTP failures.
    if (plan.relay() && (reply.status == 401 || reply.status == 403 || reply.status == 402)) {
        qCCritical(Log::enhancement(), "AI relay refused the request: HTTP %d, raw text kept",
                   reply.status);
        return reply.status == 402
                   ? EnhancementOutcome::failed(EnhancementFailure::quotaExceeded(), ms)
                   : EnhancementOutcome::skipped(EnhancementSkip::noKey());
    }
    if (reply.status < 200 || reply.status > 299) {
        qCCritical(Log::enhancement(), "AI failed: HTTP %d %s", reply.status,
                   qUtf8Printable(HTTP::shortBody(reply.body)));
        return EnhancementOutcome::failed(EnhancementFailure::http(reply.status), ms);
    }
    OpenRouterClient::ChatReply chat;
    try {
        chat = OpenRouterClient::parseChat(reply.body);
    } catch (...) {
        return failed(std::current_exception(), plan.job.deadline.value_or(m_deadline), ms);
    }
    // A reply without text is treated like an empty one and rejected below.
    const QString answer = strippedAnswer(chat.text.value_or(QString()));
    std::optional<EnhancementRejection> rejection;
    // Emptiness is tested first, so an answer cut off in the middle of its reasoning is reported
    // as empty, not as truncated.
    if (answer.isEmpty()) {
        rejection = EnhancementRejection::empty;
    } else if (chat.finishReason == QStringLiteral("length")) {
        rejection = EnhancementRejection::truncated;
    } else if (plan.job.kind == AIModeKind::cleanup) {
        const qsizetype input = CleanupPrompt::characterCount(plan.text);
        if (input >= lengthCheckFrom) {
            // A clean-up should keep roughly the length of its input. For 100 characters, answers
            // from 40 to 250 pass, both ends included. Rewrite modes are exempt, since changing
            // the length can be their purpose.
            const double ratio = double(CleanupPrompt::characterCount(answer)) / double(input);
            if (ratio < 0.4) {
                rejection = EnhancementRejection::tooShort;
            } else if (ratio > 2.5) {
                rejection = EnhancementRejection::tooLong;
            }
        }
    }
    if (rejection) {
        qCWarning(Log::enhancement(), "AI output rejected: %s",
                  qUtf8Printable(EnhancementRejections::errorDescription(*rejection)));
        return EnhancementOutcome::failed(EnhancementFailure::rejected(*rejection), ms);
    }
    qCInfo(Log::enhancement(), "AI %s ok in %lld ms with %s%s",
           qUtf8Printable(AIModeKinds::rawValue(plan.job.kind)), static_cast<long long>(ms),
           qUtf8Printable(plan.model), qUtf8Printable(relaySuffix(plan.relay())));
    return EnhancementOutcome::enhanced(answer, ms, plan.model);
}

QCoro::Task<> Enhancer::prewarm()
{
    const KeyLookup<AIRoute> lookup = co_await m_route(warmUpRouteTimeout);
    // Warming up is optional, so a late route, a missing key or a missing session ends it without
    // an error.
    if (lookup.isTimedOut() || !lookup.value() || lookup.value()->key.isEmpty() || !m_session) {
        co_return;
    }
    const AIRoute &route = *lookup.value();
    const OpenRouterRequest request =
        route.isRelay() ? healthRequest(route.baseURL)
                        : OpenRouterClient(route.baseURL).keyCheckRequest(route.key);
    // The reply is never read.
    m_prewarmer->fire(request.request, *m_session, warmUpInterval);
}

// Checks the route and model with the smallest possible chat and returns the duration in
// milliseconds, without the route lookup. There is no retry, and the wording of the answer does
// not matter.
QCoro::Task<qint64> Enhancer::test(QString model)
{
    const KeyLookup<AIRoute> lookup = co_await m_route(checkBudget);
    if (lookup.isTimedOut()) {
        // Reported as what it is, not as a missing key.
        throw EnhancementFailure::keychainTimeout();
    }
    if (!lookup.value() || lookup.value()->key.isEmpty()) {
        throw OpenRouterError::missingKey();
    }
    const AIRoute route = *lookup.value();
    // A relay uses its fixed model, so the one passed in is tested only on a direct route.
    const QString sentModel = route.isRelay() ? QString::fromLatin1(relayModel) : model;
    const std::optional<QString> effort =
        route.isRelay() ? std::nullopt : m_reasoningProvider(model).effort;
    const OpenRouterRequest request =
        OpenRouterClient(route.baseURL)
            .chatRequest(sentModel,
                         {{QStringLiteral("system"), QStringLiteral("Reply with the word ok.")},
                          {QStringLiteral("user"), QStringLiteral("ok")}},
                         effort ? 1 + 1024 : 1, effort, route.key);
    const auto startedAt = now();
    HTTPReply reply;
    std::exception_ptr error;
    try {
        reply = co_await send(request, checkBudget);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        rethrowWrapped(error);
    }
    // Relay refusals use the same sentences as a normal run, so the user reads one explanation in
    // both places.
    if (route.isRelay() && (reply.status == 401 || reply.status == 403)) {
        throw RelayRefusal(EnhancementSkip::noKey().errorDescription());
    }
    if (route.isRelay() && reply.status == 402) {
        throw RelayRefusal(EnhancementFailure::quotaExceeded().errorDescription());
    }
    if (reply.status >= 200 && reply.status <= 299) {
        // Called only for its exceptions: a successful status with a body that is not a chat reply
        // must not count as a passed test.
        OpenRouterClient::parseChat(reply.body);
        co_return elapsedMs(startedAt);
    }
    qCCritical(Log::enhancement(), "Model test failed: HTTP %d %s", reply.status,
               qUtf8Printable(HTTP::shortBody(reply.body)));
    throw OpenRouterError::forStatus(reply.status);
}

// Tests the key it is given without asking the route provider, so a key can be checked before it
// is saved. Returning normally means it was accepted; every other result throws.
QCoro::Task<> Enhancer::verifyKey(QString key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        throw OpenRouterError::missingKey();
    }
    HTTPReply reply;
    std::exception_ptr error;
    try {
        reply = co_await send(m_client.keyCheckRequest(trimmed), checkBudget);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        rethrowWrapped(error);
    }
    if (reply.status >= 200 && reply.status <= 299) {
        co_return;
    }
    qCCritical(Log::enhancement(), "Key check failed: HTTP %d %s", reply.status,
               qUtf8Printable(HTTP::shortBody(reply.body)));
    throw OpenRouterError::forStatus(reply.status);
}

// Translates an exception into a failure that can be stored and shown. The pointer must not be
// null, as rethrowing a null one is undefined. CancelledError is not expected here, because
// enhance() lets it pass earlier.
EnhancementFailure failureFor(const std::exception_ptr &error, Enhancer::Duration limit)
{
    try {
        std::rethrow_exception(error);
    } catch (const EnhancerError &) {
        // The limit is reported, not the time used: 2500 ms becomes 2.5 seconds.
        return EnhancementFailure::deadline(double(limit.count()) / 1000.0);
    } catch (const OpenRouterError &e) {
        switch (e.errorCase()) {
        case OpenRouterError::Case::server:
            return EnhancementFailure::http(e.code());
        case OpenRouterError::Case::network:
            return EnhancementFailure::network(e.message());
        case OpenRouterError::Case::unauthorized:
            // These two cases get their usual status back, so note() can choose the matching
            // advice from it.
            return EnhancementFailure::http(401);
        case OpenRouterError::Case::rateLimited:
            return EnhancementFailure::http(429);
        case OpenRouterError::Case::decoding:
        case OpenRouterError::Case::missingKey:
            return EnhancementFailure::invalidResponse();
        case OpenRouterError::Case::encoding:
            return EnhancementFailure::network(e.errorDescription());
        }
    } catch (const AIError &e) {
        return EnhancementFailure::network(e.errorDescription());
    } catch (const std::exception &e) {
        return EnhancementFailure::network(QString::fromUtf8(e.what()));
    } catch (...) {
    }
    // Reached by exceptions not derived from std::exception, which have no message to pass on.
    return EnhancementFailure::network(QString());
}
