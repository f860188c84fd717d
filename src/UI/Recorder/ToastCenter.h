#pragma once

#include "Dictation/ToastPresenting.h"
#include "UI/Panels/PanelGeometry.h"

#include <QObject>
#include <QRect>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class FloatingPanel;
class GlassButton;
class GlassLabel;
class PanelTimers;
class PendingWork;
class SoundPlaying;
class SpringValue;

// What the toast view draws. Main thread only.
class ToastModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<Toast> &toast() const { return m_toast; }
    void setToast(std::optional<Toast> toast);
    std::function<void()> onTap = [] {};

Q_SIGNALS:
    void changed();

private:
    std::optional<Toast> m_toast;
};

// One toast's capsule: the kind's badge, the message and, for an action
// toast, its button. A click anywhere on it runs `onTap`.
class ToastCapsule : public QWidget
{
    Q_OBJECT
public:
    ToastCapsule(const Toast &toast, std::function<void()> onTap, QWidget *parent = nullptr);

    static QString badgeSymbol(Toast::Kind kind);
    GlassLabel *messageLabel() const { return m_message; }
    GlassButton *button() const { return m_button; }
    Toast::Kind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Toast::Kind m_kind;
    std::function<void()> m_onTap;
    GlassLabel *m_message;
    GlassButton *m_button = nullptr;
};

// The toast panel's content: the capsule of the model's toast with 16
// points of transparent margin around it.
class ToastRootView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int margin = 16;
    explicit ToastRootView(ToastModel &model, QWidget *parent = nullptr);
    ToastCapsule *capsule() const { return m_capsule; }

private:
    void rebuild();
    ToastModel &m_model;
    ToastCapsule *m_capsule = nullptr;
};

// The one notification path: toasts shown one at a time in the order they
// came, in a floating panel 12 points above the recorder widget while it is
// on screen, else 24 above the bottom of the screen under the pointer. Each
// fades in (0.3 s), lives its lifetime, fades out (0.2 s); a click
// dismisses it at once. Never takes the focus. Main thread only.
class ToastCenter : public QObject, public ToastPresenting
{
    Q_OBJECT
public:
    // The recorder widget's rectangle on screen, when it is shown.
    using Anchor = std::function<std::optional<QRect>()>;

    static constexpr double fadeInSeconds = 0.3;
    static constexpr double fadeOutSeconds = 0.2;
    static constexpr int maxMessageWidth = 360;

    explicit ToastCenter(SoundPlaying &sounds, Anchor anchor = {},
                         PanelDesktop desktop = PanelDesktop::live(),
                         std::shared_ptr<PanelTimers> timers = {}, QObject *parent = nullptr);
    ~ToastCenter() override;

    // Every toast of the application arrives here.
    void enqueue(Toast toast);
    void show(Toast toast) override;
    void showInfo(const QString &message) override;
    void showErrorMessage(const QString &message) override;
    void showAction(const QString &message, const QString &buttonTitle,
                    std::optional<double> lifetime, std::function<void()> action) override;

    // The toast on screen (or fading out) and the ones waiting.
    const std::optional<Toast> &current() const { return m_current; }
    const std::deque<Toast> &queue() const { return m_queue; }
    bool isFading() const { return m_fading; }
    // The panel's opacity as its fades have it now.
    double windowAlpha() const;
    // The panel while a toast is current; null otherwise.
    FloatingPanel *window() const;
    ToastModel &model() { return m_model; }

    // The width of the message column: one line at 13 points, plus one,
    // at most 360.
    static int messageWidth(const QString &message);

Q_SIGNALS:
    void currentChanged();

private:
    void presentNext();
    void fadeOutAndPresentNext();
    void tap();
    QPoint origin(QSize size) const;

    SoundPlaying &m_sounds;
    Anchor m_anchor;
    PanelDesktop m_desktop;
    std::shared_ptr<PanelTimers> m_timers;
    ToastModel m_model;
    std::unique_ptr<FloatingPanel> m_panel;
    ToastRootView *m_root;
    SpringValue *m_alpha;
    std::deque<Toast> m_queue;
    std::optional<Toast> m_current;
    std::unique_ptr<PendingWork> m_dismissWork;
    bool m_fading = false;
};
