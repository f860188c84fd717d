#pragma once

#include "UI/Onboarding/OnboardingStep.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class GlassButton;
class GlassEnvironment;
class GlassLabel;
class OnboardingModel;
class OnboardingProgressTrack;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The skip button's look: a bare text, brighter under the pointer.
class OnboardingTextButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OnboardingTextButton(const QString &title, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

// The whole content of the onboarding window, 720 × 560: the welcome step
// full size, every later step in a frame of a progress header, a glass
// panel as tall as the step (scrolling when it does not fit) and the
// navigation footer. Each step is built anew when it is shown. Every move
// goes through the model; Return presses the primary button.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize windowSize{720, 560};

    explicit OnboardingView(OnboardingModel &model, QWidget *parent = nullptr);

    OnboardingModel &model() const { return m_model; }
    GlassEnvironment *environment() const { return m_environment; }
    // The step view on screen (the welcome step on welcome).
    QWidget *stepView() const { return m_stepView; }
    GlassButton *backButton() const { return m_back; }
    OnboardingTextButton *skipButton() const { return m_skip; }
    GlassButton *primaryButton() const { return m_primary; }
    GlassLabel *counter() const { return m_counter; }
    GlassLabel *stepTitle() const { return m_title; }
    OnboardingProgressTrack *progress() const { return m_progress; }
    QScrollArea *stepPanel() const { return m_scroll; }
    QWidget *flow() const { return m_flow; }
    // "Krok 2 z 5".
    static QString counterText(OnboardingStep step);

private:
    QWidget *makeFlow(QWidget *parent);
    void showStep(OnboardingStep step);
    void applyEnvironment();

    OnboardingModel &m_model;
    GlassEnvironment *m_environment;
    QStackedLayout *m_pages;
    QWidget *m_welcomeSlot;
    QWidget *m_flow;
    QWidget *m_progressHeader;
    GlassLabel *m_counter;
    GlassLabel *m_title;
    OnboardingProgressTrack *m_progress;
    QScrollArea *m_scroll;
    QVBoxLayout *m_stepSlot;
    GlassButton *m_back;
    OnboardingTextButton *m_skip;
    GlassButton *m_primary;
    QPointer<QWidget> m_stepView;
};
