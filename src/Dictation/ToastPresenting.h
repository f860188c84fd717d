#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

// One notification: a message (already localised), its kind and how long
// it stays once on screen (nothing: the kind's default). Toasts have no
// identity; the same toast queued twice shows twice.
struct Toast
{
    enum class Kind { info, error, action };
    QString message;
    Kind kind = Kind::info;
    // The one button of an action toast and what it runs on the main thread.
    QString buttonTitle;
    std::function<void()> action;
    std::optional<double> lifetime;

    // 3 s for info, 7 s for errors and actions.
    static double defaultLifetime(Kind kind) { return kind == Kind::info ? 3.0 : 7.0; }
    double effectiveLifetime() const { return lifetime.value_or(defaultLifetime(kind)); }
};

// Every message the application shows the user; toasts queue first in,
// first out.
class ToastPresenting
{
public:
    virtual ~ToastPresenting() = default;
    // Queues the toast as it is; by default through the operation of its kind.
    virtual void show(Toast toast);
    virtual void showInfo(const QString &message) = 0;
    // Plays the error cue, then shows the message.
    virtual void showErrorMessage(const QString &message) = 0;
    virtual void showAction(const QString &message, const QString &buttonTitle,
                            std::optional<double> lifetime, std::function<void()> action) = 0;

    // The error's own description where it has one, else its generic text.
    void showError(const std::exception &error);
};
