#pragma once

#include <QList>

#include <functional>
#include <memory>

// One press of one of our keys (the dictation key, a global chord), for
// what it asks of our windows. No window of ours takes the focus from a key
// press: a window request made on its behalf waits until the key is up, and
// runs only when no other key went down in between (a real attempt at our
// key, not part of a chord meant for another application). Main thread only.
class PressedKey
{
public:
    // Runs `request` once the key is up alone: at once when it already is,
    // never when another key went down during the press.
    void whenReleasedAlone(std::function<void()> request);
    // The key came up; `alone`: no other key went down while it was held.
    void release(bool alone);
    bool isHeld() const { return m_stage == Stage::held; }

private:
    enum class Stage { held, releasedAlone, releasedWithOthers };
    Stage m_stage = Stage::held;
    QList<std::function<void()>> m_waiting;
};

// The key press the code running now acts for, if any: set around the
// synchronous part of what a press starts. Main thread only.
class PressedKeyContext
{
public:
    std::shared_ptr<PressedKey> current() const { return m_current; }

    // `press` is the current one while the guard lives; guards nest.
    class Acting
    {
    public:
        Acting(PressedKeyContext &context, std::shared_ptr<PressedKey> press);
        ~Acting();
        Acting(const Acting &) = delete;
        Acting &operator=(const Acting &) = delete;

    private:
        PressedKeyContext &m_context;
        std::shared_ptr<PressedKey> m_previous;
    };

private:
    std::shared_ptr<PressedKey> m_current;
};
