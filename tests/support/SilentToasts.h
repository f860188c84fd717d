#pragma once

#include "Dictation/ToastPresenting.h"

// Toasts nobody looks at: for views that need somewhere to show them.
struct SilentToasts : ToastPresenting
{
    void showInfo(const QString &) override {}
    void showErrorMessage(const QString &) override {}
    void showAction(const QString &, const QString &, std::optional<double>,
                    std::function<void()>) override
    {}
};
