#pragma once

#include "UI/Recorder/RecorderWidgetControls.h"

#include <functional>

class AppSettings;
class AudioDevices;
class RecorderCoordinator;

// The recorder's rows over the application's settings, its input devices
// and the take's controller (asked for anew each time, so a gone
// controller is never touched). Holds no state of its own: every read goes
// to the settings or the devices. Main thread only.
class RecorderAppControls final : public RecorderWidgetControls
{
    Q_OBJECT
public:
    using Coordinator = std::function<RecorderCoordinator *()>;

    RecorderAppControls(AppSettings &settings, AudioDevices &devices, Coordinator coordinator,
                        std::function<void()> onOpenModes, QObject *parent = nullptr);

    AppSettings &settings() const { return m_settings; }
    AudioDevices &devices() const { return m_devices; }
    RecorderCoordinator *coordinator() const { return m_coordinator ? m_coordinator() : nullptr; }

    QList<RecorderMicrophone> microphones() const override;
    std::optional<QString> selectedMicrophoneID() const override;
    std::optional<QString> currentMicrophoneName() const override;
    void selectMicrophone(const std::optional<QString> &id) override;
    QString language() const override;
    void setLanguage(const QString &code) override;
    bool autoCopy() const override;
    void setAutoCopy(bool on) override;
    bool saveTranscript() const override;
    void setSaveTranscript(bool on) override;
    QList<AIMode> aiModes() const override;
    bool aiEnabled() const override;
    AIMode activeAIMode() const override;
    void selectAIMode(const std::optional<QUuid> &id) override;
    void openModes() override;
    void togglePause() override;

private:
    AppSettings &m_settings;
    AudioDevices &m_devices;
    Coordinator m_coordinator;
    std::function<void()> m_onOpenModes;
};
