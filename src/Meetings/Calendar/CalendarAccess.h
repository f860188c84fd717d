#pragma once

#include <QString>

// Whether the program may read the user's calendar. On Linux no permission
// guards the desktop's calendar store: it is `fullAccess` once the store
// answers with at least one calendar, else `notDetermined`.
enum class CalendarAccess { notDetermined, fullAccess, writeOnly, denied, restricted };

namespace CalendarAccessLinks {

// The case name, as logged ("fullAccess").
QString name(CalendarAccess access);
// Where the user adds or turns on calendars: the desktop's calendar
// application. False when none could be started.
bool openSettings();
// Where the user adds calendar accounts: the desktop's online accounts
// settings, else the calendar application.
bool openInternetAccounts();

} // namespace CalendarAccessLinks
