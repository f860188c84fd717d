#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

// Every message dictation shows the user; toasts queue first in, first out.
class ToastPresenting
{
public:
    virtual ~ToastPresenting() = default;
    virtual void showInfo(const QString &message) = 0;
    // Plays the error cue, then shows the message.
    virtual void showErrorMessage(const QString &message) = 0;
    virtual void showAction(const QString &message, const QString &buttonTitle,
                            std::optional<double> lifetime, std::function<void()> action) = 0;

    // The error's own description where it has one, else its generic text.
    void showError(const std::exception &error);
};
