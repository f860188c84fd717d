#include "Networking/HTTP.h"
#include "Networking/LocalServer.h"
#include "Networking/Prewarmer.h"
#include "support/StallingHttpPeer.h"
#include "support/TestSupport.h"

#include <QCoroTask>

#include <stop_token>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(ShortBody, cutsAndFlattensForTheLog)
{
    const QString thumbs = QStringLiteral("👍🏽"); // one character, eight bytes
    struct Case
    {
        const char *name;
        QByteArray body;
        QString expected;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"exactly 200 characters", QByteArray(200, 'a'), QString(200, QLatin1Char('a'))},
        {"201 characters", QByteArray(201, 'a'),
         QString(197, QLatin1Char('a')) + QStringLiteral("...")},
        {"line breaks", "a\r\nb\nc\rd", QStringLiteral("a b cd")},
        {"200 long characters are not cut", repeated(thumbs, 200).toUtf8(), repeated(thumbs, 100)},
        {"only the first 800 bytes count, a split character becomes one U+FFFD",
         (repeated(thumbs, 99) + QStringLiteral("€€€tail")).toUtf8(),
         repeated(thumbs, 99) + QStringLiteral("€€") + QChar(0xFFFD)},
        {"not UTF-8", QByteArray("\xff\xd8\xff\xe0", 4), QString(4, QChar(0xFFFD))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HTTP::shortBody(c.body).toStdString(), c.expected.toStdString());
    }
}

TEST(HttpProfiles, limitsOfEachTrafficClass)
{
    struct Case
    {
        const HttpProfile &profile;
        std::chrono::seconds request, resource;
        int connections;
    };
    for (const Case &c :
         {Case{HTTP::llmSession(), 21s, 25s, 4}, Case{HTTP::fileLLMSession(), 16s, 20s, 2},
          Case{HTTP::meetingLLMSession(), 150s, 180s, 2}, Case{HTTP::accountSession(), 15s, 30s, 2},
          Case{HTTP::uploadSession(), 60s, 14400s, 4}}) {
        SCOPED_TRACE(c.profile.name.toStdString());
        EXPECT_EQ(c.profile.requestTimeout, c.request);
        EXPECT_EQ(c.profile.resourceTimeout, c.resource);
        EXPECT_EQ(c.profile.connectionsPerHost, c.connections);
    }
    EXPECT_EQ(&HTTP::llmSession(), &HTTP::llmSession()); // one shared profile
}

struct HttpSessionTest : ::testing::Test
{
    void TearDown() override
    {
        stopping = true;
        server.stop();
    }
    LocalServer server;
    std::atomic<bool> stopping{false};
};

TEST_F(HttpSessionTest, wholeTransferIsBoundedEvenWhileDataKeepsComing)
{
    server.server.Get("/drip", [this](const httplib::Request &, httplib::Response &res) {
        res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink &sink) {
            std::this_thread::sleep_for(20ms);
            return !stopping && sink.write("x", 1);
        });
    });
    server.start();
    HttpSession session({QStringLiteral("test"), 10s, 400ms, 2});
    const HttpResponse response =
        QCoro::waitFor(session.send(QNetworkRequest(server.url("/drip")), "GET"));
    EXPECT_TRUE(response.exceededResourceTimeout);
    EXPECT_NE(response.error, QNetworkReply::NoError);
}

TEST_F(HttpSessionTest, answersAreNeverServedFromACache)
{
    std::atomic<int> hits{0};
    server.server.Get("/me", [&](const httplib::Request &, httplib::Response &res) {
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content(std::to_string(++hits), "text/plain");
    });
    server.start();
    HttpSession session(HTTP::accountSession());
    const auto first = QCoro::waitFor(session.send(QNetworkRequest(server.url("/me")), "GET"));
    const auto second = QCoro::waitFor(session.send(QNetworkRequest(server.url("/me")), "GET"));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "1");
    EXPECT_EQ(second.body, "2");
}

TEST_F(HttpSessionTest, keepsToTheConnectionLimitPerHost)
{
    std::mutex mutex;
    std::condition_variable changed;
    int active = 0;
    int most = 0;
    server.server.Get("/slow", [&](const httplib::Request &, httplib::Response &res) {
        std::unique_lock lock(mutex);
        most = std::max(most, ++active);
        changed.notify_all();
        // Hold until a second request is in, so that overlaps show.
        changed.wait_for(lock, 1s, [&] { return active >= 2; });
        --active;
        res.set_content("ok", "text/plain");
    });
    server.start();
    HttpSession session({QStringLiteral("test"), 10s, 10s, 2});
    std::vector<QCoro::Task<HttpResponse>> calls;
    for (int i = 0; i < 5; ++i) {
        calls.push_back(session.send(QNetworkRequest(server.url("/slow")), "GET"));
    }
    int done = 0;
    for (auto &call : calls) {
        done += QCoro::waitFor(call).status == 200;
    }
    EXPECT_EQ(done, 5);
    EXPECT_EQ(most, 2);
}

// A stop aborts a transfer under way, closing its connection, and a
// request still waiting for a free connection goes at once, never sent.
TEST(HttpSessionStop, abortsTheTransferAndSendsNothingMore)
{
    StallingHttpPeer peer;
    HttpSession session({QStringLiteral("test"), 10s, 10s, 1});
    std::stop_source first;
    std::stop_source second;
    auto running =
        session.send(QNetworkRequest(peer.baseURL()), "GET", {}, {}, {}, first.get_token());
    auto waiting =
        session.send(QNetworkRequest(peer.baseURL()), "GET", {}, {}, {}, second.get_token());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return peer.requests() == 1; }));
    second.request_stop();
    const HttpResponse abandoned = QCoro::waitFor(waiting);
    EXPECT_TRUE(abandoned.cancelled);
    EXPECT_FALSE(abandoned.isHttp());
    EXPECT_EQ(peer.closedByClient(), 0) << "without waiting for the first to end";

    first.request_stop();
    const HttpResponse aborted = QCoro::waitFor(running);
    EXPECT_TRUE(aborted.cancelled);
    EXPECT_EQ(aborted.error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return peer.closedByClient() == 1; }, 10000))
        << "the server sees the connection closed";
    EXPECT_EQ(peer.requests(), 1);
}

TEST_F(HttpSessionTest, prewarmerSendsAtMostOncePerInterval)
{
    std::atomic<int> hits{0};
    server.server.Get("/health", [&](const httplib::Request &, httplib::Response &res) {
        ++hits;
        res.set_content("{}", "application/json");
    });
    server.start();
    HttpSession session(HTTP::llmSession());
    std::chrono::nanoseconds now{0};
    Prewarmer prewarmer([&] { return now; });
    const QNetworkRequest health(server.url("/health"));

    EXPECT_TRUE(prewarmer.fire(health, session, 20s)); // the first always goes
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hits == 1; }));
    now = 19900ms;
    EXPECT_FALSE(prewarmer.fire(health, session, 20s));
    now = 20s;
    EXPECT_TRUE(prewarmer.fire(health, session, 20s));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hits == 2; }));

    Prewarmer other([&] { return now; }); // one enhancer never holds back another
    EXPECT_TRUE(other.fire(health, session, 20s));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hits == 3; }));
}

TEST(Prewarmer, failedWarmUpStillCounts)
{
    HttpSession session(HTTP::llmSession());
    std::chrono::nanoseconds now{0};
    Prewarmer prewarmer([&] { return now; });
    EXPECT_TRUE(prewarmer.fire(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/health"))),
                               session, 20s));
    now = 10s;
    EXPECT_FALSE(prewarmer.fire(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/health"))),
                                session, 20s));
}

} // namespace
