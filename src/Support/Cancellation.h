#pragma once

#include <exception>
#include <stop_token>

// Work is cancelled through the std::stop_token it is handed. Where it
// gives up it throws CancelledError: not a failure, callers that cancel
// expect it, and it carries no user message. The on-device engine hears a
// stop request as its early stop (WhisperEngine).
class CancelledError : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

inline void throwIfStopped(const std::stop_token &token)
{
    if (token.stop_requested())
        throw CancelledError();
}

// Whether `error` is a CancelledError.
bool isCancellation(const std::exception_ptr &error);
