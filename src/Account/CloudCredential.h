#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The destination and credential of one speech-to-text call.
struct CloudCredential
{
    // The user's own provider key, or the account session token for the relay.
    struct Authorization
    {
        enum class Kind { apiKey, bearer };

        static Authorization apiKey(QString text) { return {Kind::apiKey, std::move(text)}; }
        static Authorization bearer(QString text) { return {Kind::bearer, std::move(text)}; }

        Kind kind = Kind::apiKey;
        QString text;
        bool operator==(const Authorization &) const = default;
    };

    QUrl baseURL;
    Authorization authorization;
    bool isRelay = false;

    // The authorization text trimmed at both ends; nothing when it is empty.
    std::optional<QString> secret() const
    {
        const QString trimmed = authorization.text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }

    bool operator==(const CloudCredential &) const = default;
};
