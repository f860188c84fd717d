#pragma once

#include "support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace TestSupport {

// Puts `text` on the clipboard the way a person's copy does, and waits until
// this process really owns it. The X server turns away a new owner whose
// time is older than the last change of the selection, and this process
// learns the time of another program's change only from that change's
// notice: set before the notice is in, the copy is silently lost (Qt only
// warns), so it is set again until reading it back gives it.
inline bool takeClipboard(const QString &text, int timeoutMs = 10000)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return waitUntil(
        [&] {
            if (clipboard->ownsClipboard() && clipboard->text() == text)
                return true;
            clipboard->setText(text);
            return false;
        },
        timeoutMs);
}

} // namespace TestSupport
