#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Web links handed to the desktop's browser through xdg-open, which says
// by its exit status whether some program took the link. Without a
// browser nothing opens and Qt's own opening only prints xdg-open's
// complaint, so the caller hears of it and can show the link instead.
namespace WebLinks {

// Calls `failed` (on this thread, later) when `opener` cannot start or ends
// in failure; nothing when it took the link. An opener that stays running
// (a browser it turned into) is left to run.
void open(const QUrl &url, std::function<void()> failed,
          const QString &opener = QStringLiteral("xdg-open"));

} // namespace WebLinks
