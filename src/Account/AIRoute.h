#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where one chat call goes. `baseURL` is the base of the chat client that
// makes the call (the chat service's, or the account relay's); `key` goes
// out as the bearer token. A route without a model is the relay route.
struct AIRoute
{
    QUrl baseURL;
    QString key;
    std::optional<QString> model;

    bool isRelay() const { return !model.has_value(); }
    bool operator==(const AIRoute &) const = default;
};
