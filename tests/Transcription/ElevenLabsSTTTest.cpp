/*
 * Tests the cloud speech-to-text client at two levels: first the functions that build the upload
 * and read replies, with no network, then whole calls against an HTTP server inside the test
 * process. FakeService records each request and plays back prepared answers, while Client supplies
 * the credential, the deadline and a counted factory for retry sessions. Tests set the answers
 * before the first call, run the coroutine to its end, and then compare the result or thrown error
 * with what the service saw. Some also capture the log to check what it says and what it must
 * leave out.
 */
#include "Transcription/ElevenLabsSTT.h"
#include "Networking/LocalServer.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QUuid>

#include "support/Await.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// The sample holds zero bytes, a line break and two hyphens, which look like the start of a
// multipart delimiter, so treating the audio as text would damage it.
const char wavRaw[] = "RIFF\x24\x00\x00\x00WAVEfmt \x00\x01\r\n--x";
// The length is given because the data contains zero bytes, at which a plain C string would end.
// One is subtracted for the terminating zero of the literal.
const QByteArray wavBytes(wavRaw, sizeof(wavRaw) - 1);

// The defaults describe a plain Polish request, so a test spells out only what it varies.
STTRequest request(std::optional<QString> language = QStringLiteral("pl"),
                   QStringList vocabulary = {}, QString model = QStringLiteral("scribe_v2"))
{
    return STTRequest{wavBytes, QStringLiteral("0A1B-TAKE.wav"), model, language, vocabulary, 8.0};
}

// The key carries a leading space and a line break on purpose: a header holding exactly
// "sk-own-123" proves that it was trimmed.
CloudCredential ownKey(const QUrl &base)
{
    return {base, CloudCredential::Authorization::apiKey(QStringLiteral(" sk-own-123\n")), false};
}

// Differs from ownKey() in using a bearer token and in the last flag, which together select the
// relay's headers and its reading of error statuses.
CloudCredential relay(const QUrl &base)
{
    return {base, CloudCredential::Authorization::bearer(QStringLiteral("tok-relay-456")), true};
}

// Captures log lines while alive.
class LogCapture
{
public:
    LogCapture()
    {
        // The list is static and outlives each capture, so lines from an earlier test have to be
        // cleared before the handler is installed.
        lines().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture this and has to
        // reach the lines through static functions.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                // Messages can be logged from other threads, so both writing and reading the list
                // take the lock.
                const std::lock_guard lock(mutex());
                lines().append(message);
            });
    }
    // Puts back the handler that was active before. Captures share one list, so only one should be
    // alive at a time.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const
    {
        const std::lock_guard lock(mutex());
        return lines().join(QLatin1Char('\n'));
    }

private:
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    QtMessageHandler m_previous = nullptr;
};

// A speech-to-text service on 127.0.0.1 that records every request.
struct FakeService
{
    // A copy of what a test needs from a request, since the server's own request object does not
    // outlive the handler.
    struct Seen
    {
        std::string path;
        httplib::Headers headers;
        httplib::MultipartFormDataItems parts;
    };
    // The default text has spaces and a line break around it, so a successful call also shows that
    // the client trims the reply.
    struct Answer
    {
        int status = 200;
        std::string body = R"({"language_code":"pl","text":"  dzień dobry \n"})";
        std::chrono::milliseconds delay{0};
    };

    FakeService()
    {
        const auto handler = [this](const httplib::Request &req, httplib::Response &res) {
            Answer answer;
            {
                // The lock covers recording the request and choosing the answer, but not the sleep
                // below. That lets count() see a request while its slow answer is still pending,
                // which the cancellation test relies on.
                const std::lock_guard lock(mutex);
                Seen seen{req.path, req.headers, {}};
                // The server library keeps parts in a map ordered by field name, so what is
                // recorded here does not show the order on the wire. The exact body test covers
                // that order.
                for (const auto &[name, file] : req.files) {
                    seen.parts.push_back(file);
                }
                this->seen.push_back(std::move(seen));
                const std::size_t index = this->seen.size() - 1;
                // The last answer repeats once the list runs out, so a single slow answer also
                // serves the retry. The list must never be empty.
                answer = index < answers.size() ? answers[index] : answers.back();
            }
            std::this_thread::sleep_for(answer.delay);
            res.status = answer.status;
            res.set_content(answer.body, "application/json");
        };
        // The pattern accepts any path, so a wrong one is recorded and fails the test's path check
        // instead of ending as a 404.
        server.server.Post(".*", handler);
        server.server.Get(".*", handler);
        server.start();
    }

    // Returns a copy made under the lock, so a test can read it while server threads may still be
    // adding requests.
    std::vector<Seen> requests()
    {
        const std::lock_guard lock(mutex);
        return seen;
    }
    std::size_t count()
    {
        const std::lock_guard lock(mutex);
        return seen.size();
    }

    std::mutex mutex;
    std::vector<Seen> seen;
    std::vector<Answer> answers{Answer{}};
    // Declared last and so destroyed first, while the mutex and lists that its handlers use still
    // exist.
    LocalServer server;
};

struct Client
{
    // With timesOut set, the lookup reports a timeout whatever the credential is. The deadline
    // function ignores the audio length, so a test can choose a very short limit.
    explicit Client(std::optional<CloudCredential> credential, double deadline = 20,
                    bool timesOut = false)
        : stt(
              std::make_shared<HttpSession>(HTTP::uploadSession()),
              [credential, timesOut]() -> QCoro::Task<KeyLookup<CloudCredential>> {
                  // The captures live in the lambda object and not in the coroutine frame, so the
                  // lambda must outlive any lookup in progress.
                  co_return timesOut ? KeyLookup<CloudCredential>::timedOut()
                                     : KeyLookup<CloudCredential>::of(credential);
              },
              [this] {
                  // Counts each fresh session that is asked for, which is how tests see a retry.
                  // The callback holds this, so a Client must not be copied or moved.
                  ++retrySessions;
                  return std::make_shared<HttpSession>(HTTP::uploadSession());
              },
              [deadline](double) { return deadline; })
    {}
    // Declared before stt, so it is initialised before the callback that changes it can be called.
    int retrySessions = 0;
    ElevenLabsSTT stt;
};

// Returns a visible marker for a missing header, which keeps it apart from one that was sent
// empty.
std::string header(const httplib::Headers &headers, const std::string &name)
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string("<absent>") : found->second;
}

// Runs the task and returns the error as a value, or nullopt when it succeeds; the task's own
// result is dropped. An exception of another type passes through and fails the test.
template<typename Error, typename Task>
std::optional<Error> failureOf(Task &&task)
{
    try {
        TestAwait::run(std::forward<Task>(task));
    } catch (const Error &error) {
        return error;
    }
    return std::nullopt;
}

// -- The request, built without a network ------------------------------------

TEST(CloudUpload, bodyIsTheExactMultipartForm)
{
    // The fixed boundary makes the body predictable to the last byte. The first vocabulary entry
    // has spaces around it to show that trimming happens before the part is written.
    const auto upload = ElevenLabsSTT::makeUpload(
        request(QStringLiteral("pl"), {QStringLiteral(" Foo "), QStringLiteral("Zażółć jaźń")}),
        ownKey(QUrl(QStringLiteral("https://stt.example/v1"))),
        {QStringLiteral("audio/wav"), QStringLiteral("none")}, QStringLiteral("Boundary-FIXED"));
    // Each part needs CRLF line ends, an empty line before its value and the boundary after two
    // hyphens; the closing boundary has two more at its end. Each keyterm is a separate part under
    // the same name.
    const QByteArray expected =
        "--Boundary-FIXED\r\nContent-Disposition: form-data; name=\"model_id\"\r\n\r\nscribe_v2\r\n"
        "--Boundary-FIXED\r\nContent-Disposition: form-data; name=\"file\"; "
        "filename=\"0A1B-TAKE.wav\"\r\nContent-Type: audio/wav\r\n\r\n" +
        wavBytes +
        "\r\n"
        "--Boundary-FIXED\r\nContent-Disposition: form-data; name=\"language_code\"\r\n\r\npl\r\n"
        "--Boundary-FIXED\r\nContent-Disposition: form-data; "
        "name=\"tag_audio_events\"\r\n\r\nfalse\r\n"
        "--Boundary-FIXED\r\nContent-Disposition: form-data; name=\"temperature\"\r\n\r\n0.0\r\n"
        "--Boundary-FIXED\r\nContent-Disposition: form-data; name=\"no_verbatim\"\r\n\r\ntrue\r\n"
        "--Boundary-FIXED\r\nContent-Disposition: form-data; "
        "name=\"timestamps_granularity\"\r\n\r\nnone\r\n"
        "--Boundary-FIXED\r\nContent-Disposition: form-data; name=\"keyterms\"\r\n\r\nFoo\r\n"
        "--Boundary-FIXED\r\nContent-Disposition: form-data; name=\"keyterms\"\r\n\r\n" +
        QStringLiteral("Zażółć jaźń").toUtf8() +
        "\r\n"
        "--Boundary-FIXED--\r\n";
    EXPECT_EQ(upload.body, expected);
    EXPECT_EQ(upload.request.url(), QUrl(QStringLiteral("https://stt.example/v1/speech-to-text")));
    EXPECT_EQ(upload.request.rawHeader("Content-Type"),
              QByteArray("multipart/form-data; boundary=Boundary-FIXED"));
    // In milliseconds: the default deadline has a floor of 20 seconds, which this short request
    // gets.
    EXPECT_EQ(upload.request.transferTimeout(), 20000);
}

TEST(CloudUpload, generatedBoundaryIsUpperCaseUuid)
{
    const auto upload =
        ElevenLabsSTT::makeUpload(request(), ownKey(QUrl("https://a/v1")),
                                  {QStringLiteral("audio/wav"), QStringLiteral("none")});
    const QString type = QString::fromLatin1(upload.request.rawHeader("Content-Type"));
    const QString boundary = type.section(QStringLiteral("boundary="), 1);
    ASSERT_TRUE(boundary.startsWith(QStringLiteral("Boundary-")));
    // Skips the 9 characters of "Boundary-", leaving the bare UUID.
    const QString uuid = boundary.mid(9);
    EXPECT_EQ(uuid, uuid.toUpper());
    // fromString() gives a null UUID for text it cannot parse, so this checks the form of the
    // boundary as well as its presence.
    EXPECT_FALSE(QUuid::fromString(uuid).isNull());
    // The body must close with the same boundary that the header announces, or a server could not
    // find the parts.
    EXPECT_TRUE(upload.body.endsWith("--" + boundary.toUtf8() + "--\r\n"));
}

TEST(CloudUpload, optionalPartsAndModelDefault)
{
    struct Case
    {
        const char *name;
        std::optional<QString> language;
        QString model;
        bool sendsLanguage;
        QByteArray modelSent;
    };
    // Only the exact lower-case "auto" stands for no language, so "Auto" is sent like any other
    // code. An empty model falls back to scribe_v2.
    const Case cases[] = {
        {"no language", std::nullopt, QStringLiteral("scribe_v2"), false, "scribe_v2"},
        {"empty language", QString(), QStringLiteral("scribe_v2"), false, "scribe_v2"},
        {"auto", QStringLiteral("auto"), QStringLiteral("scribe_v2"), false, "scribe_v2"},
        {"Auto is a code", QStringLiteral("Auto"), QStringLiteral("scribe_v2"), true, "scribe_v2"},
        {"pl, empty model", QStringLiteral("pl"), QString(), true, "scribe_v2"},
        {"other model", QStringLiteral("pl"), QStringLiteral("scribe_v1"), true, "scribe_v1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto upload = ElevenLabsSTT::makeUpload(
            request(c.language, {}, c.model), ownKey(QUrl("https://a/v1")),
            {QStringLiteral("audio/wav"), QStringLiteral("none")}, QStringLiteral("B"));
        EXPECT_EQ(upload.body.contains("name=\"language_code\""), c.sendsLanguage);
        // The line breaks on both sides make this match the whole value, so a longer model name
        // with the same beginning would not pass.
        EXPECT_TRUE(upload.body.contains("name=\"model_id\"\r\n\r\n" + c.modelSent + "\r\n"));
        EXPECT_FALSE(upload.body.contains("name=\"keyterms\""));
    }
}

TEST(CloudUpload, headersFollowTheCredential)
{
    struct Case
    {
        const char *name;
        CloudCredential credential;
        double seconds;
        // An empty value means that the header must be absent, since rawHeader() returns an empty
        // array for a header that was never set.
        QByteArray apiKey, authorization, audioSeconds;
    };
    const QUrl base(QStringLiteral("https://relay.example/api/v1"));
    // Only relay calls state the audio length, rounded up to whole seconds: 0.2 becomes "1" and
    // 12.01 becomes "13", while 12.0 stays "12". Each kind of credential must also leave out the
    // other's header.
    const Case cases[] = {
        {"own key, trimmed", ownKey(base), 8.0, "sk-own-123", {}, {}},
        {"relay 0.2 s", relay(base), 0.2, {}, "Bearer tok-relay-456", "1"},
        {"relay 12.01 s", relay(base), 12.01, {}, "Bearer tok-relay-456", "13"},
        {"relay 12 s", relay(base), 12.0, {}, "Bearer tok-relay-456", "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        STTRequest r = request();
        r.audioSeconds = c.seconds;
        const auto upload = ElevenLabsSTT::makeUpload(
            r, c.credential, {QStringLiteral("audio/wav"), QStringLiteral("none")});
        EXPECT_EQ(upload.request.rawHeader("xi-api-key"), c.apiKey);
        EXPECT_EQ(upload.request.rawHeader("Authorization"), c.authorization);
        EXPECT_EQ(upload.request.rawHeader("X-Velmora-Audio-Seconds"), c.audioSeconds);
        EXPECT_EQ(upload.request.rawHeader("Accept"), QByteArray("application/json"));
        EXPECT_EQ(upload.request.url().path(), QStringLiteral("/api/v1/speech-to-text"));
    }
}

TEST(CloudUpload, relaySecondsAndDeadline)
{
    // Seconds round up and never fall below 1. Zero, negative, NaN and infinite lengths all give
    // 1, so a bad duration still makes a valid header.
    const std::pair<double, int> relay[] = {{0.2, 1}, {1.0, 1}, {12.01, 13},  {0, 1},
                                            {-3, 1},  {NAN, 1}, {INFINITY, 1}};
    for (const auto &[seconds, expected] : relay) {
        EXPECT_EQ(ElevenLabsSTT::relaySeconds(seconds), expected) << seconds;
    }
    // The values follow half the audio length plus 10 seconds, with a floor of 20: 100 s gives 50
    // + 10 = 60 and 600 s gives 310, while 8 s would give 14 and is raised to 20. NaN also gets
    // the floor.
    const std::pair<double, double> deadline[] = {
        {8, 20}, {20, 20}, {100, 60}, {600, 310}, {NAN, 20}};
    for (const auto &[seconds, expected] : deadline) {
        EXPECT_DOUBLE_EQ(ElevenLabsSTT::defaultDeadline(seconds), expected) << seconds;
    }
}

TEST(CloudUpload, keytermsAreCleanedDeduplicatedAndCapped)
{
    const QString fiftyMarked =
        QString(50, QLatin1Char('a'))
            .replace(QLatin1String("a"), QStringLiteral("a\u0328")); // 50 letters, 100 code units
    struct Case
    {
        const char *name;
        QStringList vocabulary;
        QStringList expected;
    };
    // Entries are trimmed at the ends but keep their inner spaces, and of forms that differ only
    // in case the first one stays. Six words, 51 characters or a single bracket, brace, angle
    // bracket or backslash rule an entry out. Refused entries are dropped and never shortened or
    // repaired.
    const Case cases[] = {
        {"mixed",
         {QStringLiteral("  Foo  "), QStringLiteral("foo"),
          QStringLiteral("one two three four five six"), QStringLiteral("a<b"),
          QString(51, QLatin1Char('x')), QStringLiteral("New   York")},
         {QStringLiteral("Foo"), QStringLiteral("New   York")}},
        {"every forbidden character",
         {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("{x"), QStringLiteral("x}"),
          QStringLiteral("[x"), QStringLiteral("x]"), QStringLiteral("a\\b"), QStringLiteral("ok")},
         {QStringLiteral("ok")}},
        {"odd but allowed characters keep their case",
         {QStringLiteral("Zażółć"), QStringLiteral("ZAŻÓŁĆ"), QStringLiteral("C++"),
          QStringLiteral("O'Brien"), QStringLiteral("\"cudzysłów\""),
          QStringLiteral("👍🏽 emoji")},
         {QStringLiteral("Zażółć"), QStringLiteral("C++"), QStringLiteral("O'Brien"),
          QStringLiteral("\"cudzysłów\""), QStringLiteral("👍🏽 emoji")}},
        {"length counts what the user sees", {fiftyMarked}, {fiftyMarked}},
        {"a skipped entry does not reserve its form",
         {QStringLiteral("x <y"), QStringLiteral("X <Y"), QStringLiteral("Bar"),
          QStringLiteral("bar")},
         {QStringLiteral("Bar")}},
        {"five words pass", {QStringLiteral("a b c d e")}, {QStringLiteral("a b c d e")}},
        {"blank entries", {QString(), QStringLiteral(" \n\t")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ElevenLabsSTT::keyterms(c.vocabulary), c.expected);
    }

    QStringList many;
    for (int i = 0; i < 1500; ++i) {
        many.append(QStringLiteral("term%1").arg(i));
    }
    const QStringList taken = ElevenLabsSTT::keyterms(many);
    // The first 1000 entries are kept in their order. Numbering starts at 0, so the last one is
    // "term999".
    ASSERT_EQ(taken.size(), 1000);
    EXPECT_EQ(taken.last(), QStringLiteral("term999"));
}

TEST(CloudReplies, textAndWordResponses)
{
    // Each row sets either text or error, never both, and the check below relies on that.
    struct TextCase
    {
        QByteArray body;
        std::optional<QString> text;
        std::optional<STTError> error;
    };
    // Errors are compared with their detail, so this message has to match the client's text
    // exactly.
    const STTError invalid = STTError::network(QStringLiteral("Nieprawidłowa odpowiedź serwera."));
    // A reply that is valid but has no text, or only white space, counts as empty. One that is not
    // a JSON object, or whose text is not a string, counts as an invalid response.
    const TextCase texts[] = {
        {R"({"text":"  hello  ","extra":1})", QStringLiteral("hello"), std::nullopt},
        {R"({"text":""})", std::nullopt, STTError::empty()},
        {R"({"text":" \n "})", std::nullopt, STTError::empty()},
        {R"({})", std::nullopt, STTError::empty()},
        {"not json", std::nullopt, invalid},
        {R"(["text"])", std::nullopt, invalid},
        {R"({"text":5})", std::nullopt, invalid},
    };
    for (const TextCase &c : texts) {
        SCOPED_TRACE(c.body.toStdString());
        try {
            EXPECT_EQ(ElevenLabsSTT::parseText(c.body), c.text.value_or(QString()));
            // Catches a call that returns although the row expects an error: the comparison above
            // could pass with an empty string, but this one cannot.
            EXPECT_TRUE(c.text.has_value());
        } catch (const STTError &error) {
            // If the row expected text, its error is nullopt and cannot equal the one caught, so
            // an unexpected error fails here.
            EXPECT_EQ(std::optional(error), c.error);
        }
    }

    using Word = ElevenLabsSTT::Word;
    // The raw string needs its own delimiter because the text "(śmiech)" followed by a quote would
    // end a plain one.
    const QByteArray words = R"json({"words":[
        {"text":"Ala","start":0.1,"end":0.4,"type":"word"},
        {"text":" ","start":0.4,"end":0.5,"type":"spacing"},
        {"text":"(śmiech)","start":0.5,"end":0.9,"type":"audio_event"},
        {"start":1.0,"end":1.2},
        {"text":"  ","start":1.0,"end":1.2},
        {"text":"bez","end":1.2},
        {"text":"ma","start":1.0},
        {"text":" kota ","start":2.0,"end":1.5}]})json";
    // Only entries with text, start and end survive, and spacing and audio events are dropped. The
    // type may be missing, as for "kota", whose end of 1.5 lies before its start of 2.0 and is
    // raised to 2.0.
    EXPECT_EQ(
        ElevenLabsSTT::parseWords(words),
        (std::vector<Word>{{QStringLiteral("Ala"), 0.1, 0.4}, {QStringLiteral("kota"), 2.0, 2.0}}));
    // A reply without a word list means no words, while one that is not JSON is an error.
    EXPECT_TRUE(ElevenLabsSTT::parseWords("{}").empty());
    EXPECT_THROW(ElevenLabsSTT::parseWords("<html>"), STTError);
}

TEST(CloudReplies, statusMapping)
{
    struct Case
    {
        int status;
        bool relay;
        std::optional<STTError> expected;
    };
    // The body is cut to 200 characters before it is trimmed: two of those are the leading spaces,
    // which leaves 198 letters and not 200.
    const QByteArray body = "  " + QByteArray(250, 'b');
    const QString shortBody(198, QLatin1Char('b'));
    // The same status can mean different things. Through the relay 401 and 403 count as a missing
    // key and 402 as a used-up quota, while with the user's own key they are a refused key and a
    // plain server error. A redirect such as 302 is an error as well.
    const Case cases[] = {
        {200, false, std::nullopt},
        {299, true, std::nullopt},
        {402, true, STTError::quotaExceeded()},
        {402, false, STTError::server(402, shortBody)},
        {401, true, STTError::missingKey()},
        {403, true, STTError::missingKey()},
        {401, false, STTError::unauthorized()},
        {403, false, STTError::unauthorized()},
        {413, true, STTError::tooLarge()},
        {413, false, STTError::tooLarge()},
        {429, true, STTError::rateLimited()},
        {429, false, STTError::rateLimited()},
        {500, true, STTError::server(500, shortBody)},
        {302, false, STTError::server(302, shortBody)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.relay ? " relay" : " own key"));
        EXPECT_EQ(ElevenLabsSTT::mapStatus(c.status, body, c.relay), c.expected);
    }
    // The byte 0xff is not valid UTF-8 and becomes the replacement character, so a broken body
    // still gives readable text.
    EXPECT_EQ(ElevenLabsSTT::shortBody("\xff ok \n"), QStringLiteral("\uFFFD ok"));
}

// -- Against the fake service ------------------------------------------------

TEST(CloudService, ownKeyCallSendsEveryFieldAndReadsTheText)
{
    FakeService service;
    Client client(ownKey(service.server.url(QStringLiteral("/v1"))));
    // The last entry holds a forbidden brace and must not reach the service, so only two keyterms
    // are expected below.
    const QStringList vocabulary{QStringLiteral("Velmora"), QStringLiteral("Łódź Kaliska"),
                                 QStringLiteral("a{b")};
    EXPECT_EQ(TestAwait::run(client.stt.transcribe(request(QStringLiteral("pl"), vocabulary))),
              QStringLiteral("dzień dobry"));

    const auto seen = service.requests();
    // Stops the test here when the count is wrong, because the lines below read the first element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/v1/speech-to-text");
    EXPECT_EQ(header(seen[0].headers, "xi-api-key"), "sk-own-123");
    EXPECT_EQ(header(seen[0].headers, "Authorization"), "<absent>");
    EXPECT_EQ(header(seen[0].headers, "X-Velmora-Audio-Seconds"), "<absent>");
    EXPECT_EQ(header(seen[0].headers, "Accept"), "application/json");

    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto &part : seen[0].parts) {
        fields.emplace_back(part.name, part.content);
    }
    // Recorded parts come in name order, so both sides are compared sorted. Sorting by value as
    // well gives the two keyterms a fixed order.
    std::sort(fields.begin(), fields.end());
    const std::vector<std::pair<std::string, std::string>> expected{
        {"file", wavBytes.toStdString()},
        {"keyterms", "Velmora"},
        {"keyterms", QStringLiteral("Łódź Kaliska").toStdString()},
        {"language_code", "pl"},
        {"model_id", "scribe_v2"},
        {"no_verbatim", "true"},
        {"tag_audio_events", "false"},
        {"temperature", "0.0"},
        {"timestamps_granularity", "none"},
    };
    EXPECT_EQ(fields, expected);
    const auto file = std::find_if(seen[0].parts.begin(), seen[0].parts.end(),
                                   [](const auto &p) { return p.name == "file"; });
    ASSERT_NE(file, seen[0].parts.end());
    EXPECT_EQ(file->filename, "0A1B-TAKE.wav");
    EXPECT_EQ(file->content_type, "audio/wav");
}

TEST(CloudService, relayCallUsesTheTokenAndSendsWordsRequest)
{
    FakeService service;
    service.answers = {{200, R"({"words":[{"text":"ja","start":0.5,"end":0.7,"type":"word"}]})"}};
    Client client(relay(service.server.url(QStringLiteral("/api/v1"))));
    STTRequest r = request();
    // Just over 12 seconds, so the header must say 13; rounding to the nearest second would give
    // 12.
    r.audioSeconds = 12.01;
    // The type passed here must end up on the file part, in place of the audio/wav that
    // transcribe() sends.
    const auto words = TestAwait::run(client.stt.transcribeWords(r, QStringLiteral("audio/mp4")));
    EXPECT_EQ(words, (std::vector<ElevenLabsSTT::Word>{{QStringLiteral("ja"), 0.5, 0.7}}));

    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/api/v1/speech-to-text");
    EXPECT_EQ(header(seen[0].headers, "Authorization"), "Bearer tok-relay-456");
    EXPECT_EQ(header(seen[0].headers, "xi-api-key"), "<absent>");
    EXPECT_EQ(header(seen[0].headers, "X-Velmora-Audio-Seconds"), "13");
    const auto granularity =
        std::find_if(seen[0].parts.begin(), seen[0].parts.end(),
                     [](const auto &p) { return p.name == "timestamps_granularity"; });
    ASSERT_NE(granularity, seen[0].parts.end());
    // The word timings in the reply depend on this field; plain transcription sends "none".
    EXPECT_EQ(granularity->content, "word");
    const auto file = std::find_if(seen[0].parts.begin(), seen[0].parts.end(),
                                   [](const auto &p) { return p.name == "file"; });
    EXPECT_EQ(file->content_type, "audio/mp4");
}

TEST(CloudService, errorStatusesAreMappedNotRetriedAndLoggedWithoutBodies)
{
    struct Case
    {
        int status;
        bool relay;
        STTError expected;
    };
    // The marker can be searched for in the log. For 402 with an own key, 500 and 503 the error
    // itself carries this body, so the client has it at hand and must still not log it.
    const std::string body = R"({"detail":"body-marker-7731"})";
    const Case cases[] = {
        {401, false, STTError::unauthorized()},
        {403, false, STTError::unauthorized()},
        {402, false, STTError::server(402, QString::fromStdString(body))},
        {401, true, STTError::missingKey()},
        {403, true, STTError::missingKey()},
        {402, true, STTError::quotaExceeded()},
        {413, false, STTError::tooLarge()},
        {429, true, STTError::rateLimited()},
        {500, true, STTError::server(500, QString::fromStdString(body))},
        {503, false, STTError::server(503, QString::fromStdString(body))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.relay ? " relay" : " own key"));
        // A new service for each row keeps the request count of one row from adding to the next.
        FakeService service;
        service.answers = {{c.status, body}};
        const QUrl base = service.server.url(QStringLiteral("/v1"));
        Client client(c.relay ? relay(base) : ownKey(base));
        const LogCapture log;
        EXPECT_EQ(failureOf<STTError>(client.stt.transcribe(request())), c.expected);
        // An HTTP error is still an answer, so the upload is neither repeated nor moved to a fresh
        // session.
        EXPECT_EQ(service.count(), 1u);
        EXPECT_EQ(client.retrySessions, 0);
        const QString lines = log.all();
        // The log line names the status and says whether the relay was used, which is enough to
        // tell the rows apart.
        EXPECT_TRUE(lines.contains(QStringLiteral("Cloud STT%1 HTTP %2")
                                       .arg(c.relay ? QStringLiteral(" (relay)") : QString())
                                       .arg(c.status)))
            << lines.toStdString();
        EXPECT_FALSE(lines.contains(QStringLiteral("body-marker"))) << lines.toStdString();
        EXPECT_FALSE(lines.contains(QStringLiteral("tok-relay")));
        EXPECT_FALSE(lines.contains(QStringLiteral("sk-own")));
    }
}

TEST(CloudService, credentialProblemsSendNothing)
{
    FakeService service;
    const QUrl base = service.server.url(QStringLiteral("/v1"));
    struct Case
    {
        const char *name;
        std::optional<CloudCredential> credential;
        bool timesOut;
        STTError expected;
    };
    // The first row has a usable credential, so its error can come only from the lookup's timeout.
    // Keys and tokens that are blank count as missing.
    const Case cases[] = {
        {"timed out", ownKey(base), true, STTError::keychainTimeout()},
        {"no credential", std::nullopt, false, STTError::missingKey()},
        {"blank key",
         CloudCredential{base, CloudCredential::Authorization::apiKey(QStringLiteral(" \n")),
                         false},
         false, STTError::missingKey()},
        {"blank token",
         CloudCredential{base, CloudCredential::Authorization::bearer(QString()), true}, false,
         STTError::missingKey()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Client client(c.credential, 20, c.timesOut);
        EXPECT_EQ(failureOf<STTError>(client.stt.transcribe(request())), c.expected);
    }
    // All rows share this service, so zero at the end proves that none of them sent anything.
    EXPECT_EQ(service.count(), 0u);
}

TEST(CloudService, slowAnswerTimesOutAndIsRetriedOnceOnAFreshSession)
{
    FakeService service;
    // The answer takes 1.5 seconds against a deadline of 0.3, a wide enough gap that a slow
    // machine does not change the outcome.
    const FakeService::Answer slow{200, R"({"text":"late"})", 1500ms};
    const FakeService::Answer quick{200, R"({"text":"second"})"};

    // The first request gets the slow answer and the retry the quick one, so the text "second" can
    // come only from the retry.
    service.answers = {slow, quick};
    Client retried(ownKey(service.server.url(QStringLiteral("/v1"))), 0.3);
    {
        const LogCapture log;
        EXPECT_EQ(TestAwait::run(retried.stt.transcribe(request())), QStringLiteral("second"));
        EXPECT_TRUE(log.all().contains(
            QStringLiteral("Cloud STT upload failed (timeout), retrying on a fresh session")));
    }
    EXPECT_EQ(retried.retrySessions, 1);

    FakeService silent;
    // The only answer is repeated for the retry, so both attempts run into the deadline. Two
    // requests and one fresh session show that there is no third attempt.
    silent.answers = {slow};
    Client gaveUp(ownKey(silent.server.url(QStringLiteral("/v1"))), 0.3);
    EXPECT_EQ(failureOf<STTError>(gaveUp.stt.transcribe(request())), STTError::timeout());
    EXPECT_EQ(silent.count(), 2u);
    EXPECT_EQ(gaveUp.retrySessions, 1);
}

TEST(CloudService, unreachableServiceIsANetworkErrorAfterOneRetry)
{
    // Kept outside the scope below: the service is destroyed there and only its address remains,
    // so the call goes to a port it no longer serves.
    QUrl base;
    {
        FakeService gone;
        base = gone.server.url(QStringLiteral("/v1"));
    }
    Client client(ownKey(base));
    const auto error = failureOf<STTError>(client.stt.transcribe(request()));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), STTError::Kind::network);
    // The wording comes from the network layer and can vary, so the test asks only that there is
    // some.
    EXPECT_FALSE(error->detail().isEmpty());
    EXPECT_EQ(client.retrySessions, 1);
}

TEST(CloudService, cancellingDuringTheUploadEndsWithoutRetry)
{
    FakeService service;
    // The answer is slow enough to cancel during the wait, and the 20 second deadline is far away,
    // so a timeout cannot be what ends the call.
    service.answers = {{200, R"({"text":"late"})", 1500ms}};
    Client client(ownKey(service.server.url(QStringLiteral("/v1"))), 20);
    std::stop_source cancel;
    const LogCapture log;
    auto task = client.stt.transcribe(request(), cancel.get_token());
    // Waits until the service has recorded the upload. Cancelling sooner could stop the call
    // before anything was sent and would test a different path.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service.count() == 1; }));
    cancel.request_stop();
    // Cancelling has its own exception type, apart from STTError, so it does not look like a
    // failed transcription.
    EXPECT_THROW(TestAwait::run(std::move(task)), CancelledError);
    EXPECT_EQ(client.retrySessions, 0);
    EXPECT_FALSE(log.all().contains(QStringLiteral("retrying")));
}

TEST(CloudService, keyCheck)
{
    struct Case
    {
        const char *name;
        QString key;
        int status;
        std::optional<STTError> expected;
        // A blank key is refused before anything is sent, so that row expects no request at all.
        std::size_t requests;
    };
    const Case cases[] = {
        {"blank key", QStringLiteral("   "), 200, STTError::missingKey(), 0},
        {"accepted", QStringLiteral(" sk-check \n"), 200, std::nullopt, 1},
        {"refused", QStringLiteral("sk-check"), 401, STTError::unauthorized(), 1},
        {"limited", QStringLiteral("sk-check"), 429, STTError::rateLimited(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeService service;
        service.answers = {{c.status, "{}"}};
        // The credential lookup returns an empty result and the service address is passed in
        // directly, so a request that carries "sk-check" shows that verify() uses the key it was
        // given.
        ElevenLabsSTT stt(
            std::make_shared<HttpSession>(HTTP::uploadSession()),
            []() -> QCoro::Task<KeyLookup<CloudCredential>> { co_return {}; },
            [] { return std::make_shared<HttpSession>(HTTP::uploadSession()); }, {},
            service.server.url(QStringLiteral("/v1")));
        EXPECT_EQ(failureOf<STTError>(stt.verify(c.key)), c.expected);
        const auto seen = service.requests();
        ASSERT_EQ(seen.size(), c.requests);
        // The blank key leaves nothing to inspect. In the other rows the header must hold the key
        // without the spaces and line break that the second row adds.
        if (!seen.empty()) {
            EXPECT_EQ(seen[0].path, "/v1/user");
            EXPECT_EQ(header(seen[0].headers, "xi-api-key"), "sk-check");
            EXPECT_EQ(header(seen[0].headers, "Accept"), "application/json");
        }
    }
}

} // namespace
