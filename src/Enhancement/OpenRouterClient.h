#pragma once

#include "Enhancement/OpenRouterError.h"
#include "Enhancement/OpenRouterModel.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

struct VelmoraAITask;

// One request as the client builds it; the caller sends it through the
// HTTP session of its own profile.
struct OpenRouterRequest
{
    QNetworkRequest request;
    QByteArray method;
    std::optional<QByteArray> body;

    QUrl url() const { return request.url(); }
    QByteArray header(const char *name) const { return request.rawHeader(name); }
};

// Client of an OpenRouter-compatible chat-completions API on one base URL.
// Builds requests and reads replies; never sends anything itself.
class OpenRouterClient
{
public:
    struct Message
    {
        QString role;
        QString content;
        bool operator==(const Message &) const = default;
    };

    struct ChatReply
    {
        std::optional<QString> text;
        std::optional<QString> finishReason;
        bool operator==(const ChatReply &) const = default;
    };

    static QUrl defaultBaseURL();
    // The product web site sent as "HTTP-Referer".
    static QString productURL();
    static constexpr int requestTimeoutMs = 60'000;

    explicit OpenRouterClient(QUrl baseURL = defaultBaseURL());

    const QUrl &baseURL() const { return m_baseURL; }
    // The base URL with `path` added as further segments.
    QUrl endpoint(const QString &path) const;

    static void applyHeaders(QNetworkRequest &request, const QString &key);

    // Throw OpenRouterError::encoding when a text cannot be written as JSON.
    OpenRouterRequest chatRequest(const QString &model, const QList<Message> &messages,
                                  int maxTokens, const std::optional<QString> &effort,
                                  const QString &key) const;
    OpenRouterRequest taskRequest(const VelmoraAITask &task, const QString &user, int maxTokens,
                                  const QString &key) const;
    OpenRouterRequest keyCheckRequest(const QString &key) const;
    OpenRouterRequest modelsRequest() const;
    // GET "health" with only "Accept".
    OpenRouterRequest healthRequest() const;

    // None for 200 to 299.
    static std::optional<OpenRouterError> mapStatus(int status);
    // Reads a 2xx chat reply; throws OpenRouterError.
    static ChatReply parseChat(const QByteArray &body);
    // Reads the model list and keeps the text-to-text models; throws decoding.
    static QList<OpenRouterModel> parseModels(const QByteArray &body);
    // A decimal number written as a string, read strictly.
    static std::optional<double> price(const std::optional<QString> &text);

    bool operator==(const OpenRouterClient &) const = default;

private:
    QNetworkRequest baseRequest(const QString &path) const;
    OpenRouterRequest postJSON(const QJsonObject &body, const QString &key) const;

    QUrl m_baseURL;
};
