/*
 * Checks AccountClient's requests, its mapping of answers to errors and its static helpers for
 * addresses, cache, device name and dates. The fixture's tests talk to a FakeAccountService, which
 * can be forced to give a chosen answer on a path and records the calls it gets. errorOf turns a
 * thrown AccountError into a value that can be compared, and LogCapture shows what was logged.
 * Forced answers and captures have to be in place before the call they concern.
 */
#include "Account/AccountClient.h"
#include "Account/FakeAccountService.h"
#include "Networking/HTTP.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

using Kind = AccountError::Kind;

// Runs the task to its end and returns the AccountError it threw. Another type of exception is not
// caught here and reaches the test. If nothing is thrown, the test is marked failed before the
// placeholder error is returned, so a row that expects serverUnavailable cannot pass by accident.
template<typename T>
AccountError errorOf(QCoro::Task<T> &&task)
{
    try {
        TestAwait::run(std::move(task));
    } catch (const AccountError &error) {
        return error;
    }
    ADD_FAILURE() << "the call succeeded";
    return AccountError(Kind::serverUnavailable);
}

TEST(AccountClientBase, resolvesTheOverrideOrFallsBack)
{
    // The fallback rows compare against this value, so its scheme and path are asserted first; a
    // broken default would make those rows meaningless.
    const QUrl builtIn = AccountClient::defaultBaseURL();
    ASSERT_EQ(builtIn.scheme(), QStringLiteral("https"));
    ASSERT_TRUE(builtIn.path().endsWith(QStringLiteral("/v1")));
    struct Case
    {
        std::optional<QString> value;
        QUrl expected;
    };
    const Case cases[] = {
        {std::nullopt, builtIn},
        {QStringLiteral(""), builtIn},
        {QStringLiteral(" \n "), builtIn},
        {QStringLiteral("  https://acct.example.org/v1/// \n"),
         QUrl(QStringLiteral("https://acct.example.org/v1"))},
        {QStringLiteral("HTTPS://Acct.Example.org/v2"),
         QUrl(QStringLiteral("https://acct.example.org/v2"))},
        {QStringLiteral("ftp://acct.example.org/v1"), builtIn},
        {QStringLiteral("https://"), builtIn},
        {QStringLiteral("/just/a/path"), builtIn},
        {QStringLiteral("http://127.0.0.1:8080/v1"),
         QUrl(QStringLiteral("http://127.0.0.1:8080/v1"))},
        {QStringLiteral("http://127.9.9.9/v1"), QUrl(QStringLiteral("http://127.9.9.9/v1"))},
        {QStringLiteral("http://[::1]:9/v1"), QUrl(QStringLiteral("http://[::1]:9/v1"))},
        {QStringLiteral("http://LOCALHOST:7/v1"), QUrl(QStringLiteral("http://localhost:7/v1"))},
        // Plain http anywhere else would send the token in the clear.
        {QStringLiteral("http://acct.example.org/v1"), builtIn},
        {QStringLiteral("http://128.0.0.1/v1"), builtIn},
        {QStringLiteral("http://localhost.example.org/v1"), builtIn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<unset>")).toStdString());
        QHash<QString, QString> environment{{QStringLiteral("HOME"), QStringLiteral("/x")}};
        // A row without a value leaves the variable out of the map altogether, which is a
        // different case from a blank one. HOME is there in each row, so the map is not empty even
        // then.
        if (c.value) {
            environment.insert(QStringLiteral("VELMORA_API_BASE"), *c.value);
        }
        EXPECT_EQ(AccountClient::resolveBaseURL(environment), c.expected);
    }
}

TEST(AccountClientBase, refusedPlainHttpIsLogged)
{
    // The capture must exist before the address is resolved, or the refusal would be logged
    // unseen. The returned address is ignored here, as the table above covers it.
    LogCapture log;
    AccountClient::resolveBaseURL(
        {{QStringLiteral("VELMORA_API_BASE"), QStringLiteral("http://acct.example.org")}});
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("VELMORA_API_BASE refused")));
}

// GoogleTest builds a new fixture for each test, so forced answers and recorded calls do not carry
// over. The member order matters: the client is built from the service's address and the session,
// and is destroyed before both.
struct AccountClientTest : ::testing::Test
{
    FakeAccountService service;
    std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>(HTTP::accountSession());
    AccountClient client{service.base(), session};
};

TEST_F(AccountClientTest, everyErrorStatusMapsToItsError)
{
    // The first two rows write this instant with and without milliseconds, and both must give the
    // same error.
    const QDateTime reset = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case
    {
        int status;
        std::string body;
        AccountError expected;
    };
    // The status is decisive and the body only refines it. A 402 is a spent quota even when its
    // date is missing or unreadable; it then carries no date. The code invalid_code counts under
    // 400 alone, and in exactly that case: under 401 it stays unauthorized, under 429
    // serverUnavailable, and as Invalid_Code it falls back to invalidEmail. Likewise 502 means
    // mailFailed only with mail_failed.
    const Case cases[] = {
        {402, R"({"error":"quota_exceeded","resetsAt":"2027-01-01T00:00:00.000Z"})",
         AccountError::quotaExceeded(reset)},
        {402, R"({"resetsAt":"2027-01-01T00:00:00Z"})", AccountError::quotaExceeded(reset)},
        {402, R"({"resetsAt":"next month"})", AccountError::quotaExceeded()},
        {402, "", AccountError::quotaExceeded()},
        {401, R"({"error":"invalid_code"})", AccountError(Kind::unauthorized)},
        {400, R"({"error":"invalid_code"})", AccountError(Kind::invalidCode)},
        {400, R"({"error":"Invalid_Code"})", AccountError(Kind::invalidEmail)},
        {400, R"({"error":"invalid_email"})", AccountError(Kind::invalidEmail)},
        {400, "", AccountError(Kind::invalidEmail)},
        {400, "<html>bad</html>", AccountError(Kind::invalidEmail)},
        {502, R"({"error":"mail_failed"})", AccountError(Kind::mailFailed)},
        {502, R"({"error":"upstream"})", AccountError(Kind::serverUnavailable)},
        {404, "", AccountError(Kind::serverUnavailable)},
        {409, "", AccountError(Kind::serverUnavailable)},
        {429, R"({"error":"invalid_code"})", AccountError(Kind::serverUnavailable)},
        {500, "", AccountError(Kind::serverUnavailable)},
        {503, "", AccountError(Kind::serverUnavailable)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        // Replaces the answer on this path, so the same call can be repeated for each row.
        service.force("auth/code", {c.status, c.body});
        LogCapture log;
        EXPECT_EQ(errorOf(client.requestCode(QStringLiteral("anna@example.com"))), c.expected);
        // The log must name the path, the status and the mapped error, as in "Account call
        // auth/code answered 404: serverUnavailable".
        EXPECT_TRUE(LogCapture::contains(QStringLiteral("Account call auth/code answered %1: %2")
                                             .arg(c.status)
                                             .arg(c.expected.logName())));
    }
}

TEST_F(AccountClientTest, headersAndBodiesOfTheFourCalls)
{
    // The order is significant: the code is requested before it is verified, verify yields the
    // token that me and logout need, and the expected table below lists the calls in this
    // sequence.
    TestAwait::run(client.requestCode(QStringLiteral("anna@example.com")));
    const auto signIn = TestAwait::run(client.verify(
        QStringLiteral("anna@example.com"), QString::fromLatin1(FakeAccountService::code)));
    const AccountInfo account = TestAwait::run(client.me(signIn.token));
    TestAwait::run(client.logout(signIn.token));

    EXPECT_EQ(signIn.token.toStdString(), service.lastToken());
    // Signing in already returns the account, and it must equal what a separate me call reports.
    EXPECT_EQ(signIn.account, account);
    EXPECT_EQ(account.email, QStringLiteral("anna@example.com"));

    const auto calls = service.calls();
    // An assertion rather than an expectation, because the loop below indexes four entries and
    // would read past the end of a shorter list.
    ASSERT_EQ(calls.size(), 4u);
    const std::string bearer = "Bearer " + service.lastToken();
    struct Expected
    {
        const char *method, *path;
        bool json;
        std::string authorization;
    };
    // Only the two sign-in calls send JSON, and they go without a token. The other two carry the
    // bearer token and no content type, logout included although it is a POST.
    const Expected expected[] = {{"POST", "/v1/auth/code", true, ""},
                                 {"POST", "/v1/auth/verify", true, ""},
                                 {"GET", "/v1/me", false, bearer},
                                 {"POST", "/v1/auth/logout", false, bearer}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(calls[i].method, expected[i].method);
        EXPECT_EQ(calls[i].path, expected[i].path);
        EXPECT_EQ(calls[i].accept, "application/json");
        EXPECT_EQ(calls[i].authorization, expected[i].authorization);
        EXPECT_EQ(calls[i].hasContentType, expected[i].json);
        if (expected[i].json) {
            EXPECT_EQ(calls[i].contentType, "application/json");
        }
    }
    // Index 1 is the verify request, the second call made above.
    const QJsonObject verifyBody =
        QJsonDocument::fromJson(QByteArray::fromStdString(calls[1].body)).object();
    EXPECT_EQ(verifyBody.value(QStringLiteral("email")).toString(),
              QStringLiteral("anna@example.com"));
    EXPECT_EQ(verifyBody.value(QStringLiteral("code")).toString(),
              QString::fromLatin1(FakeAccountService::code));
    EXPECT_EQ(verifyBody.value(QStringLiteral("device")).toString(), AccountClient::deviceName());
    // The token is gone at the service after logout.
    EXPECT_EQ(errorOf(client.me(signIn.token)), AccountError(Kind::unauthorized));
}

TEST_F(AccountClientTest, answersThatDoNotDecode)
{
    struct Case
    {
        const char *path;
        std::string body;
        int status;
        const char *logged;
    };
    // The first four rows do not decode: no content, no usage, a number sent as a string, and a
    // token without the account. The last row has the full shape but an empty token, so it is
    // refused without a decoding message; its null name marks that.
    const Case cases[] = {
        {"me", "", 204, "AccountInfo"},
        {"me", R"({"email":"a@b.c"})", 200, "AccountInfo"},
        {"me",
         R"({"email":"a@b.c","usage":{"month":"m","audioSeconds":"5","audioSecondsLimit":1,"aiTokens":1,"aiTokensLimit":1}})",
         200, "AccountInfo"},
        {"auth/verify", R"({"token":"t"})", 200, "Answer"},
        {"auth/verify",
         R"({"token":"","me":{"email":"a@b.c","usage":{"month":"m","audioSeconds":5,"audioSecondsLimit":1,"aiTokens":1,"aiTokensLimit":1}}})",
         200, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        service.force(c.path, {c.status, c.body});
        LogCapture log;
        // The token, address and code passed here do not matter, since the answer is forced.
        const AccountError error =
            std::string(c.path) == "me"
                ? errorOf(client.me(QStringLiteral("t")))
                : errorOf(client.verify(QStringLiteral("a@b.c"), QStringLiteral("123456")));
        EXPECT_EQ(error, AccountError(Kind::serverUnavailable));
        // Compares two booleans, so it also fails if the message is logged for the row that should
        // not have it.
        EXPECT_EQ(LogCapture::contains(QStringLiteral("Account answer could not be decoded")),
                  c.logged != nullptr);
        if (c.logged) {
            EXPECT_TRUE(
                LogCapture::contains(QStringLiteral("decoded: ") + QLatin1String(c.logged)));
        }
    }
}

TEST_F(AccountClientTest, noContentSucceedsWhereTheBodyIsNotRead)
{
    // The same 204 makes me fail in the test above, because me needs a body; these two calls look
    // at the status alone.
    service.force("auth/code", {204, ""});
    service.force("auth/logout", {204, ""});
    EXPECT_NO_THROW(TestAwait::run(client.requestCode(QStringLiteral("a@b.c"))));
    EXPECT_NO_THROW(TestAwait::run(client.logout(QStringLiteral("t"))));
}

TEST(AccountClientTransport, unreachableServiceIsUnavailable)
{
    auto session = std::make_shared<HttpSession>(HTTP::accountSession());
    LocalServer gone;
    // Starting the server gets a local address with a real port. The address is read while the
    // server runs, and the stop then makes the connection fail.
    gone.start();
    const QUrl base = gone.url(QStringLiteral("/v1"));
    gone.stop(); // nothing listens on the port any more
    LogCapture log;
    EXPECT_EQ(errorOf(AccountClient(base, session).requestCode(QStringLiteral("a@b.c"))),
              AccountError(Kind::serverUnavailable));
    // Without an answer there is no status to log, so the wording is "failed" here and not
    // "answered".
    EXPECT_TRUE(
        LogCapture::contains(QStringLiteral("Account call auth/code failed: serverUnavailable")));
}

TEST(AccountCache, roundTripAndForm)
{
    // The numbers are seconds used, seconds allowed, tokens used and tokens allowed, as the
    // expected text confirms.
    const AccountInfo account{QStringLiteral("anna@example.com"),
                              {QStringLiteral("2026-12"), 5400, 36000, 1, 3}};
    const QString text = AccountClient::encodeCache(account);
    // The exact text is fixed: compact JSON with sorted keys, which is how QJsonObject orders
    // them, so aiTokens comes before audioSeconds and month is last.
    EXPECT_EQ(text, QStringLiteral(
                        R"({"email":"anna@example.com","usage":{"aiTokens":1,"aiTokensLimit":3,)"
                        R"("audioSeconds":5400,"audioSecondsLimit":36000,"month":"2026-12"}})"));
    EXPECT_EQ(AccountClient::decodeCache(text), account);
    // A damaged cache gives no account and does not throw.
    EXPECT_EQ(AccountClient::decodeCache(QStringLiteral("{not json")), std::nullopt);
}

TEST(AccountInfoJson, strictDecoding)
{
    struct Case
    {
        const char *json;
        bool decodes;
    };
    // An unknown key is ignored, but a missing field, a null, a number written as a string and a
    // fraction such as 1.5 each reject the whole account.
    const Case cases[] = {
        {R"({"email":"a@b.c","usage":{"month":"m","audioSeconds":1,"audioSecondsLimit":2,"aiTokens":3,"aiTokensLimit":4},"extra":[1]})",
         true},
        {R"({"email":"a@b.c"})", false},
        {R"({"email":"a@b.c","usage":{"month":"m","audioSeconds":"1","audioSecondsLimit":2,"aiTokens":3,"aiTokensLimit":4}})",
         false},
        {R"({"email":"a@b.c","usage":{"month":"m","audioSeconds":1.5,"audioSecondsLimit":2,"aiTokens":3,"aiTokensLimit":4}})",
         false},
        {R"({"email":null,"usage":{"month":"m","audioSeconds":1,"audioSecondsLimit":2,"aiTokens":3,"aiTokensLimit":4}})",
         false},
        {R"({"email":"a@b.c","usage":{"audioSeconds":1,"audioSecondsLimit":2,"aiTokens":3,"aiTokensLimit":4}})",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(AccountInfo::fromJson(QJsonDocument::fromJson(c.json).object()).has_value(),
                  c.decodes);
    }
    const AccountInfo a{QStringLiteral("a@b.c"), {QStringLiteral("m"), 1, 2, 3, 4}};
    AccountInfo b = a;
    // One changed number deep in the usage must be enough to make two accounts differ.
    b.usage.aiTokens = 5;
    EXPECT_NE(a, b);
}

TEST(AccountClientDevice, modelNameOrFallback)
{
    TestSupport::ScratchDir dir;
    struct Case
    {
        std::optional<QByteArray> content;
        QString expected;
    };
    // A missing or blank file gives the fallback. Otherwise the name is trimmed, ends at the first
    // NUL and is cut to 64 characters. The explicit length 10 keeps the NUL and the text after it
    // in the test data; without it the literal would end at "Model".
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Linux")},
        {QByteArray("  \n"), QStringLiteral("Linux")},
        {QByteArray("ThinkPad X1 Carbon\n"), QStringLiteral("ThinkPad X1 Carbon")},
        {QByteArray("Model\0junk", 10), QStringLiteral("Model")},
        {QByteArray(100, 'M'), QString(64, QLatin1Char('M'))},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A new file name for each row keeps the row without content from finding a file written
        // by another.
        const QString path = dir.file(QStringLiteral("model%1").arg(++n));
        if (c.content) {
            TestSupport::writeFile(path, *c.content);
        }
        EXPECT_EQ(AccountClient::deviceName(path), c.expected);
    }
    // The default path depends on the machine running the test, so only a non-empty result can be
    // expected.
    EXPECT_FALSE(AccountClient::deviceName().isEmpty());
}

TEST(AccountClientDates, bothIsoForms)
{
    const QDateTime instant(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    EXPECT_EQ(AccountClient::parseDate(QStringLiteral("2026-03-04T05:06:07.890Z")), instant);
    // Without a fraction the time is 05:06:07.000, which is 890 ms before the instant.
    EXPECT_EQ(AccountClient::parseDate(QStringLiteral("2026-03-04T05:06:07Z")),
              instant.addMSecs(-890));
    // 07:06:07 at +02:00 is 05:06:07 UTC; QDateTime compares instants, so the differing offset
    // does not matter.
    EXPECT_EQ(AccountClient::parseDate(QStringLiteral("2026-03-04T07:06:07+02:00")),
              instant.addMSecs(-890));
    // A time without a zone is refused as well, since it does not name one instant, and so is
    // month 13.
    for (const char *bad :
         {"", "2026-03-04", "2026-03-04T05:06:07", "tomorrow", "2026-13-04T05:06:07Z"}) {
        EXPECT_EQ(AccountClient::parseDate(QString::fromLatin1(bad)), std::nullopt) << bad;
    }
}

} // namespace
