#pragma once

#include <QString>

namespace MeetingTime {

// "m:ss" below an hour, "h:mm:ss" from one hour on; not finite or negative
// reads as 0, and the value is capped at 999,999,999 s.
QString clock(double seconds);

} // namespace MeetingTime
