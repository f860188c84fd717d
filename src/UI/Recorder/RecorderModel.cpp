#include "UI/Recorder/RecorderModel.h"

#include "Dictation/DictationController.h"

#include <cmath>

void RecorderModel::follow(const DictationController &controller)
{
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
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

void RecorderModel::setPartialText(const QString &text)
{
    if (m_partialText == text)
        return;
    m_partialText = text;
    Q_EMIT partialTextChanged(text);
}

void RecorderModel::setElapsed(double seconds)
{
    if (m_elapsed == seconds)
        return;
    m_elapsed = seconds;
    Q_EMIT elapsedChanged(seconds);
}

void RecorderModel::setShowLivePreview(bool show)
{
    if (m_showLivePreview == show)
        return;
    m_showLivePreview = show;
    Q_EMIT showLivePreviewChanged(show);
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
        return tr("Poprawiam z AI");
    }
    return {};
}

QString RecorderModel::formatTimer(double seconds)
{
    const double whole = std::isfinite(seconds) ? std::floor(seconds) : 0;
    const qint64 total = whole > 0 ? qint64(std::min(whole, 9.0e15)) : 0;
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}
