/*
 * Holds window requests until a key press is settled, then runs them in order or drops them; the
 * guard swaps the current press in and puts the previous one back.
 */
#include "Hotkeys/PressedKey.h"

void PressedKey::whenReleasedAlone(std::function<void()> request)
{
    switch (m_stage) {
    case Stage::held:
        m_waiting.append(std::move(request));
        return;
    case Stage::releasedAlone:
        request();
        return;
    case Stage::releasedWithOthers:
        return;
    }
}

void PressedKey::release(bool alone)
{
    // The first release settles the press; later ones change nothing.
    if (m_stage != Stage::held)
        return;
    // Set before the requests run, so a request that registers another one has it run at once.
    m_stage = alone ? Stage::releasedAlone : Stage::releasedWithOthers;
    const QList<std::function<void()>> waiting = std::exchange(m_waiting, {});
    if (!alone)
        return;
    for (const std::function<void()> &request : waiting)
        request();
}

PressedKeyContext::Acting::Acting(PressedKeyContext &context, std::shared_ptr<PressedKey> press)
    : m_context(context)
    , m_previous(std::exchange(context.m_current, std::move(press)))
{}

PressedKeyContext::Acting::~Acting()
{
    m_context.m_current = std::move(m_previous);
}
