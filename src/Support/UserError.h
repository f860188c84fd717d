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

protected:
    UserError() = default;
    UserError(const UserError &) = default;
    UserError &operator=(const UserError &) = default;
};
