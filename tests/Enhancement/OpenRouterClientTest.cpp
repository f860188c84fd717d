/*
 * Checks how the client builds requests and reads replies, without sending anything. Request tests
 * inspect the built object's URL, headers and body, while parsing tests feed in literal JSON and
 * expect either a value or a thrown OpenRouterError. Bodies are compared as parsed JSON, so key
 * order does not matter but an extra or missing field does. Several tests are tables in which
 * neighbouring rows differ in one detail, and that detail is the rule being tested.
 */
#include "Enhancement/OpenRouterClient.h"
#include "Account/VelmoraAITask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <variant>

namespace {

// A missing or unreadable body becomes an empty object, so the comparison in the test fails
// instead of the helper.
QJsonObject bodyOf(const OpenRouterRequest &request)
{
    return QJsonDocument::fromJson(request.body.value_or(QByteArray())).object();
}

TEST(OpenRouterClientTest, MapStatus)
{
    // 200 and 299 are the two ends of the success range, for which no error is returned.
    for (int ok : {200, 204, 299}) {
        EXPECT_FALSE(OpenRouterClient::mapStatus(ok)) << ok;
    }
    // 199 and 300 lie just outside the success range. 402 shows that a 4xx code without an error
    // of its own keeps its number in a server error.
    for (int status : {199, 300, 402, 500}) {
        EXPECT_EQ(OpenRouterClient::mapStatus(status), OpenRouterError::server(status)) << status;
    }
    // 401 and 403 give the same error, so a caller cannot tell them apart afterwards.
    EXPECT_EQ(OpenRouterClient::mapStatus(401), OpenRouterError::unauthorized());
    EXPECT_EQ(OpenRouterClient::mapStatus(403), OpenRouterError::unauthorized());
    EXPECT_EQ(OpenRouterClient::mapStatus(429), OpenRouterError::rateLimited());
}

TEST(OpenRouterClientTest, ErrorMessages)
{
    // The whole user-visible text is compared, so a change of wording has to be made here too.
    EXPECT_EQ(OpenRouterError::server(503).errorDescription(),
              QStringLiteral("AI: błąd serwera (kod 503)."));
    // The detail contains `%1` to prove that it is inserted literally and not treated as a
    // placeholder.
    EXPECT_EQ(OpenRouterError::network(QStringLiteral("%1 x")).errorDescription(),
              QStringLiteral("Błąd sieci: %1 x"));
    EXPECT_EQ(OpenRouterError::unauthorized().errorDescription(),
              QStringLiteral("Nieprawidłowy klucz AI."));
    EXPECT_EQ(OpenRouterError::rateLimited().errorDescription(),
              QStringLiteral("AI: przekroczono limit zapytań. Spróbuj za chwilę."));
    EXPECT_EQ(OpenRouterError::decoding().errorDescription(),
              QStringLiteral("Nieoczekiwana odpowiedź AI."));
    EXPECT_EQ(OpenRouterError::missingKey().errorDescription(),
              QStringLiteral("Brak dostępu do AI. Dodaj własny klucz w Modele > Zaawansowane."));
}

// The rows set the order of the rules. An `error` object wins even when choices are present, and
// otherwise the first choice alone counts: contents "a" and "b" give "a". Null or missing content
// is a valid reply without text, but content of the wrong type, such as 5, is a decoding error.
TEST(OpenRouterClientTest, ParseChat)
{
    using Reply = OpenRouterClient::ChatReply;
    using Expected = std::variant<Reply, OpenRouterError>;
    // Stands for a field the reply does not have, which differs from an empty string.
    const std::optional<QString> none;
    // For an error inside the body, a missing code counts as 500 and a numeric 429 means rate
    // limited, while the text "429" is a decoding error. Code 200 becomes server(200): an error
    // object stays an error even when its code looks like success.
    const struct
    {
        const char *body;
        // Holds exactly one outcome, so a row cannot expect both a reply and an error.
        Expected expected;
    } cases[] = {
        {R"({"choices":[{"message":{"content":" Tak. "},"finish_reason":"stop"}],"id":"x"})",
         Reply{QStringLiteral(" Tak. "), QStringLiteral("stop")}},
        {R"({"choices":[{"message":{"content":null},"finish_reason":"length"}]})",
         Reply{none, QStringLiteral("length")}},
        {R"({"choices":[{"finish_reason":"stop"}]})", Reply{none, QStringLiteral("stop")}},
        {R"({"choices":[{"message":{"content":"a"}},{"message":{"content":"b"}}]})",
         Reply{QStringLiteral("a"), none}},
        {R"({"choices":[{"message":{"content":"a"}}],"error":{"code":401,"message":"no"}})",
         OpenRouterError::unauthorized()},
        {R"({"error":{"message":"busy"}})", OpenRouterError::server(500)},
        {R"({"error":{"code":200}})", OpenRouterError::server(200)},
        {R"({"error":{"code":429}})", OpenRouterError::rateLimited()},
        {R"({"error":{"code":"429"}})", OpenRouterError::decoding()},
        {R"({"choices":[]})", OpenRouterError::decoding()},
        {R"({"id":"x"})", OpenRouterError::decoding()},
        {R"({"choices":[{"message":{"content":5}}]})", OpenRouterError::decoding()},
        {R"({"choices":[{"finish_reason":1}]})", OpenRouterError::decoding()},
        {R"({"choices":{"message":{}}})", OpenRouterError::decoding()},
        {R"([1])", OpenRouterError::decoding()},
        {"<html>", OpenRouterError::decoding()},
        {"", OpenRouterError::decoding()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        try {
            const Reply reply = OpenRouterClient::parseChat(QByteArray(c.body));
            // Catches a reply where an error was expected. Without this check, `std::get` would
            // throw an exception that the catch below does not handle.
            ASSERT_TRUE(std::holds_alternative<Reply>(c.expected));
            EXPECT_EQ(reply, std::get<Reply>(c.expected));
        } catch (const OpenRouterError &error) {
            // The error's log name is printed because the row expected a reply and has no error to
            // compare with.
            ASSERT_TRUE(std::holds_alternative<OpenRouterError>(c.expected))
                << error.logName().toStdString();
            EXPECT_EQ(error, std::get<OpenRouterError>(c.expected));
        }
    }
}

// Builds the same request without and with a reasoning effort. The effort changes the shape of the
// `reasoning` object, and the token limit is passed on as given.
TEST(OpenRouterClientTest, ChatRequestShape)
{
    const OpenRouterClient client(QUrl(QStringLiteral("https://ai.example/api/v1")));
    // The spaces around "u" must reach the body unchanged, which shows that message text is not
    // trimmed.
    const QList<OpenRouterClient::Message> messages{
        {QStringLiteral("system"), QStringLiteral("S")},
        {QStringLiteral("user"), QStringLiteral(" u ")}};
    const OpenRouterRequest plain =
        client.chatRequest(QStringLiteral("m/x"), messages, 96, std::nullopt, QStringLiteral("k1"));
    EXPECT_EQ(plain.method, "POST");
    EXPECT_EQ(plain.url().toString(), QStringLiteral("https://ai.example/api/v1/chat/completions"));
    // Qt counts this in milliseconds, so the limit is 60 seconds.
    EXPECT_EQ(plain.request.transferTimeout(), 60'000);
    EXPECT_EQ(plain.header("Authorization"), "Bearer k1");
    EXPECT_EQ(plain.header("X-Title"), "Velmora");
    EXPECT_EQ(plain.header("HTTP-Referer"), OpenRouterClient::productURL().toUtf8());
    EXPECT_EQ(plain.header("Accept"), "application/json");
    EXPECT_EQ(plain.header("Content-Type"), "application/json");
    // With no effort given, reasoning is switched off explicitly; leaving the field out would fail
    // this comparison.
    const QJsonObject expected = QJsonDocument::fromJson(R"({"model":"m/x",
        "messages":[{"role":"system","content":"S"},{"role":"user","content":" u "}],
        "temperature":0,"reasoning":{"enabled":false},"provider":{"sort":"latency"},
        "max_tokens":96})")
                                     .object();
    EXPECT_EQ(bodyOf(plain), expected);

    const OpenRouterRequest withEffort = client.chatRequest(
        QStringLiteral("m/x"), messages, 1120, QStringLiteral("low"), QStringLiteral("k1"));
    // An effort replaces `enabled` altogether and adds `exclude`, so the two forms never mix in
    // the requests built here.
    EXPECT_EQ(bodyOf(withEffort).value(QStringLiteral("reasoning")).toObject(),
              (QJsonObject{{QStringLiteral("effort"), QStringLiteral("low")},
                           {QStringLiteral("exclude"), true}}));
    EXPECT_EQ(bodyOf(withEffort).value(QStringLiteral("max_tokens")).toInt(), 1120);
}

// Paths are appended to the base path, not resolved against it: resolving a relative path against
// ".../api/v1" would drop "v1". A trailing slash must not be doubled, so ".../v1/" gives
// ".../v1/chat/completions", and a base without a path works too.
TEST(OpenRouterClientTest, PathsExtendTheBaseURL)
{
    const struct
    {
        const char *base;
        const char *chat;
        const char *models;
    } cases[] = {
        {"https://ai.example/api/v1", "https://ai.example/api/v1/chat/completions",
         "https://ai.example/api/v1/models"},
        {"https://relay.example/v1/", "https://relay.example/v1/chat/completions",
         "https://relay.example/v1/models"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/chat/completions",
         "http://127.0.0.1:8080/models"},
    };
    for (const auto &c : cases) {
        const OpenRouterClient client{QUrl(QString::fromLatin1(c.base))};
        EXPECT_EQ(client.chatRequest(QStringLiteral("m"), {}, 1, std::nullopt, QStringLiteral("k"))
                      .url()
                      .toString(),
                  QString::fromLatin1(c.chat));
        EXPECT_EQ(client.modelsRequest().url().toString(), QString::fromLatin1(c.models));
    }
    EXPECT_EQ(OpenRouterClient::defaultBaseURL().path(), QStringLiteral("/api/v1"));
}

// Each request carries just the headers it needs, so the absent ones are checked as well as the
// present ones.
TEST(OpenRouterClientTest, OtherRequestsCarryTheirHeaders)
{
    const OpenRouterClient client(QUrl(QStringLiteral("https://ai.example/api/v1")));
    const OpenRouterRequest key = client.keyCheckRequest(QStringLiteral("sk"));
    EXPECT_EQ(key.method, "GET");
    EXPECT_EQ(key.url().path(), QStringLiteral("/api/v1/auth/key"));
    EXPECT_EQ(key.header("Authorization"), "Bearer sk");
    // Without a body there must be no Content-Type either.
    EXPECT_FALSE(key.body);
    EXPECT_FALSE(key.request.hasRawHeader("Content-Type"));

    const OpenRouterRequest models = client.modelsRequest();
    // The list is requested without a key, so the header must be missing and not merely empty.
    EXPECT_FALSE(models.request.hasRawHeader("Authorization"));
    EXPECT_EQ(models.header("X-Title"), "Velmora");
    EXPECT_EQ(models.header("Accept"), "application/json");
    EXPECT_EQ(models.request.transferTimeout(), 60'000);

    const OpenRouterRequest health = client.healthRequest();
    // Comparing the full header list also rules out the key and the product headers.
    EXPECT_EQ(health.request.rawHeaderList(), QList<QByteArray>{"Accept"});
    EXPECT_EQ(health.url().path(), QStringLiteral("/api/v1/health"));
}

// A task request takes no model or system prompt from the caller. It sends a fixed model name and
// one user message, and describes the task in a field of its own, where `meetingNotes` is written
// as "meeting_notes".
TEST(OpenRouterClientTest, TaskRequestNamesTheTask)
{
    const OpenRouterClient relay(QUrl(QStringLiteral("https://relay.example/v1")));
    VelmoraAITask task;
    task.kind = VelmoraAITask::Kind::meetingNotes;
    task.templateID = QStringLiteral("standup");
    const QJsonObject body =
        bodyOf(relay.taskRequest(task, QStringLiteral("transkrypcja"), 4000, QStringLiteral("t")));
    EXPECT_EQ(body, QJsonDocument::fromJson(R"({"model":"velmora-ai",
        "messages":[{"role":"user","content":"transkrypcja"}],"temperature":0,
        "reasoning":{"enabled":false},"provider":{"sort":"latency"},"max_tokens":4000,
        "velmora_task":{"kind":"meeting_notes","template":"standup"}})")
                        .object());

    // Without a template the key must be left out; a null value would make the objects differ.
    task.kind = VelmoraAITask::Kind::meetingAsk;
    task.templateID.reset();
    EXPECT_EQ(bodyOf(relay.taskRequest(task, QStringLiteral("q"), 10, QStringLiteral("t")))
                  .value(QStringLiteral("velmora_task"))
                  .toObject(),
              (QJsonObject{{QStringLiteral("kind"), QStringLiteral("meeting_ask")}}));
}

TEST(OpenRouterClientTest, TextThatCannotBeEncodedFailsBeforeSending)
{
    const OpenRouterClient client;
    // 0xD800 is a high surrogate with no partner, so the string has no valid UTF-8 form. It has to
    // be refused, not sent with a replacement character.
    const QString broken = QStringLiteral("Ala ") + QChar(0xD800) + QStringLiteral(" kot");
    EXPECT_THROW(client.chatRequest(QStringLiteral("m"), {{QStringLiteral("user"), broken}}, 1,
                                    std::nullopt, QStringLiteral("k")),
                 OpenRouterError);
    try {
        client.taskRequest(VelmoraAITask{}, broken, 1, QStringLiteral("k"));
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no error";
    } catch (const OpenRouterError &error) {
        EXPECT_EQ(error, OpenRouterError::encoding());
    }
}

// The whole text must be a number with a decimal point. Exponents and negative values are
// accepted, but "0,1" and a space on either side give no price, as do a null string and an absent
// one.
TEST(OpenRouterClientTest, Price)
{
    const struct
    {
        std::optional<QString> text;
        std::optional<double> price;
    } cases[] = {
        {QStringLiteral("0"), 0.0},
        {QStringLiteral("-1"), -1.0},
        {QStringLiteral("0.00000015"), 0.00000015},
        {QStringLiteral("1.5e-7"), 1.5e-7},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral(" 0.1"), std::nullopt},
        {QStringLiteral("0.1 "), std::nullopt},
        {QStringLiteral("0,1"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // Exact equality works because the text and the literal in a row denote the same decimal
        // and round to the same double.
        EXPECT_EQ(OpenRouterClient::price(c.text), c.price)
            << c.text.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

// Two of the four entries survive: "a/image" does not output text and "a/bare" has no architecture
// to judge by.
TEST(OpenRouterClientTest, ParseModelsKeepsTextModels)
{
    const QByteArray body = R"({"data":[
        {"id":"a/text","name":"Text","pricing":{"prompt":"0.0000001","completion":"abc"},
         "architecture":{"input_modalities":["text","image"],"output_modalities":["text"]},
         "reasoning":{"mandatory":true,"supported_efforts":["high","low"]},
         "context_length":128000,"supported_parameters":["tools","reasoning"],"extra":1},
        {"id":"a/image","architecture":{"input_modalities":["text"],"output_modalities":["image"]}},
        {"id":"a/bare"},
        {"id":"a/noname","architecture":{"input_modalities":["text"],"output_modalities":["text"]},
         "supported_parameters":["Reasoning"]}
    ]})";
    const QList<OpenRouterModel> models = OpenRouterClient::parseModels(body);
    ASSERT_EQ(models.size(), 2);
    // The completion price "abc" leaves that price empty without rejecting the model, and the
    // unknown field `extra` is ignored. The efforts keep the order in which they were sent.
    EXPECT_EQ(models[0],
              (OpenRouterModel{QStringLiteral("a/text"), QStringLiteral("Text"), 0.0000001,
                               std::nullopt, 128000, true, true,
                               QStringList{QStringLiteral("high"), QStringLiteral("low")}}));
    // A missing name falls back to the ID. "Reasoning" with a capital does not count as the
    // parameter, hence the false.
    EXPECT_EQ(models[1],
              (OpenRouterModel{QStringLiteral("a/noname"), QStringLiteral("a/noname"), std::nullopt,
                               std::nullopt, std::nullopt, false, std::nullopt, std::nullopt}));
}

// One malformed entry rejects the whole list. Several rows have no architecture and would be
// dropped if well formed, so types are checked even on entries that would not be kept. A price
// given as the number 0.1 is an error, unlike unreadable price text.
TEST(OpenRouterClientTest, ParseModelsIsStrict)
{
    const char *unreadable[] = {
        R"({})",
        R"({"data":{}})",
        R"({"data":[{"name":"no id"}]})",
        R"({"data":[{"id":"x","pricing":{"prompt":0.1}}]})",
        R"({"data":[{"id":"x","context_length":"8k"}]})",
        R"({"data":[{"id":"x","architecture":{"input_modalities":"text"}}]})",
        R"({"data":[{"id":"x","reasoning":{"mandatory":"yes"}}]})",
        R"({"data":[{"id":5}]})",
    };
    for (const char *body : unreadable) {
        EXPECT_THROW(OpenRouterClient::parseModels(QByteArray(body)), OpenRouterError) << body;
    }
    // An empty result is valid, whether nothing was sent or every entry was filtered out.
    EXPECT_TRUE(OpenRouterClient::parseModels(R"({"data":[]})").isEmpty());
    EXPECT_TRUE(OpenRouterClient::parseModels(R"({"data":[{"id":"only"}]})").isEmpty());
}

} // namespace
