/*
 * Mirrors a dictation controller through `follow` and combines its take with the controls to
 * produce the texts the views show. Setters built on `store` stop at an equal value; otherwise
 * they write the field, emit their own signal if they have one, and then `changed`. The status
 * texts are worked out on demand, while the enhancing mode's name is captured once in `setPhase`.
 */
#include "UI/Recorder/RecorderModel.h"

#include "Audio/LevelMeter.h"
#include "Dictation/DictationController.h"
#include "UI/Recorder/RecorderWidgetControls.h"

#include <cmath>
#include <limits>

namespace {

template<typename T>
bool store(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

RecorderModel::RecorderModel(LevelSource &level, QObject *parent)
    : QObject(parent)
    , m_level(&level)
{}

RecorderModel::~RecorderModel() = default;

void RecorderModel::follow(const DictationController &controller)
{
    // The current values are copied first because the connections below deliver only later
    // changes. Call this once per controller: a second call would add a second set of connections.
    setPhase(controller.phase());
    setPartialText(controller.partialText());
    setElapsed(controller.elapsed());
    setShowLivePreview(controller.showLivePreview());
    connect(&controller, &DictationController::phaseChanged, this, &RecorderModel::setPhase);
    connect(&controller, &DictationController::partialTextChanged, this,
            &RecorderModel::setPartialText);
    connect(&controller, &DictationController::elapsedChanged, this, &RecorderModel::setElapsed);
    connect(&controller, &DictationController::showLivePreviewChanged, this,
            &RecorderModel::setShowLivePreview);
}

void RecorderModel::setPhase(DictationPhase phase)
{
    const DictationPhase old = m_phase;
    m_phase = phase;
    // The pending mark lasts until the take is over, because the new microphone applies from the
    // next one.
    if (phase == DictationPhase::idle)
        m_microphoneChangePending = false;
    if (phase != DictationPhase::enhancing) {
        m_enhancingModeName.reset();
    } else if (old != DictationPhase::enhancing) {
        // The name is read only on entering the phase, so switching modes during enhancing leaves
        // the shown name alone. It stays empty without controls or with AI off. It is settled
        // before the signals, whose listeners may read it.
        m_enhancingModeName.reset();
        if (m_controls && m_controls->aiEnabled())
            m_enhancingModeName = m_controls->activeAIMode().name;
    }
    if (old != phase)
        Q_EMIT phaseChanged(phase);
    Q_EMIT changed();
}

void RecorderModel::setPartialText(const QString &text)
{
    if (!store(m_partialText, text))
        return;
    Q_EMIT partialTextChanged(text);
    Q_EMIT changed();
}

void RecorderModel::setElapsed(double seconds)
{
    if (!store(m_elapsed, seconds))
        return;
    Q_EMIT elapsedChanged(seconds);
    Q_EMIT changed();
}

void RecorderModel::setShowLivePreview(bool show)
{
    if (!store(m_showLivePreview, show))
        return;
    Q_EMIT showLivePreviewChanged(show);
    Q_EMIT changed();
}

void RecorderModel::setPresented(bool presented, const GlassMotion &motion)
{
    if (!store(m_isPresented, presented))
        return;
    // Stored before the signal, which carries no arguments: listeners fetch the animation from
    // `presentationMotion`. An equal write returns earlier and keeps the previous motion.
    m_presentationMotion = motion;
    Q_EMIT presentationChanged();
    Q_EMIT changed();
}

void RecorderModel::setExpanded(bool expanded, const GlassMotion &motion)
{
    if (!store(m_isExpanded, expanded))
        return;
    m_presentationMotion = motion;
    Q_EMIT presentationChanged();
    Q_EMIT changed();
}

void RecorderModel::setExpansionPinned(bool pinned)
{
    if (store(m_isExpansionPinned, pinned))
        Q_EMIT changed();
}

void RecorderModel::setMenuOpen(bool open)
{
    if (store(m_isMenuOpen, open))
        Q_EMIT changed();
}

void RecorderModel::setMicrophoneChangePending(bool pending)
{
    if (store(m_microphoneChangePending, pending))
        Q_EMIT changed();
}

void RecorderModel::setWaveformStill(bool still)
{
    if (store(m_isWaveformStill, still))
        Q_EMIT changed();
}

void RecorderModel::setLevel(LevelSource &level)
{
    // Only the address is kept, so the new source must outlive its use here, as in the
    // constructor. Views have to fetch `level()` again on `changed`.
    m_level = &level;
    Q_EMIT changed();
}

void RecorderModel::setControls(std::shared_ptr<RecorderWidgetControls> controls)
{
    // Others may share the old controls and keep them alive; without this they would go on
    // notifying through this model.
    if (m_controls)
        disconnect(m_controls.get(), nullptr, this, nullptr);
    m_controls = std::move(controls);
    // Relayed as the model's own signal, so a view that watches the model also learns of changed
    // settings.
    if (m_controls)
        connect(m_controls.get(), &RecorderWidgetControls::changed, this, &RecorderModel::changed);
}

bool RecorderModel::isCapturing() const
{
    // A paused take still counts as being captured.
    return m_phase == DictationPhase::recording || m_phase == DictationPhase::paused;
}

QString RecorderModel::statusText() const
{
    switch (m_phase) {
    case DictationPhase::idle:
        return {};
    case DictationPhase::recording:
        return tr("Nagrywanie... mów swobodnie");
    case DictationPhase::paused:
        return tr("Wstrzymano");
    case DictationPhase::transcribing:
        return tr("Transkrybuję");
    case DictationPhase::enhancing:
        // A mode named "Mail" gives "Poprawiam z AI · Mail"; an absent or empty name gives the
        // plain text below.
        if (m_enhancingModeName && !m_enhancingModeName->isEmpty())
            return tr("Poprawiam z AI · %1").arg(*m_enhancingModeName);
        return tr("Poprawiam z AI");
    }
    return {};
}

std::optional<AIMode> RecorderModel::capturingRewriteMode() const
{
    if (!isCapturing() || !m_controls || !m_controls->aiEnabled())
        return std::nullopt;
    // Read afresh on each call, so a mode switched during recording shows up, unlike the captured
    // enhancing name.
    AIMode mode = m_controls->activeAIMode();
    if (mode.kind != AIModeKind::rewrite)
        return std::nullopt;
    return mode;
}

std::optional<QString> RecorderModel::compactStatusDetail() const
{
    // This answers only while capturing and the next branch only while enhancing, so the two
    // cannot compete.
    if (const std::optional<AIMode> mode = capturingRewriteMode())
        return mode->name;
    if (m_phase == DictationPhase::enhancing && m_enhancingModeName &&
        !m_enhancingModeName->isEmpty())
        return m_enhancingModeName;
    return std::nullopt;
}

void RecorderModel::selectMicrophone(const std::optional<QString> &id)
{
    if (!m_controls)
        return;
    // The selection is compared before and after the call instead of with `id`, so picking the
    // same microphone again marks nothing as pending.
    const std::optional<QString> before = m_controls->selectedMicrophoneID();
    m_controls->selectMicrophone(id);
    if (isCapturing() && m_controls->selectedMicrophoneID() != before)
        setMicrophoneChangePending(true);
}

QString RecorderModel::formatTimer(double seconds)
{
    // Beyond 64-bit seconds, and for NaN, the clock shows 00:00.
    const double whole = std::floor(seconds);
    // The range is checked before the cast, since converting a double that does not fit `qint64`
    // is undefined behaviour.
    const bool usable =
        std::isfinite(whole) && whole > 0 && whole < double(std::numeric_limits<qint64>::max() / 2);
    const qint64 total = usable ? qint64(whole) : 0;
    // 3725.8 becomes 3725 whole seconds and shows as 62:05. Two digits are a minimum, so 6000
    // seconds give 100:00.
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}
