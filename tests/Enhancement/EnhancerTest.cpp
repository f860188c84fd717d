#include "EnhancerTestSupport.h"

#include "Enhancement/EnhancerError.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString fourWords = QStringLiteral("ala ma kota dzisiaj");
// 100 characters, 20 words: the length check applies.
const QString hundred = QStringLiteral("abcd ").repeated(20);
// 40 characters: below the length check.
const QString forty = QStringLiteral("abc ").repeated(10);

std::string chat(const QString &content, const char *finish = "stop")
{
    return FakeChatService::chatBody(content.toStdString(), finish);
}

// The outcome with its milliseconds cleared, to compare the rest.
EnhancementOutcome withoutTime(EnhancementOutcome outcome)
{
    std::visit(
        [](auto &v) {
            if constexpr (requires { v.ms; }) {
                v.ms = 0;
            }
        },
        outcome.value);
    return outcome;
}

qint64 msOf(const EnhancementOutcome &outcome)
{
    if (const auto *e = outcome.asEnhanced()) {
        return e->ms;
    }
    if (const auto *f = outcome.asFailed()) {
        return f->ms;
    }
    return 0;
}

using Outcome = EnhancementOutcome;
using Failure = EnhancementFailure;

class EnhancerTest : public EnhancerFixture
{};

TEST_F(EnhancerTest, Outcomes)
{
    using Setup = std::function<void(FakeChatService &)>;
    const auto chatReply = [](QString content, const char *finish = "stop") -> Setup {
        return [=](FakeChatService &s) { s.reply(200, chat(content, finish)); };
    };
    const auto status = [](int code, std::string body = "{}") -> Setup {
        return [=](FakeChatService &s) { s.reply(code, body); };
    };
    const Setup slow = [](FakeChatService &s) {
        s.setHandler([&s](size_t, const httplib::Request &, httplib::Response &response) {
            s.holdUntilReleased(10s);
            response.set_content(chat(QStringLiteral("za późno")), "application/json");
        });
    };
    const Setup none = [](FakeChatService &) {};

    const struct Case
    {
        const char *name;
        Route route;
        Setup setup;
        AIModeKind kind;
        QString text;
        std::optional<std::chrono::milliseconds> deadline;
        Outcome expected;
        size_t requests;
    } cases[] = {
        {"enhanced, own key",
         Route::own,
         chatReply(QStringLiteral("  Ala ma kota dzisiaj.\n")),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::enhanced(QStringLiteral("Ala ma kota dzisiaj."), 0, QStringLiteral("test/model")),
         1},
        {"enhanced, relay",
         Route::relay,
         chatReply(QStringLiteral("Hello")),
         AIModeKind::rewrite,
         QStringLiteral("cześć"),
         {},
         Outcome::enhanced(QStringLiteral("Hello"), 0, QStringLiteral("velmora-ai")),
         1},
        {"reasoning block removed",
         Route::own,
         chatReply(QStringLiteral("<think>\nplan\n</think>\nAla ma kota dzisiaj.")),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::enhanced(QStringLiteral("Ala ma kota dzisiaj."), 0, QStringLiteral("test/model")),
         1},
        {"three words skipped",
         Route::own,
         none,
         AIModeKind::cleanup,
         QStringLiteral("ala ma kota — ..."),
         {},
         Outcome::skipped(EnhancementSkip::tooShort()),
         0},
        {"blank rewrite skipped",
         Route::own,
         none,
         AIModeKind::rewrite,
         QStringLiteral(" \n "),
         {},
         Outcome::skipped(EnhancementSkip::tooShort()),
         0},
        {"no route",
         Route::none,
         none,
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::skipped(EnhancementSkip::noKey()),
         0},
        {"empty key",
         Route::emptyKey,
         none,
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::skipped(EnhancementSkip::noKey()),
         0},
        {"keychain too slow", Route::timedOut, none, AIModeKind::cleanup, fourWords, 300ms,
         Outcome::failed(Failure::keychainTimeout(), 0), 0},
        {"deadline", Route::own, slow, AIModeKind::cleanup, fourWords, 300ms,
         Outcome::failed(Failure::deadline(0.3), 0), 1},
        {"server error",
         Route::own,
         status(500, R"({"error":"boom"})"),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::http(500), 0),
         1},
        {"own key refused",
         Route::own,
         status(401),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::http(401), 0),
         1},
        {"own key 402",
         Route::own,
         status(402),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::http(402), 0),
         1},
        {"relay refused",
         Route::relay,
         status(403),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::skipped(EnhancementSkip::noKey()),
         1},
        {"relay quota",
         Route::relay,
         status(402),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::quotaExceeded(), 0),
         1},
        {"error inside 2xx body",
         Route::own,
         status(200, R"({"error":{"code":429}})"),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::http(429), 0),
         1},
        {"invalid body",
         Route::own,
         status(200, "<html>oops</html>"),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::invalidResponse(), 0),
         1},
        {"no choices",
         Route::own,
         status(200, R"({"choices":[]})"),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::invalidResponse(), 0),
         1},
        {"empty answer",
         Route::own,
         chatReply(QStringLiteral(" \n")),
         AIModeKind::rewrite,
         fourWords,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::empty), 0),
         1},
        {"unclosed reasoning block",
         Route::own,
         chatReply(QStringLiteral("<THINK> still thinking about ala ma kota")),
         AIModeKind::cleanup,
         fourWords,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::empty), 0),
         1},
        {"empty and cut",
         Route::own,
         chatReply(QString(), "length"),
         AIModeKind::rewrite,
         fourWords,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::empty), 0),
         1},
        {"cut",
         Route::own,
         chatReply(QStringLiteral("Ala ma"), "length"),
         AIModeKind::rewrite,
         fourWords,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::truncated), 0),
         1},
        {"answer too short",
         Route::own,
         chatReply(QString(39, u'x')),
         AIModeKind::cleanup,
         hundred,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::tooShort), 0),
         1},
        {"answer at 0.4",
         Route::own,
         chatReply(QString(40, u'x')),
         AIModeKind::cleanup,
         hundred,
         {},
         Outcome::enhanced(QString(40, u'x'), 0, QStringLiteral("test/model")),
         1},
        {"answer at 2.5",
         Route::own,
         chatReply(QString(250, u'x')),
         AIModeKind::cleanup,
         hundred,
         {},
         Outcome::enhanced(QString(250, u'x'), 0, QStringLiteral("test/model")),
         1},
        {"answer too long",
         Route::own,
         chatReply(QString(251, u'x')),
         AIModeKind::cleanup,
         hundred,
         {},
         Outcome::failed(Failure::rejected(EnhancementRejection::tooLong), 0),
         1},
        {"no length check below 41",
         Route::own,
         chatReply(QStringLiteral("x")),
         AIModeKind::cleanup,
         forty,
         {},
         Outcome::enhanced(QStringLiteral("x"), 0, QStringLiteral("test/model")),
         1},
        {"no length check for rewrite",
         Route::own,
         chatReply(QStringLiteral("x")),
         AIModeKind::rewrite,
         hundred,
         {},
         Outcome::enhanced(QStringLiteral("x"), 0, QStringLiteral("test/model")),
         1},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        route = c.route;
        auto enhancer = makeEnhancer();
        c.setup(service);
        const size_t before = service.requestCount();
        routeCalls = 0;

        const EnhancementJob job{QStringLiteral("System prompt"), c.kind, c.deadline};
        const Outcome outcome = QCoro::waitFor(enhancer->enhance(c.text, job));

        EXPECT_EQ(withoutTime(outcome), c.expected);
        EXPECT_EQ(service.requestCount() - before, c.requests);
        const auto limit = c.deadline.value_or(3s);
        const qint64 ms = msOf(outcome);
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, limit.count() + 2000);
        if (c.expected.asFailed() &&
            (c.expected.asFailed()->failure.failureCase() == Failure::Case::deadline ||
             c.expected.asFailed()->failure.failureCase() == Failure::Case::keychainTimeout)) {
            EXPECT_GE(ms, limit.count() - 5);
        }
        if (c.expected.asSkipped() &&
            c.expected.asSkipped()->skip.skipCase() == EnhancementSkip::Case::tooShort) {
            EXPECT_EQ(routeCalls, 0);
        }
        const auto recorded = service.requests();
        for (size_t i = before; i < recorded.size(); ++i) {
            expectWellFormedChat(recorded[i], c.route == Route::relay ? "relay-token" : "sk-own");
            const QJsonObject body = json(recorded[i].body);
            EXPECT_EQ(body.value("messages").toArray()[1].toObject().value("content").toString(),
                      c.text);
            EXPECT_EQ(body.value("messages").toArray()[0].toObject().value("content").toString(),
                      QStringLiteral("System prompt"));
            EXPECT_EQ(body.value("model").toString(),
                      c.route == Route::relay ? QStringLiteral("velmora-ai") : model);
            EXPECT_EQ(recorded[i].path, c.route == Route::relay ? "/relay/v1/chat/completions"
                                                                : "/api/v1/chat/completions");
        }
        service.release();
    }
}

} // namespace
