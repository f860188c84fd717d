#include "Dictation/ToastPresenting.h"

#include "Dictation/DictationError.h"
#include "Enhancement/AIError.h"

#include <QCoreApplication>

void ToastPresenting::showError(const std::exception &error)
{
    if (const auto *dictation = dynamic_cast<const DictationError *>(&error))
        return showErrorMessage(dictation->errorDescription());
    if (const auto *ai = dynamic_cast<const AIError *>(&error))
        return showErrorMessage(ai->errorDescription());
    showErrorMessage(QString::fromUtf8(error.what()));
}
