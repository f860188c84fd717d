#pragma once

#include <QPointer>
#include <functional>

class AppSettings;
class AudioDevices;
class RecorderCoordinator;

// What the recorder panel's rows act on: the settings, the input devices,
// the take (held weakly) and the way to the AI modes page. The rows
// themselves belong to the recorder panel. Main thread only.
class RecorderAppControls
{
public:
    using Coordinator = std::function<RecorderCoordinator *()>;

    RecorderAppControls(AppSettings &settings, AudioDevices &devices, Coordinator coordinator,
                        std::function<void()> onOpenModes)
        : m_settings(settings)
        , m_devices(devices)
        , m_coordinator(std::move(coordinator))
        , m_onOpenModes(std::move(onOpenModes))
    {}

    AppSettings &settings() const { return m_settings; }
    AudioDevices &devices() const { return m_devices; }
    // Nothing once the take's controller is gone.
    RecorderCoordinator *coordinator() const { return m_coordinator ? m_coordinator() : nullptr; }
    void openModes() const
    {
        if (m_onOpenModes)
            m_onOpenModes();
    }

private:
    AppSettings &m_settings;
    AudioDevices &m_devices;
    Coordinator m_coordinator;
    std::function<void()> m_onOpenModes;
};
