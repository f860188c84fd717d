#pragma once

#include "Audio/AudioDevices.h"

#include <QWidget>

#include <optional>

class AppSettings;
class GlassMenuValue;
class GlassRow;
class QActionGroup;

// The microphone dictation records from: the saved choice as the value, a
// menu of the system default, every input present now and a saved device
// that is not connected; the subtitle names the device a take would use.
// Writes only AudioDevices::setSelection().
class MicrophoneRow : public QWidget
{
    Q_OBJECT

public:
    MicrophoneRow(AudioDevices &devices, AppSettings &settings, QWidget *parent = nullptr);

    static QString selectionName(const AudioInputSelection &selection,
                                 const QList<AudioDevices::Input> &inputs);
    // The saved device while no input has its uid.
    static std::optional<AudioInputSelection>
    missingSelection(const AudioInputSelection &selection,
                     const QList<AudioDevices::Input> &inputs);
    static std::optional<QString> subtitle(const std::optional<AudioDevices::Input> &inUse);

    GlassRow *row() const { return m_row; }
    GlassMenuValue *menuValue() const { return m_value; }

private:
    void rebuild();

    AudioDevices &m_devices;
    AppSettings &m_settings;
    GlassMenuValue *m_value;
    QActionGroup *m_group;
    GlassRow *m_row = nullptr;
};
