/*
 * Pins down how JSON text is read into JSONValue and written back, and how MCPMessage sorts an
 * incoming line and builds replies. The message tests compare ids, params and results through the
 * same JSONValue type that the first tests cover. A parsed line has one of four outcomes: a
 * message, InvalidRequest with the id to answer, Ignored, or MalformedJSON. Replies are compared
 * byte for byte, so member order and escaping are part of the contract.
 */
#include "Meetings/MCP/MCPMessage.h"

#include <gtest/gtest.h>

namespace {

// A failed read is recorded without ending the test; the fallback null lets the comparison after
// it still run.
JSONValue parsed(const char *text)
{
    auto value = JSONValue::read(QByteArray(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(JSONValue());
}

TEST(JSONValueTest, ReadsEveryKindAtTopLevel)
{
    EXPECT_EQ(parsed("null"), JSONValue());
    EXPECT_EQ(parsed("true"), JSONValue(true));
    EXPECT_EQ(parsed("-42"), JSONValue(qint64(-42)));
    // 2^53 + 1 has no exact double, so this passes only if integers are not read by way of a
    // double.
    EXPECT_EQ(parsed("9007199254740993"), JSONValue(qint64(9007199254740993LL)));
    EXPECT_EQ(parsed("2.5"), JSONValue(2.5));
    EXPECT_EQ(parsed("\"zł\""), JSONValue(QStringLiteral("zł")));
    EXPECT_EQ(parsed("[1,\"a\"]"), JSONValue(JSONValue::Array{JSONValue(1), JSONValue("a")}));
    EXPECT_EQ(parsed("{\"b\":{\"c\":[]}}"),
              JSONValue(JSONValue::Object{
                  {"b", JSONValue(JSONValue::Object{{"c", JSONValue(JSONValue::Array{})}})}}));
}

TEST(JSONValueTest, RejectsWhatIsNotExactlyOneValue)
{
    for (const char *text : {"", "x", "1,2", "{", "[1,]", "{\"a\":1}{}", "tru"}) {
        EXPECT_FALSE(JSONValue::read(QByteArray(text)).has_value()) << text;
    }
}

TEST(JSONValueTest, IntValueOnlyForIntegralNumbers)
{
    struct Case
    {
        JSONValue value;
        std::optional<qint64> expected;
    };
    // A double counts as an integer only without a fraction and inside a limit: -999999999999999.0
    // still passes, 1e15 does not.
    const Case cases[] = {
        {JSONValue(20), 20},
        {JSONValue(20.0), 20},
        {JSONValue(20.5), std::nullopt},
        {JSONValue(1e15), std::nullopt},
        {JSONValue(-999999999999999.0), -999999999999999LL},
        {JSONValue("20"), std::nullopt},
        {JSONValue(true), std::nullopt},
        {JSONValue(), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.value.intValue(), c.expected);
    }
}

TEST(JSONValueTest, WritesOneCompactSortedLine)
{
    const JSONValue value = JSONValue::Object{
        {"z", JSONValue("a/b\nc\t\"ą\"")},
        {"a", JSONValue(JSONValue::Array{JSONValue(1), JSONValue(0.5), JSONValue()})},
    };
    // In this raw literal \n and \t are a backslash and a letter: control characters and quotes
    // are escaped, "/" and "ą" are left as they are, and "a" is sorted before "z".
    EXPECT_EQ(value.write().value(), QByteArray(R"({"a":[1,0.5,null],"z":"a/b\nc\t\"ą\""})"));
}

TEST(JSONValueTest, NonFiniteDoubleCannotBeWritten)
{
    // One infinity inside the array makes the whole value unwritable; the reply then falls back to
    // the fixed internal error line.
    const JSONValue value = JSONValue::Array{JSONValue(std::numeric_limits<double>::infinity())};
    EXPECT_FALSE(value.write().has_value());
    EXPECT_EQ(MCPMessage::reply(JSONValue(1), value), MCPMessage::internalErrorLine());
    EXPECT_EQ(MCPMessage::internalErrorLine().size(), 78);
}

TEST(JSONValueTest, DoublesRoundTrip)
{
    for (double number : {0.1, 1.0 / 3.0, 1e300, -2.5e-10}) {
        const auto text = JSONValue(number).write();
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(JSONValue::read(*text), JSONValue(number)) << text->constData();
    }
}

struct ParseCase
{
    const char *line;
    MCPMessage::ParseResult expected;
};

// An absent id and a null id differ: nullopt stands for no member, JSONValue() for an explicit
// null.
MCPMessage message(std::optional<JSONValue> id, const char *method,
                   std::optional<JSONValue> params = std::nullopt)
{
    return MCPMessage{std::move(id), QString::fromUtf8(method), std::move(params)};
}

TEST(MCPMessageTest, ParsesRequestsNotificationsAndFailures)
{
    const JSONValue nested = JSONValue::Object{{"k", JSONValue(JSONValue::Array{JSONValue(1)})}};
    // An unusable request keeps its id when it has one, as with 7, and otherwise carries null. A
    // result or error member without a method is ignored as a response.
    const ParseCase cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", message(JSONValue(1), "ping")},
        {R"({"method":"ping"})", message(std::nullopt, "ping")},
        {R"({"id":null,"method":"ping"})", message(JSONValue(), "ping")},
        {R"({"id":{"k":[1]},"method":"x","params":[2]})",
         message(nested, "x", JSONValue(JSONValue::Array{JSONValue(2)}))},
        {" \t{\"id\":\"a\",\"method\":\"ping\"} \t", message(JSONValue("a"), "ping")},
        {R"([{"id":1,"method":"ping"}])", MCPMessage::InvalidRequest{JSONValue()}},
        {"{}", MCPMessage::InvalidRequest{JSONValue()}},
        {"5", MCPMessage::InvalidRequest{JSONValue()}},
        {R"({"id":7,"method":5})", MCPMessage::InvalidRequest{JSONValue(7)}},
        {R"({"id":7})", MCPMessage::InvalidRequest{JSONValue(7)}},
        {R"({"id":3,"result":{}})", MCPMessage::Ignored{}},
        {R"({"error":{"code":1}})", MCPMessage::Ignored{}},
        {"x", MCPMessage::MalformedJSON{}},
        {R"({"id":1,"method":"ping")", MCPMessage::MalformedJSON{}},
    };
    for (const ParseCase &c : cases) {
        EXPECT_EQ(MCPMessage::parse(QByteArray(c.line)), c.expected) << c.line;
    }
}

TEST(MCPMessageTest, DeepNestingIsMalformedNotACrash)
{
    // The brackets balance, so nothing but the depth speaks against this text.
    const QByteArray deep = QByteArray(10000, '[') + QByteArray(10000, ']');
    EXPECT_EQ(MCPMessage::parse(deep), MCPMessage::ParseResult(MCPMessage::MalformedJSON{}));
}

TEST(MCPMessageTest, RepliesHaveSortedMembersAndEchoTheId)
{
    EXPECT_EQ(MCPMessage::reply(JSONValue("a"), JSONValue(JSONValue::Object{})),
              QByteArray(R"({"id":"a","jsonrpc":"2.0","result":{}})"));
    EXPECT_EQ(
        MCPMessage::reply(JSONValue(), -32700, QStringLiteral("Parse error")),
        QByteArray(
            R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"));
    // The id comes back as the array it was, and the line break in the result is escaped, so the
    // reply stays on one line.
    EXPECT_EQ(MCPMessage::reply(JSONValue(JSONValue::Array{JSONValue(true)}), JSONValue("x\ny")),
              QByteArray(R"({"id":[true],"jsonrpc":"2.0","result":"x\ny"})"));
}

} // namespace
