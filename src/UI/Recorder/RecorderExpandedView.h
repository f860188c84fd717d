#pragma once

#include <QWidget>

class GlassButton;
class QBoxLayout;
class GlassLabel;
class LiveTranscriptCard;
class OrbButton;
class RecorderMenuValue;
class RecorderModel;
class RecorderRow;
class RecorderToggleRow;
class WaveformView;

// The expanded recorder, 392 x 520: a header slab with the orb, the
// waveform, the status and the time, and a panel slab with the live
// transcript, the setting rows, two switches and pause and stop. Reads the
// model and its controls; holds no state of its own. Main thread only.
class RecorderExpandedView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize viewSize{392, 520};

    explicit RecorderExpandedView(RecorderModel &model, QWidget *parent = nullptr);

    OrbButton *orb() const { return m_orb; }
    WaveformView *waveform() const { return m_waveform; }
    GlassLabel *statusLabel() const { return m_status; }
    GlassLabel *timeLabel() const { return m_time; }
    LiveTranscriptCard *transcript() const { return m_transcript; }
    // Null without controls.
    RecorderRow *microphoneRow() const { return m_microphoneRow; }
    RecorderMenuValue *microphoneMenu() const { return m_microphone; }
    RecorderMenuValue *languageMenu() const { return m_language; }
    RecorderMenuValue *aiModeMenu() const { return m_aiMode; }
    RecorderToggleRow *autoCopyRow() const { return m_autoCopy; }
    RecorderToggleRow *saveRow() const { return m_save; }
    GlassButton *pauseButton() const { return m_pause; }
    GlassButton *stopButton() const { return m_stop; }

private:
    QWidget *buildHeader();
    QWidget *buildPanel();
    void buildRows(QBoxLayout *into);
    void refresh();

    RecorderModel &m_model;
    OrbButton *m_orb = nullptr;
    WaveformView *m_waveform = nullptr;
    GlassLabel *m_status = nullptr;
    GlassLabel *m_time = nullptr;
    LiveTranscriptCard *m_transcript = nullptr;
    RecorderRow *m_microphoneRow = nullptr;
    RecorderMenuValue *m_microphone = nullptr;
    RecorderMenuValue *m_language = nullptr;
    RecorderMenuValue *m_aiMode = nullptr;
    RecorderToggleRow *m_autoCopy = nullptr;
    RecorderToggleRow *m_save = nullptr;
    QBoxLayout *m_rowsSlot = nullptr;
    QWidget *m_buttonRow = nullptr;
    GlassButton *m_pause = nullptr;
    GlassButton *m_stop = nullptr;
};

// The items of the microphone menu: the system default, then the devices.
class RecorderWidgetControls;
struct RecorderMenuItem;
namespace RecorderMicrophoneMenu {
QList<RecorderMenuItem> items(RecorderModel &model, RecorderWidgetControls &controls);
} // namespace RecorderMicrophoneMenu
