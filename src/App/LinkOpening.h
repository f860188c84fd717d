#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class ToastPresenting;

// How the application opens a web link: in the desktop's browser, and
// when no browser takes it, a toast that shows the link and copies it.
namespace LinkOpening {

std::function<void(const QUrl &)> opener(ToastPresenting &toasts,
                                         const QString &program = QStringLiteral("xdg-open"));

} // namespace LinkOpening
