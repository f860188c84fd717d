/*
 * Runs a blocking check through the worker pool and turns its answers into state with one change
 * signal. A plain refresh and the timer started by a request both end in read(), which lets one
 * reading run at a time and folds the calls made meanwhile into a single follow-up. The answers
 * pass through apply(), which sets the state and decides whether listeners hear of it.
 */
#include "UI/Onboarding/AccessibilityBusCheck.h"

#include "Support/FutureResult.h"

#include "Platform/Logging/UILog.h"
#include "Support/WorkerPool.h"

#include <QFuture>

AccessibilityBusCheck::AccessibilityBusCheck(Reading reading, OpenSettings openSettings,
                                             std::chrono::milliseconds relaunchHintDelay,
                                             QObject *parent)
    : QObject(parent)
    , m_reading(std::move(reading))
    , m_openSettings(std::move(openSettings))
{
    m_hint.setSingleShot(true);
    m_hint.setInterval(relaunchHintDelay);
    connect(&m_hint, &QTimer::timeout, this, [this] { read(true); });
}

AccessibilityBusCheck::~AccessibilityBusCheck() = default;

void AccessibilityBusCheck::refresh()
{
    read(false);
}

void AccessibilityBusCheck::request()
{
    if (m_enabled)
        return;
    if (m_openSettings && !m_openSettings())
        qCInfo(Log::ui(), "No accessibility settings program found");
    m_hint.start();
}

void AccessibilityBusCheck::read(bool afterRequest)
{
    if (!m_reading)
        return;
    if (m_inFlight) {
        // Three calls during one reading cost one more reading, which counts as after a request if
        // one of the three did.
        m_readAgain = true;
        m_readAgainAfterRequest = m_readAgainAfterRequest || afterRequest;
        return;
    }
    m_inFlight = true;
    // The answer is taken on this object's thread, and not at all once the
    // object is gone.
    FutureResult::onFinished(WorkerPool::run(m_reading), this,
                             [this, afterRequest](std::optional<bool> enabled, const QString &) {
                                 m_inFlight = false;
                                 // A reading that brings no value counts as off.
                                 apply(enabled.value_or(false), afterRequest);
                                 if (m_readAgain) {
                                     // Copied and cleared first, since read() starts the next
                                     // round, which sets these flags anew.
                                     const bool again = m_readAgainAfterRequest;
                                     m_readAgain = false;
                                     m_readAgainAfterRequest = false;
                                     read(again);
                                 }
                             });
}

void AccessibilityBusCheck::apply(bool enabled, bool afterRequest)
{
    const bool wasEnabled = m_enabled;
    const bool hadReading = m_hasReading;
    const bool suggested = m_suggestsRelaunch;
    m_enabled = enabled;
    m_hasReading = true;
    if (enabled) {
        m_hint.stop();
        m_suggestsRelaunch = false;
    } else if (afterRequest) {
        m_suggestsRelaunch = true;
    }
    // The first answer is announced even when it is off, because hasReading() changes with it.
    if (wasEnabled != m_enabled || !hadReading || suggested != m_suggestsRelaunch)
        Q_EMIT changed();
}
