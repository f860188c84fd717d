#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Thrown where a cancelled task stops; never shown to the user.
class CancelledError : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// The reader's side of a cancellation: cheap to copy, safe from any thread.
// A default token is never cancelled.
class CancellationToken
{
public:
    CancellationToken() = default;

    bool isCancelled() const;
    void throwIfCancelled() const
    {
        if (isCancelled()) {
            throw CancelledError();
        }
    }

    // Runs `action` once on cancellation (at once, on this thread, when it
    // already happened), on the cancelling thread. The handler is dropped
    // when the returned subscription goes away.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription &&) noexcept = default;
        Subscription &operator=(Subscription &&) noexcept = default;
        ~Subscription();

    private:
        friend class CancellationToken;
        struct Link;
        std::unique_ptr<Link> m_link;
    };
    [[nodiscard]] Subscription onCancel(std::function<void()> action) const;

private:
    friend class CancellationSource;
    struct State
    {
        std::mutex mutex;
        bool cancelled = false;
        int nextId = 0;
        std::map<int, std::function<void()>> actions;
    };
    explicit CancellationToken(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}
    std::shared_ptr<State> m_state;
};

// The owner's side: cancels every token made from it.
class CancellationSource
{
public:
    CancellationSource();
    CancellationToken token() const { return CancellationToken(m_state); }
    void cancel();
    bool isCancelled() const { return token().isCancelled(); }

private:
    std::shared_ptr<CancellationToken::State> m_state;
};
