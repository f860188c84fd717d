#pragma once

#include "Enhancement/AIError.h"

#include <optional>

// The one error type of the chat-completions client.
class OpenRouterError : public AIError
{
public:
    enum class Case { server, network, unauthorized, rateLimited, decoding, missingKey, encoding };

    static OpenRouterError server(int code) { return OpenRouterError(Case::server, code, {}); }
    static OpenRouterError network(QString message)
    {
        return OpenRouterError(Case::network, 0, std::move(message));
    }
    static OpenRouterError unauthorized() { return OpenRouterError(Case::unauthorized, 0, {}); }
    static OpenRouterError rateLimited() { return OpenRouterError(Case::rateLimited, 0, {}); }
    static OpenRouterError decoding() { return OpenRouterError(Case::decoding, 0, {}); }
    static OpenRouterError missingKey() { return OpenRouterError(Case::missingKey, 0, {}); }
    // A request body that cannot be written as JSON; raised before sending.
    static OpenRouterError encoding() { return OpenRouterError(Case::encoding, 0, {}); }

    // The error for a non-2xx status: 401/403 unauthorized, 429 rate
    // limited, anything else a server error with the status.
    static OpenRouterError forStatus(int status);

    Case errorCase() const { return m_case; }
    int code() const { return m_code; }
    const QString &message() const { return m_message; }

    QString errorDescription() const override;
    QString logName() const override;

    bool operator==(const OpenRouterError &other) const
    {
        return m_case == other.m_case && m_code == other.m_code && m_message == other.m_message;
    }

private:
    OpenRouterError(Case c, int code, QString message)
        : m_case(c)
        , m_code(code)
        , m_message(std::move(message))
    {}

    Case m_case;
    int m_code;
    QString m_message;
};
