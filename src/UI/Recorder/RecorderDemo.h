#pragma once

#include "App/Base/WidgetDebugState.h"
#include "Audio/LevelMeter.h"
#include "UI/Recorder/RecorderWidgetControls.h"

#include <QPointer>

#include <memory>
#include <mutex>

class PanelTimers;
class PendingWork;
class RecorderModel;
class RecorderPanelController;

// A level that rises and falls like speech, with quiet stretches.
// Thread-safe.
class RecorderDemoLevelSource final : public LevelSource
{
public:
    float read(double now) override;
    void setEnabled(bool enabled);
    bool isEnabled() const;

private:
    mutable std::mutex m_mutex;
    bool m_enabled = true;
};

// Sample controls kept in memory: three microphones and the built-in AI
// modes. Main thread only.
class RecorderDemoControls final : public RecorderWidgetControls
{
    Q_OBJECT
public:
    RecorderDemoControls(RecorderModel &model, std::shared_ptr<RecorderDemoLevelSource> level);

    QList<RecorderMicrophone> microphones() const override;
    std::optional<QString> selectedMicrophoneID() const override { return m_selected; }
    std::optional<QString> currentMicrophoneName() const override;
    void selectMicrophone(const std::optional<QString> &id) override;
    QString language() const override { return m_language; }
    void setLanguage(const QString &code) override;
    bool autoCopy() const override { return m_autoCopy; }
    void setAutoCopy(bool on) override;
    bool saveTranscript() const override { return m_saveTranscript; }
    void setSaveTranscript(bool on) override;
    QList<AIMode> aiModes() const override;
    bool aiEnabled() const override { return m_aiEnabled; }
    AIMode activeAIMode() const override;
    void selectAIMode(const std::optional<QUuid> &id) override;
    void openModes() override {}
    void togglePause() override;

private:
    template<typename T>
    void store(T &field, const T &value);

    QPointer<RecorderModel> m_model;
    std::shared_ptr<RecorderDemoLevelSource> m_level;
    std::optional<QString> m_selected;
    QString m_language = QStringLiteral("pl");
    bool m_autoCopy = true;
    bool m_saveTranscript = true;
    bool m_aiEnabled = true;
    QUuid m_activeAIModeID;
};

// Plays one scripted state on the model: recording fills the sample
// sentence word by word while the clock runs; transcribing and enhancing
// are still poses. Main thread only.
class RecorderDemoDriver : public QObject
{
    Q_OBJECT
public:
    RecorderDemoDriver(RecorderModel &model, std::shared_ptr<RecorderDemoLevelSource> level,
                       WidgetDebugState state, double startElapsed, qint64 prefilledWords,
                       std::shared_ptr<PanelTimers> timers = {});
    ~RecorderDemoDriver() override;

    static QString sampleSentence();
    static QStringList sampleWords();

    // Plays the state from its beginning (again).
    void start();
    int shownWords() const { return m_shown; }

private:
    void tick();

    RecorderModel &m_model;
    std::shared_ptr<RecorderDemoLevelSource> m_level;
    WidgetDebugState m_state;
    double m_startElapsed;
    qint64 m_prefilledWords;
    std::shared_ptr<PanelTimers> m_timers;
    std::unique_ptr<PendingWork> m_task;
    int m_shown = 0;
    double m_accumulator = 0;
};

// The self-running recorder of the developer switch and the preview.
namespace RecorderDemo {

struct Parts
{
    std::shared_ptr<RecorderDemoLevelSource> level;
    std::unique_ptr<RecorderModel> model;
    std::unique_ptr<RecorderPanelController> controller;
    std::unique_ptr<RecorderDemoDriver> driver;
};

// Neither shows the panel nor starts the script.
Parts make(WidgetDebugState state, double startElapsed, qint64 prefilledWords,
           std::shared_ptr<PanelTimers> timers = {});

} // namespace RecorderDemo
