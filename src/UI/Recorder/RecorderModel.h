#pragma once

#include "Dictation/DictationPhase.h"
#include "Enhancement/AIMode.h"
#include "UI/Glass/GlassAnimator.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DictationController;
class LevelSource;
class RecorderWidgetControls;

// The one observable state of the floating recorder. The dictation
// controller writes the take (phase, clock, live text, preview flag), the
// panel controller the presentation flags, the views the menu flag. A write
// of an equal value notifies nobody, except `phase`, whose rules run on
// every write. `changed` follows every notifying write. Main thread only.
class RecorderModel : public QObject
{
    Q_OBJECT
public:
    // `level` must outlive the model.
    explicit RecorderModel(LevelSource &level, QObject *parent = nullptr);
    ~RecorderModel() override;

    DictationPhase phase() const { return m_phase; }
    void setPhase(DictationPhase phase);
    std::optional<QString> enhancingModeName() const { return m_enhancingModeName; }
    QString partialText() const { return m_partialText; }
    void setPartialText(const QString &text);
    double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);
    bool showLivePreview() const { return m_showLivePreview; }
    void setShowLivePreview(bool show);
    // The presentation flags change at once unless the writer names the
    // animation (the panel controller does for its own changes).
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented, const GlassMotion &motion = GlassMotion::none());
    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded, const GlassMotion &motion = GlassMotion::none());
    // The animation of the latest change of either flag.
    const GlassMotion &presentationMotion() const { return m_presentationMotion; }
    bool isExpansionPinned() const { return m_isExpansionPinned; }
    void setExpansionPinned(bool pinned);
    bool isMenuOpen() const { return m_isMenuOpen; }
    void setMenuOpen(bool open);
    bool microphoneChangePending() const { return m_microphoneChangePending; }
    void setMicrophoneChangePending(bool pending);
    bool isWaveformStill() const { return m_isWaveformStill; }
    void setWaveformStill(bool still);
    LevelSource &level() const { return *m_level; }
    // Always notifies.
    void setLevel(LevelSource &level);

    // The rows' settings and actions; the model keeps them alive.
    RecorderWidgetControls *controls() const { return m_controls.get(); }
    void setControls(std::shared_ptr<RecorderWidgetControls> controls);

    // The status line for the phase (with the enhancing mode's name).
    QString statusText() const;
    // The pill's second line: the capturing rewrite mode, else the
    // enhancing mode's name.
    std::optional<QString> compactStatusDetail() const;
    // The rewrite mode that will process the take being recorded.
    std::optional<AIMode> capturingRewriteMode() const;
    // Forwards to the controls; a real change during a take is marked
    // pending (it applies from the next take).
    void selectMicrophone(const std::optional<QString> &id);

    // "mm:ss" of whole seconds, minutes never wrapped into hours; negative
    // and non-finite values give 00:00.
    static QString formatTimer(double seconds);

    // Mirrors the controller's take from now on, for as long as both live.
    void follow(const DictationController &controller);

    void requestStop() { Q_EMIT stopRequested(); }

Q_SIGNALS:
    void stopRequested();
    void changed();
    void phaseChanged(DictationPhase phase);
    void partialTextChanged(const QString &text);
    void elapsedChanged(double seconds);
    void showLivePreviewChanged(bool show);
    void presentationChanged();

private:
    bool isCapturing() const;

    DictationPhase m_phase = DictationPhase::idle;
    std::optional<QString> m_enhancingModeName;
    QString m_partialText;
    double m_elapsed = 0;
    bool m_showLivePreview = true;
    bool m_isPresented = false;
    bool m_isExpanded = false;
    GlassMotion m_presentationMotion;
    bool m_isExpansionPinned = false;
    bool m_isMenuOpen = false;
    bool m_microphoneChangePending = false;
    bool m_isWaveformStill = false;
    LevelSource *m_level;
    std::shared_ptr<RecorderWidgetControls> m_controls;
};
