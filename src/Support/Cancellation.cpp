#include "Support/Cancellation.h"

#include <vector>

struct CancellationToken::Subscription::Link
{
    std::weak_ptr<State> state;
    int id = 0;
};

CancellationToken::Subscription::~Subscription()
{
    if (!m_link) {
        return;
    }
    if (const auto state = m_link->state.lock()) {
        const std::lock_guard lock(state->mutex);
        state->actions.erase(m_link->id);
    }
}

bool CancellationToken::isCancelled() const
{
    if (!m_state) {
        return false;
    }
    const std::lock_guard lock(m_state->mutex);
    return m_state->cancelled;
}

CancellationToken::Subscription CancellationToken::onCancel(std::function<void()> action) const
{
    Subscription subscription;
    if (!m_state) {
        return subscription;
    }
    {
        const std::lock_guard lock(m_state->mutex);
        if (!m_state->cancelled) {
            const int id = m_state->nextId++;
            m_state->actions.emplace(id, std::move(action));
            subscription.m_link = std::make_unique<Subscription::Link>(Subscription::Link{m_state, id});
            return subscription;
        }
    }
    action();
    return subscription;
}

CancellationSource::CancellationSource()
    : m_state(std::make_shared<CancellationToken::State>())
{}

void CancellationSource::cancel()
{
    std::map<int, std::function<void()>> actions;
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->cancelled) {
            return;
        }
        m_state->cancelled = true;
        actions.swap(m_state->actions);
    }
    for (auto &[id, action] : actions) {
        action();
    }
}
