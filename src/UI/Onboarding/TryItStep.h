#pragma once

#include "Dictation/DictationPhase.h"

#include <QWidget>

#include <optional>

class GlassButton;
class GlassLabel;
class OnboardingHeader;
class OnboardingKeycap;
class OnboardingModel;
class OnboardingWaveform;
class PasteOnlyTextView;
class QHBoxLayout;
class QVBoxLayout;

// The last step: hold the shortcut, speak, release, and the text is pasted
// by the normal dictation into a field that takes only pastes. A status
// line follows the take; the step reports success when text arrives, or
// when a take ended with the clipboard changed (the paste could not be
// posted). Warnings point back to the permissions and model steps.
class TryItStep : public QWidget
{
    Q_OBJECT

public:
    // After a take ends, how long the clipboard test waits.
    static constexpr int clipboardCheckDelayMs = 600;

    explicit TryItStep(OnboardingModel &model, QWidget *parent = nullptr);

    // "Przytrzymaj <key> i powiedz coś. …"
    static QString instruction(const QString &keyName);
    static QString phaseText(DictationPhase phase);
    static QString phaseSymbol(DictationPhase phase);
    // The clipboard test at the end of a take: true when it reports the
    // clipboard message.
    static bool clipboardFallbackSucceeds(bool succeeded, const QString &text, qint64 baseline,
                                          qint64 changeCount);
    // Whether a text in the field is a success (not blank).
    static bool isSuccessText(const QString &text);

    bool succeeded() const { return m_succeeded; }
    bool copiedOnly() const { return m_copiedOnly; }
    QString statusText() const;
    PasteOnlyTextView *field() const { return m_field; }
    OnboardingKeycap *keycap() const { return m_keycap; }
    OnboardingWaveform *waveform() const { return m_waveform; }
    QWidget *accessibilityWarning() const { return m_accessibilityWarning; }
    GlassLabel *modelWarning() const { return m_modelWarningText; }
    GlassButton *modelButton() const { return m_modelButton; }
    OnboardingHeader *header() const { return m_header; }
    // Runs the clipboard test now, as the end of a take does.
    void checkClipboardFallback();

    QWidget *successOutline() const { return m_outline; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class SuccessOutline : public QWidget
    {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *event) override;
    };
    void placeOutline();
    QString keyName() const;
    void textChanged();
    void phaseChanged();
    void markSuccess(bool copiedOnly);
    void showStatus();
    void showModelWarning();
    void showAccessibilityWarning();

    OnboardingModel &m_model;
    OnboardingHeader *m_header;
    PasteOnlyTextView *m_field;
    QWidget *m_card;
    SuccessOutline *m_outline;
    QHBoxLayout *m_statusRow;
    QWidget *m_status = nullptr;
    GlassLabel *m_statusLabel = nullptr;
    OnboardingKeycap *m_keycap = nullptr;
    OnboardingWaveform *m_waveform = nullptr;
    QVBoxLayout *m_modelSlot;
    QWidget *m_modelWarning = nullptr;
    GlassLabel *m_modelWarningText = nullptr;
    GlassButton *m_modelButton = nullptr;
    QWidget *m_accessibilityWarning;
    DictationPhase m_phase;
    bool m_succeeded = false;
    bool m_copiedOnly = false;
    qint64 m_baseline = 0;
};
