#pragma once

#include "Dictation/DictationPhase.h"

#include <QObject>
#include <QString>

class DictationController;

// The observable state of the floating recorder: what the take is doing,
// its live text and clock, and the stop its control asks for. Every setter notifies only on an
// actual change. Main thread only.
class RecorderModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    DictationPhase phase() const { return m_phase; }
    void setPhase(DictationPhase phase);
    QString partialText() const { return m_partialText; }
    void setPartialText(const QString &text);
    double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);
    bool showLivePreview() const { return m_showLivePreview; }
    void setShowLivePreview(bool show);

    // The widget's status line for the current phase.
    QString statusText() const;
    // "mm:ss" of whole seconds; minutes are not wrapped into hours.
    static QString formatTimer(double seconds);

    // Mirrors the controller's take from now on, for as long as both live.
    void follow(const DictationController &controller);

    void requestStop() { Q_EMIT stopRequested(); }

Q_SIGNALS:
    void stopRequested();
    void phaseChanged(DictationPhase phase);
    void partialTextChanged(const QString &text);
    void elapsedChanged(double seconds);
    void showLivePreviewChanged(bool show);

private:
    DictationPhase m_phase = DictationPhase::idle;
    QString m_partialText;
    double m_elapsed = 0;
    bool m_showLivePreview = true;
};
