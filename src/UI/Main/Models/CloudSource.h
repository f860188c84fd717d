#pragma once

#include <QString>

#include <optional>

// Where the requests of one cloud service go, as the models page reports it.
struct CloudSource
{
    enum class Kind { velmora, ownKey, none };

    Kind kind = Kind::none;

    // The route rule. With the account relay available, an own key is the
    // route only once the user turned the relay preference off; without it,
    // a stored key is the route and nothing else is.
    static CloudSource resolve(bool relayAvailable, bool hasOwnKey, bool relayPreferred);

    bool operator==(const CloudSource &) const = default;
};

// Whether a stored key counts: present and not blank once white space and
// line breaks are trimmed.
bool isSavedKey(const std::optional<QString> &key);
