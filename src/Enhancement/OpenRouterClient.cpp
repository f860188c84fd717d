/*
 * Builds the HTTP requests of a chat-completions API and turns raw replies into typed values or
 * OpenRouterError. Each request starts in baseRequest, which joins the path to the base URL and
 * sets the timeout; chat and task requests then share chatBody and postJSON. Replies go the other
 * way: parseObject yields the root object, one StrictReader per reply picks out the fields and
 * remembers type errors, and the parser throws once that flag is set. The base URL is the only
 * state, and the builders don't change it.
 */
#include "Enhancement/OpenRouterClient.h"

#include "Account/VelmoraAITask.h"
#include "App/Base/AppLanguage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

const QString chatPath = QStringLiteral("chat/completions");

// The object is sent in both cases, so the choice is never left to the service's default. An
// effort of "low" gives {"effort":"low","exclude":true}; no effort gives {"enabled":false}.
QJsonObject reasoningObject(const std::optional<QString> &effort)
{
    if (effort) {
        return {{QStringLiteral("effort"), *effort}, {QStringLiteral("exclude"), true}};
    }
    return {{QStringLiteral("enabled"), false}};
}

QJsonObject chatBody(const QString &model, const QList<OpenRouterClient::Message> &messages,
                     int maxTokens, const std::optional<QString> &effort)
{
    QJsonArray list;
    for (const auto &message : messages) {
        list.append(QJsonObject{{QStringLiteral("role"), message.role},
                                {QStringLiteral("content"), message.content}});
    }
    return {
        {QStringLiteral("model"), model},
        {QStringLiteral("messages"), list},
        {QStringLiteral("temperature"), 0},
        {QStringLiteral("reasoning"), reasoningObject(effort)},
        {QStringLiteral("provider"),
         QJsonObject{{QStringLiteral("sort"), QStringLiteral("latency")}}},
        {QStringLiteral("max_tokens"), maxTokens},
    };
}

// A text holding a lone surrogate cannot be written as UTF-8 JSON without
// changing it; such a request is refused instead of being sent altered.
bool encodable(const QString &text)
{
    // A complete surrogate pair such as an emoji passes, and so does empty text; half a pair
    // fails.
    return text.isValidUtf16();
}

// Strict reading of a reply: null counts as absent, a wrong type fails.
struct StrictReader
{
    // Set by the first type error and never cleared, so a parser can read many fields and check
    // once at the end. An empty result alone doesn't tell an absent field from a wrong one; only
    // this flag does. Use a new reader for each reply.
    bool failed = false;

    static bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

    std::optional<QString> string(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (absent(v)) {
            return std::nullopt;
        }
        if (!v.isString()) {
            failed = true;
            return std::nullopt;
        }
        return v.toString();
    }

    std::optional<QJsonObject> object(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (absent(v)) {
            return std::nullopt;
        }
        if (!v.isObject()) {
            failed = true;
            return std::nullopt;
        }
        return v.toObject();
    }

    std::optional<QJsonArray> array(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (absent(v)) {
            return std::nullopt;
        }
        if (!v.isArray()) {
            failed = true;
            return std::nullopt;
        }
        return v.toArray();
    }

    std::optional<qint64> integer(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (absent(v)) {
            return std::nullopt;
        }
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d)) {
            failed = true;
            return std::nullopt;
        }
        return static_cast<qint64>(d);
    }

    std::optional<bool> boolean(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (absent(v)) {
            return std::nullopt;
        }
        if (!v.isBool()) {
            failed = true;
            return std::nullopt;
        }
        return v.toBool();
    }

    std::optional<QStringList> strings(const QJsonObject &o, const char *key)
    {
        const auto list = array(o, key);
        if (!list) {
            return std::nullopt;
        }
        QStringList result;
        for (const QJsonValue &v : *list) {
            // A null element fails here, although a null field merely counts as absent: ["text",
            // null] rejects the whole list. An empty array is valid and gives an empty list.
            if (!v.isString()) {
                failed = true;
                return std::nullopt;
            }
            result.append(v.toString());
        }
        return result;
    }

    // Each element must be an object.
    std::optional<QList<QJsonObject>> objects(const QJsonObject &o, const char *key)
    {
        const auto list = array(o, key);
        if (!list) {
            return std::nullopt;
        }
        QList<QJsonObject> result;
        for (const QJsonValue &v : *list) {
            if (!v.isObject()) {
                failed = true;
                return std::nullopt;
            }
            result.append(v.toObject());
        }
        return result;
    }
};

QJsonObject parseObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty body, an HTML page and a top-level array all end here, so callers can rely on
    // having an object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw OpenRouterError::decoding();
    }
    return document.object();
}

} // namespace

QUrl OpenRouterClient::defaultBaseURL()
{
    static const QUrl url(QStringLiteral("https://openrouter.ai/api/v1"));
    return url;
}

QString OpenRouterClient::productURL()
{
    return SiteLinks::root();
}

OpenRouterClient::OpenRouterClient(QUrl baseURL)
    : m_baseURL(std::move(baseURL))
{}

QUrl OpenRouterClient::endpoint(const QString &path) const
{
    QUrl url = m_baseURL;
    QString base = url.path();
    // Without the separator "/api/v1" and "models" would join to "/api/v1models". A base that
    // already ends in a slash gets no second one, so `path` must come without a leading slash.
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    url.setPath(base + path);
    return url;
}

void OpenRouterClient::applyHeaders(QNetworkRequest &request, const QString &key)
{
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setRawHeader("X-Title", "Velmora");
    request.setRawHeader("HTTP-Referer", productURL().toUtf8());
    request.setRawHeader("Accept", "application/json");
}

QNetworkRequest OpenRouterClient::baseRequest(const QString &path) const
{
    QNetworkRequest request(endpoint(path));
    // Qt counts this as time without any data moving, not as a limit on the whole exchange; a slow
    // reply that keeps arriving can take longer.
    request.setTransferTimeout(requestTimeoutMs);
    return request;
}

OpenRouterRequest OpenRouterClient::postJSON(const QJsonObject &body, const QString &key) const
{
    QNetworkRequest request = baseRequest(chatPath);
    applyHeaders(request, key);
    request.setRawHeader("Content-Type", "application/json");
    return {request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

OpenRouterRequest OpenRouterClient::chatRequest(const QString &model,
                                                const QList<Message> &messages, int maxTokens,
                                                const std::optional<QString> &effort,
                                                const QString &key) const
{
    // Everything that goes into the body is checked before it is built, and one bad message
    // refuses the whole request. The key is left out because it travels in a header.
    bool ok = encodable(model) && (!effort || encodable(*effort));
    for (const Message &message : messages) {
        ok = ok && encodable(message.role) && encodable(message.content);
    }
    if (!ok) {
        throw OpenRouterError::encoding();
    }
    return postJSON(chatBody(model, messages, maxTokens, effort), key);
}

OpenRouterRequest OpenRouterClient::taskRequest(const VelmoraAITask &task, const QString &user,
                                                int maxTokens, const QString &key) const
{
    if (!encodable(user) || (task.templateID && !encodable(*task.templateID))) {
        throw OpenRouterError::encoding();
    }
    // Model and role are fixed text here and need no check. The model name equals
    // Enhancer::relayModel, so change both together. Passing no effort sends reasoning as
    // disabled.
    QJsonObject body = chatBody(QStringLiteral("velmora-ai"), {{QStringLiteral("user"), user}},
                                maxTokens, std::nullopt);
    body.insert(QStringLiteral("velmora_task"), task.toJson());
    return postJSON(body, key);
}

OpenRouterRequest OpenRouterClient::keyCheckRequest(const QString &key) const
{
    QNetworkRequest request = baseRequest(QStringLiteral("auth/key"));
    applyHeaders(request, key);
    return {request, "GET", std::nullopt};
}

OpenRouterRequest OpenRouterClient::modelsRequest() const
{
    QNetworkRequest request = baseRequest(QStringLiteral("models"));
    // Set one by one instead of through applyHeaders, which would add an Authorization header; the
    // model list is requested without a key.
    request.setRawHeader("X-Title", "Velmora");
    request.setRawHeader("HTTP-Referer", productURL().toUtf8());
    request.setRawHeader("Accept", "application/json");
    return {request, "GET", std::nullopt};
}

OpenRouterRequest OpenRouterClient::healthRequest() const
{
    QNetworkRequest request = baseRequest(QStringLiteral("health"));
    request.setRawHeader("Accept", "application/json");
    return {request, "GET", std::nullopt};
}

std::optional<OpenRouterError> OpenRouterClient::mapStatus(int status)
{
    // Both ends count as success, while 199 and 300 are errors; a redirect status that arrives
    // here is therefore a failure.
    if (status >= 200 && status <= 299) {
        return std::nullopt;
    }
    return OpenRouterError::forStatus(status);
}

// Reads every field first and judges afterwards, in a fixed order: wrong shape, then a reported
// error, then missing choices. A reply with an "error" object usually has no choices, so testing
// choices earlier would hide the real cause behind a decoding error.
OpenRouterClient::ChatReply OpenRouterClient::parseChat(const QByteArray &body)
{
    const QJsonObject root = parseObject(body);
    StrictReader read;
    const auto error = read.object(root, "error");
    std::optional<qint64> code;
    if (error) {
        // The text is dropped; the read only makes a message of the wrong type count as malformed.
        read.string(*error, "message");
        code = read.integer(*error, "code");
    }
    const auto choices = read.objects(root, "choices");
    ChatReply reply;
    if (choices && !choices->isEmpty()) {
        const QJsonObject &first = choices->first();
        if (const auto message = read.object(first, "message")) {
            // A missing message or null content leaves the text empty without failing, so the
            // caller must be ready for a reply that has no text.
            reply.text = read.string(*message, "content");
        }
        reply.finishReason = read.string(first, "finish_reason");
        // Later choices are read for their shape only.
        for (qsizetype i = 1; i < choices->size(); ++i) {
            if (const auto message = read.object(choices->at(i), "message")) {
                read.string(*message, "content");
            }
            read.string(choices->at(i), "finish_reason");
        }
    }
    if (read.failed) {
        throw OpenRouterError::decoding();
    }
    if (error) {
        // A 2xx reply can still carry an error: {"error":{"code":429}} is handled like HTTP status
        // 429. Without a code it counts as 500.
        throw OpenRouterError::forStatus(static_cast<int>(code.value_or(500)));
    }
    if (!choices || choices->isEmpty()) {
        throw OpenRouterError::decoding();
    }
    return reply;
}

std::optional<double> OpenRouterClient::price(const std::optional<QString> &text)
{
    // Space at either end is refused here, whatever the conversion would accept: "0.5" gives 0.5,
    // " 0.5" gives nothing. No value means the price is unknown, which differs from "0", a price
    // of zero.
    if (!text || text->isEmpty() || text->front().isSpace() || text->back().isSpace()) {
        return std::nullopt;
    }
    bool ok = false;
    // The byte conversion uses the C locale, so the point is the decimal sign in whatever language
    // the user runs. Characters outside Latin-1 turn into "?" and make it fail.
    const double value = text->toLatin1().toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

QList<OpenRouterModel> OpenRouterClient::parseModels(const QByteArray &body)
{
    const QJsonObject root = parseObject(body);
    StrictReader read;
    const auto data = read.objects(root, "data");
    // A missing or null "data" is an error, but an empty array is a valid list with no models.
    if (!data || read.failed) {
        throw OpenRouterError::decoding();
    }
    QList<OpenRouterModel> models;
    for (const QJsonObject &entry : *data) {
        const QJsonValue idValue = entry.value(QLatin1String("id"));
        // The reader would let a missing id pass as absent; an id is required, so it is checked
        // directly.
        if (!idValue.isString()) {
            throw OpenRouterError::decoding();
        }
        const auto name = read.string(entry, "name");
        const auto pricing = read.object(entry, "pricing");
        std::optional<QString> promptPrice, completionPrice;
        if (pricing) {
            promptPrice = read.string(*pricing, "prompt");
            completionPrice = read.string(*pricing, "completion");
        }
        const auto architecture = read.object(entry, "architecture");
        std::optional<QStringList> inputs, outputs;
        if (architecture) {
            inputs = read.strings(*architecture, "input_modalities");
            outputs = read.strings(*architecture, "output_modalities");
        }
        const auto reasoning = read.object(entry, "reasoning");
        std::optional<bool> mandatory;
        std::optional<QStringList> efforts;
        if (reasoning) {
            mandatory = read.boolean(*reasoning, "mandatory");
            efforts = read.strings(*reasoning, "supported_efforts");
        }
        const auto contextLength = read.integer(entry, "context_length");
        const auto parameters = read.strings(entry, "supported_parameters");
        // Checked before the filter below, so a malformed entry rejects the whole list even if
        // that model would have been left out.
        if (read.failed) {
            throw OpenRouterError::decoding();
        }
        // Both directions must be stated. Inputs ["text","image"] with outputs ["text"] are kept;
        // outputs ["image"], or no architecture at all, drop the model.
        const bool textToText = inputs && inputs->contains(QLatin1String("text")) && outputs &&
                                outputs->contains(QLatin1String("text"));
        if (!textToText) {
            continue;
        }
        const QString id = idValue.toString();
        // Gaps are filled only where a fallback exists: the id stands in for the name, and absent
        // parameters mean no reasoning. The other optional fields stay empty, so "not stated"
        // remains distinct from false or zero.
        models.append(OpenRouterModel{
            id,
            name.value_or(id),
            price(promptPrice),
            price(completionPrice),
            contextLength,
            parameters && parameters->contains(QLatin1String("reasoning")),
            mandatory,
            efforts,
        });
    }
    return models;
}
