/*
 * Turns the fix-selection command away while a take is running, and drops and hides the correction
 * panel it was given.
 */
#include "Learning/ManualCorrection.h"

#include "App/Log.h"
#include "Learning/LearningLog.h"

ManualCorrection::ManualCorrection(std::function<OutputSettings()> outputSettings,
                                   std::function<bool()> isDictating)
    : m_outputSettings(std::move(outputSettings))
    , m_isDictating(std::move(isDictating))
{}

void ManualCorrection::start()
{
    if (isDictating()) {
        qCInfo(Log::learning(), "Fix selection skipped: a take is running");
        return;
    }
    qCInfo(Log::learning(), "Fix selection asked for");
}

void ManualCorrection::closePanel()
{
    // The member is cleared before hiding, so whatever hide() sets off already finds hasPanel()
    // false.
    QPointer<QWidget> panel = m_panel;
    m_panel.clear();
    if (panel)
        panel->hide();
}
