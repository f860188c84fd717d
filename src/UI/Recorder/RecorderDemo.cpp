/*
 * Runs the recorder without a microphone or stored settings, from made-up levels, in-memory
 * choices and a scripted driver. The driver writes phase, time and text into the model, and a
 * timer that re-arms itself moves the recording script on. The level source is shared by the
 * model, the controls and the driver, so pausing through the controls also silences the waveform's
 * input. The driver reads the phase back from the model, which is how a pause stops the script.
 */
#include "UI/Recorder/RecorderDemo.h"

#include "Enhancement/BuiltInAIModes.h"
#include "UI/Panels/PanelTimers.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

float RecorderDemoLevelSource::read(double now)
{
    if (!isEnabled())
        return 0;
    const double theta = 2 * std::numbers::pi * now;
    QRandomGenerator *random = QRandomGenerator::system();
    // The sine repeats every 3.4 units of now and stays above -0.55 for about 2.3 of them; the
    // rest is a quiet stretch at 0.02 to 0.06. The loud formula yields roughly 0.14 to 0.86, so
    // the clamp is only a guard.
    if (std::sin(theta / 3.4) > -0.55) {
        const double u = -0.06 + 0.12 * random->generateDouble();
        const double level = (0.55 + 0.45 * std::sin(4.3 * theta)) * 0.62 *
                                 (0.7 + 0.3 * std::sin(0.37 * theta + 1.2)) +
                             0.18 + u;
        return float(std::clamp(level, 0.0, 1.0));
    }
    return float(0.02 + 0.04 * random->generateDouble());
}

void RecorderDemoLevelSource::setEnabled(bool enabled)
{
    const std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

bool RecorderDemoLevelSource::isEnabled() const
{
    const std::lock_guard lock(m_mutex);
    return m_enabled;
}

RecorderDemoControls::RecorderDemoControls(RecorderModel &model,
                                           std::shared_ptr<RecorderDemoLevelSource> level)
    : m_model(&model)
    , m_level(std::move(level))
    , m_activeAIModeID(BuiltInAIModes::cleanupID())
{}

template<typename T>
void RecorderDemoControls::store(T &field, const T &value)
{
    if (field == value)
        return;
    // Stored before the signal, so a listener that reads the value back gets the new one.
    field = value;
    Q_EMIT changed();
}

QList<RecorderMicrophone> RecorderDemoControls::microphones() const
{
    return {{QStringLiteral("demo-builtin"), tr("Mikrofon wbudowany")},
            {QStringLiteral("demo-airpods"), QStringLiteral("AirPods Pro")},
            {QStringLiteral("demo-usb"), QStringLiteral("Shure MV7")}};
}

// With no selection, or an id that is not in the list, the first microphone stands in as the
// system default.
std::optional<QString> RecorderDemoControls::currentMicrophoneName() const
{
    const QList<RecorderMicrophone> all = microphones();
    for (const RecorderMicrophone &microphone : all)
        if (m_selected && microphone.id == *m_selected)
            return microphone.name;
    if (all.isEmpty())
        return std::nullopt;
    return all.first().name;
}

void RecorderDemoControls::selectMicrophone(const std::optional<QString> &id)
{
    store(m_selected, id);
}

void RecorderDemoControls::setLanguage(const QString &code)
{
    store(m_language, code);
}

void RecorderDemoControls::setAutoCopy(bool on)
{
    store(m_autoCopy, on);
}

void RecorderDemoControls::setSaveTranscript(bool on)
{
    store(m_saveTranscript, on);
}

QList<AIMode> RecorderDemoControls::aiModes() const
{
    return BuiltInAIModes::all();
}

AIMode RecorderDemoControls::activeAIMode() const
{
    for (const AIMode &mode : aiModes())
        if (mode.id == m_activeAIModeID)
            return mode;
    return BuiltInAIModes::cleanup();
}

void RecorderDemoControls::selectAIMode(const std::optional<QUuid> &id)
{
    if (!id) {
        // Switching AI off leaves the chosen mode's id as it was, so activeAIMode still names it.
        store(m_aiEnabled, false);
        return;
    }
    const QList<AIMode> modes = aiModes();
    // An unknown id changes nothing, not even the on/off flag.
    if (std::none_of(modes.begin(), modes.end(), [&](const AIMode &m) { return m.id == *id; }))
        return;
    // Each store can emit on its own: coming from off, listeners first see the new mode with AI
    // still off, then the flag.
    store(m_activeAIModeID, *id);
    store(m_aiEnabled, true);
}

void RecorderDemoControls::togglePause()
{
    // The model can hold these controls by shared pointer, so the way back is a QPointer, which
    // turns null if the model goes first.
    if (!m_model)
        return;
    // Phases other than recording and paused are left alone: there is nothing to pause in them.
    if (m_model->phase() == DictationPhase::recording) {
        m_model->setPhase(DictationPhase::paused);
        m_level->setEnabled(false);
    } else if (m_model->phase() == DictationPhase::paused) {
        m_model->setPhase(DictationPhase::recording);
        m_level->setEnabled(true);
    }
}

RecorderDemoDriver::RecorderDemoDriver(RecorderModel &model,
                                       std::shared_ptr<RecorderDemoLevelSource> level,
                                       WidgetDebugState state, double startElapsed,
                                       qint64 prefilledWords, std::shared_ptr<PanelTimers> timers)
    : m_model(model)
    , m_level(std::move(level))
    , m_state(state)
    , m_startElapsed(startElapsed)
    , m_prefilledWords(prefilledWords)
    , m_timers(timers ? std::move(timers) : PanelTimers::continuous())
{}

// Defined here because the header only declares PendingWork, and unique_ptr needs the full type to
// delete it.
RecorderDemoDriver::~RecorderDemoDriver() = default;

QString RecorderDemoDriver::sampleSentence()
{
    return QStringLiteral("Dobry pomysł na dzisiejsze spotkanie. Zaczniemy od przeglądu "
                          "postępów w projekcie, a następnie omówimy kolejne kroki.");
}

QStringList RecorderDemoDriver::sampleWords()
{
    return sampleSentence().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void RecorderDemoDriver::start()
{
    m_task.reset();
    const QStringList words = sampleWords();
    switch (m_state) {
    case WidgetDebugState::recording:
        m_model.setPhase(DictationPhase::recording);
        m_model.setElapsed(m_startElapsed);
        // Clamped to the 16 sample words while still 64-bit, so narrowing to int cannot overflow:
        // -3 gives 0, 5 gives 5, 40 gives 16.
        m_shown = int(std::min<qint64>(words.size(), std::max<qint64>(m_prefilledWords, 0)));
        m_model.setPartialText(words.mid(0, m_shown).join(QLatin1Char(' ')));
        m_level->setEnabled(true);
        m_accumulator = 0;
        m_task = m_timers->after(0.1, [this] { tick(); });
        return;
    case WidgetDebugState::transcribing:
        m_level->setEnabled(false);
        m_model.setPartialText(QString());
        // A fixed time for a still pose: no tick is scheduled in this state.
        m_model.setElapsed(18);
        m_model.setPhase(DictationPhase::transcribing);
        return;
    case WidgetDebugState::enhancing:
        m_level->setEnabled(false);
        m_model.setPartialText(QString());
        m_model.setElapsed(18);
        // Chosen before the phase, so the enhancing label names it.
        if (RecorderWidgetControls *controls = m_model.controls())
            controls->selectAIMode(BuiltInAIModes::organizeID());
        m_model.setPhase(DictationPhase::enhancing);
        return;
    }
}

void RecorderDemoDriver::tick()
{
    if (m_model.phase() == DictationPhase::recording) {
        m_model.setElapsed(m_model.elapsed() + 0.1);
        m_accumulator += 0.1;
        const QStringList words = sampleWords();
        // Steps of 0.1 pass 0.32 at the fourth tick, and the sum then restarts at 0, so a word
        // appears about every 0.4 s. Once all the words are out the clock still runs.
        if (m_shown < words.size() && m_accumulator >= 0.32) {
            ++m_shown;
            m_model.setPartialText(words.mid(0, m_shown).join(QLatin1Char(' ')));
            m_accumulator = 0;
        }
    }
    // Re-armed in every phase, so the script goes on by itself after a pause.
    m_task = m_timers->after(0.1, [this] { tick(); });
}

namespace RecorderDemo {

Parts make(WidgetDebugState state, double startElapsed, qint64 prefilledWords,
           std::shared_ptr<PanelTimers> timers)
{
    Parts parts;
    // Built in order of need: the model refers to the level, the controller and the driver to the
    // model. Parts declares them in the same order, so they are destroyed in reverse and none
    // outlives what it refers to.
    parts.level = std::make_shared<RecorderDemoLevelSource>();
    parts.model = std::make_unique<RecorderModel>(*parts.level);
    parts.controller =
        std::make_unique<RecorderPanelController>(*parts.model, PanelDesktop::live(), timers);
    parts.driver = std::make_unique<RecorderDemoDriver>(*parts.model, parts.level, state,
                                                        startElapsed, prefilledWords, timers);
    // The controls have to be in place before the driver starts, or its enhancing pose could not
    // choose a mode.
    parts.model->setControls(std::make_shared<RecorderDemoControls>(*parts.model, parts.level));
    return parts;
}

} // namespace RecorderDemo
