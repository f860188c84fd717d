/*
 * confirm(), reset() and the timeout all go through set(), which ignores a request for the current
 * state, so changed() marks real transitions only.
 */
#include "UI/Meetings/CopyConfirmation.h"

#include "Support/Clock/ContinuousClock.h"

CopyConfirmation::CopyConfirmation(QObject *parent)
    : QObject(parent)
    , m_timer(new ContinuousTimer(this))
{
    connect(m_timer, &ContinuousTimer::timeout, this, [this] { set(false); });
}

void CopyConfirmation::confirm()
{
    set(true);
}

void CopyConfirmation::reset()
{
    set(false);
}

void CopyConfirmation::set(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (on)
        m_timer->start(duration);
    else
        m_timer->stop();
    // Emitted last, so a slot that calls isOn() sees the new state.
    Q_EMIT changed(on);
}
