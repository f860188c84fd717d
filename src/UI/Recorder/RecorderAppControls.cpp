/*
 * Connects the recorder's controls to the application's settings, audio devices and the running
 * take. Reads go to the settings or devices at the time of the call, with no copy kept here, and
 * setters write straight back to them. Changes on either side are relayed as the single `changed`
 * signal, after which a view is expected to read the values again.
 */
#include "UI/Recorder/RecorderAppControls.h"

#include "App/Settings/AppSettings.h"
#include "Audio/AudioDevices.h"
#include "Dictation/RecorderCoordinator.h"
#include "UI/Recorder/RecorderAIModeOptions.h"

// The settings and devices are held by reference and must outlive this object. `onOpenModes` may
// be empty.
RecorderAppControls::RecorderAppControls(AppSettings &settings, AudioDevices &devices,
                                         Coordinator coordinator, std::function<void()> onOpenModes,
                                         QObject *parent)
    : RecorderWidgetControls(parent)
    , m_settings(settings)
    , m_devices(devices)
    , m_coordinator(std::move(coordinator))
    , m_onOpenModes(std::move(onOpenModes))
{
    // The list is deduced from its elements, so each signal in it must have the same type; one
    // with other parameters needs its own `connect`. The device signals belong to another class
    // and therefore have their own loop.
    for (const auto signal : {&AppSettings::micSelectionChanged, &AppSettings::languageChanged,
                              &AppSettings::restoreClipboardChanged,
                              &AppSettings::saveHistoryChanged, &AppSettings::aiModesChanged,
                              &AppSettings::aiActiveModeIDChanged, &AppSettings::aiEnabledChanged})
        connect(&m_settings, signal, this, &RecorderWidgetControls::changed);
    for (const auto signal : {&AudioDevices::inputsChanged, &AudioDevices::defaultUIDChanged,
                              &AudioDevices::lidClosedChanged})
        connect(&m_devices, signal, this, &RecorderWidgetControls::changed);
}

QList<RecorderMicrophone> RecorderAppControls::microphones() const
{
    QList<RecorderMicrophone> out;
    for (const AudioDevices::Input &input : m_devices.inputs())
        out.append({input.uid, input.name});
    return out;
}

std::optional<QString> RecorderAppControls::selectedMicrophoneID() const
{
    // Kept: the device points into the selection.
    const AudioInputSelection selection = m_settings.micSelection();
    // No chosen device gives nothing, which `selectMicrophone` takes back as the system default.
    if (const AudioInputSelection::Device *device = selection.chosenDevice())
        return device->uid;
    return std::nullopt;
}

std::optional<QString> RecorderAppControls::currentMicrophoneName() const
{
    // The name comes from the input the devices resolve to now, not from the stored choice, so
    // there can be a name even when no particular microphone is selected.
    if (const std::optional<AudioDevices::Input> input = m_devices.resolveInput())
        return input->name;
    return std::nullopt;
}

void RecorderAppControls::selectMicrophone(const std::optional<QString> &id)
{
    if (id) {
        // The id is looked up among the current inputs because the selection also stores the
        // model's UID, which the menu's id doesn't carry.
        for (const AudioDevices::Input &input : m_devices.inputs()) {
            if (input.uid == *id) {
                m_devices.setSelection(AudioInputSelection::device(input.uid, input.modelUID));
                return;
            }
        }
    }
    // Absent, or unplugged since the menu opened.
    m_devices.setSelection(AudioInputSelection::systemDefault());
}

QString RecorderAppControls::language() const
{
    return m_settings.language();
}

void RecorderAppControls::setLanguage(const QString &code)
{
    m_settings.setLanguage(code);
}

bool RecorderAppControls::autoCopy() const
{
    // The setting has the opposite sense: restoring the clipboard would remove the copied
    // transcript, so automatic copying is on exactly when restoring is off. The setter inverts it
    // in the same way.
    return !m_settings.restoreClipboard();
}

void RecorderAppControls::setAutoCopy(bool on)
{
    m_settings.setRestoreClipboard(!on);
}

bool RecorderAppControls::saveTranscript() const
{
    return m_settings.saveHistory();
}

void RecorderAppControls::setSaveTranscript(bool on)
{
    m_settings.setSaveHistory(on);
}

QList<AIMode> RecorderAppControls::aiModes() const
{
    return m_settings.aiModes();
}

bool RecorderAppControls::aiEnabled() const
{
    return m_settings.aiEnabled();
}

AIMode RecorderAppControls::activeAIMode() const
{
    return m_settings.activeMode();
}

void RecorderAppControls::selectAIMode(const std::optional<QUuid> &id)
{
    // Goes through the shared `select`, so an unknown id changes nothing here either.
    RecorderAIModeOptions::select(id, m_settings);
}

void RecorderAppControls::openModes()
{
    if (m_onOpenModes)
        m_onOpenModes();
}

void RecorderAppControls::togglePause()
{
    // Without a coordinator the call does nothing.
    if (RecorderCoordinator *take = coordinator())
        take->togglePause();
}
