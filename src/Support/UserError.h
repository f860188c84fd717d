#pragma once

#include <QString>

// A failure the user is told about: a Polish message for the screen and an
// English name for the log. Every area's error that can reach the user
// implements it beside its std::exception base, so the one place that
// shows failures catches `const UserError &` once.
class UserError
{
public:
    virtual ~UserError() = default;

    virtual QString userMessage() const = 0;
    virtual QString logName() const = 0;
    // What the store keeps of it (StoredMessage): by default the message's
    // words; an error whose texts are the catalogue's keeps them as such.
    virtual QString storedMessage() const { return userMessage(); }

protected:
    UserError() = default;
    UserError(const UserError &) = default;
    UserError &operator=(const UserError &) = default;
};
