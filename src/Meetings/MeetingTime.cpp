/*
 * Formats a length in seconds as clock text, dropping fractions instead of rounding them.
 */
#include "Meetings/MeetingTime.h"

#include <algorithm>
#include <cmath>

namespace MeetingTime {

QString clock(double seconds)
{
    if (!std::isfinite(seconds)) {
        return QStringLiteral("0:00");
    }
    // Clamped before the cast, since converting a double outside the integer's range is undefined.
    // For example, 3725.9 becomes 3725 and reads "1:02:05".
    const auto whole = static_cast<qint64>(std::clamp(seconds, 0.0, 999999999.0));
    const qint64 hours = whole / 3600;
    const qint64 minutes = (whole % 3600) / 60;
    const qint64 rest = whole % 60;
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(whole / 60).arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace MeetingTime
