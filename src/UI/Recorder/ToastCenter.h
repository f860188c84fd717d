#pragma once

#include "Dictation/ToastPresenting.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;
class SoundPlaying;

// One notification: a message, its kind and how long it stays (nothing
// means the centre's default).
struct Toast
{
    enum class Kind { info, error, action };
    QString message;
    Kind kind = Kind::info;
    // The one button of an action toast and what it runs on the main thread.
    QString buttonTitle;
    std::function<void()> action;
    std::optional<double> lifetime;
};

// The production toast queue: first in, first out, one toast on screen at
// a time in a small frameless window that never takes the keyboard focus.
// Main thread only.
class ToastCenter : public QObject, public ToastPresenting
{
    Q_OBJECT
public:
    // Where the recorder widget is on screen, when it is; toasts sit below it.
    using Anchor = std::function<std::optional<QRect>()>;

    static constexpr double defaultLifetime = 4.0;

    explicit ToastCenter(SoundPlaying &sounds, Anchor anchor = {}, QObject *parent = nullptr);
    ~ToastCenter() override;

    void enqueue(Toast toast);
    void showInfo(const QString &message) override;
    void showErrorMessage(const QString &message) override;
    void showAction(const QString &message, const QString &buttonTitle,
                    std::optional<double> lifetime, std::function<void()> action) override;

    // The toast on screen and the ones waiting behind it.
    const std::optional<Toast> &current() const { return m_current; }
    const std::deque<Toast> &queue() const { return m_queue; }
    // The window of the current toast; null while nothing shows.
    QWidget *window() const;

    // Takes the current toast away and shows the next one.
    void dismiss();
    // The button of the current action toast.
    void triggerAction();

Q_SIGNALS:
    void currentChanged();

private:
    void showNext();
    void buildWindow();
    void place();

    SoundPlaying &m_sounds;
    Anchor m_anchor;
    std::optional<Toast> m_current;
    std::deque<Toast> m_queue;
    QTimer m_lifetime;
    std::unique_ptr<QWidget> m_window;
    QLabel *m_message = nullptr;
    QPushButton *m_button = nullptr;
};
