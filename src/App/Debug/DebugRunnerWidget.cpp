#include "App/Debug/DebugRunner.h"

#include "Support/Clock/ContinuousClock.h"
#include "Support/RawValue.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"

#include <chrono>

QCoro::Task<int> DebugRunner::showWidget(WidgetDebugState state)
{
    m_demo = RecorderDemo::make(state, 0, 0);
    m_demo->controller->show();
    m_demo->driver->start();
    emit({{QStringLiteral("ok"), true}, {QStringLiteral("widget"), rawValue(state)}});
    // Only a signal from outside ends the demo.
    for (;;) {
        auto waiting = continuousSleep(std::chrono::hours(1));
        co_await waiting;
    }
}
