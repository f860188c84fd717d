/*
 * Routes errors and ready-made toasts to the display operations that a subclass implements.
 */
#include "Dictation/ToastPresenting.h"

#include "Dictation/DictationError.h"
#include "Enhancement/AIError.h"

#include <QCoreApplication>

void ToastPresenting::showError(const std::exception &error)
{
    // The concrete types are tried first because what() of both returns the log name, which is not
    // meant for the user.
    if (const auto *dictation = dynamic_cast<const DictationError *>(&error))
        return showErrorMessage(dictation->errorDescription());
    if (const auto *ai = dynamic_cast<const AIError *>(&error))
        return showErrorMessage(ai->errorDescription());
    showErrorMessage(QString::fromUtf8(error.what()));
}

void ToastPresenting::show(Toast toast)
{
    switch (toast.kind) {
    case Toast::Kind::info:
        showInfo(toast.message);
        break;
    case Toast::Kind::error:
        showErrorMessage(toast.message);
        break;
    case Toast::Kind::action:
        // The lifetime is passed on unresolved; an empty one leaves the default to the
        // implementation.
        showAction(toast.message, toast.buttonTitle, toast.lifetime, std::move(toast.action));
        break;
    }
}
