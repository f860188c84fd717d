#pragma once

#include <exception>

// Thrown by an awaited operation that gave up because its caller cancelled
// it (through the std::stop_token it was handed). Not a failure: callers
// that cancel expect it, and it carries no user message.
class TaskCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "Task cancelled"; }
};
