/*
 * Opens the desktop's calendar or account settings by trying a list of known programs in order,
 * and gives the access states their log names. Both open functions hand their list to startFirst,
 * so the order of a list is the order of preference.
 */
#include "Meetings/Calendar/CalendarAccess.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <utility>
#include <vector>

namespace CalendarAccessLinks {

namespace {

using Command = std::pair<QString, QStringList>;

// Starts the first command whose program is installed.
bool startFirst(const std::vector<Command> &commands)
{
    for (const auto &[program, arguments] : commands) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            continue;
        // The program runs detached and outlives this one. If it is installed but does not start,
        // the next command is tried; true says only that it was started.
        if (QProcess::startDetached(program, arguments))
            return true;
    }
    return false;
}

const std::vector<Command> &calendarApps()
{
    static const std::vector<Command> apps{
        {QStringLiteral("gnome-calendar"), {}},
        {QStringLiteral("evolution"), {QStringLiteral("-c"), QStringLiteral("calendar")}},
        {QStringLiteral("korganizer"), {}}};
    return apps;
}

} // namespace

QString name(CalendarAccess access)
{
    switch (access) {
    case CalendarAccess::notDetermined:
        return QStringLiteral("notDetermined");
    case CalendarAccess::fullAccess:
        return QStringLiteral("fullAccess");
    case CalendarAccess::writeOnly:
        return QStringLiteral("writeOnly");
    case CalendarAccess::denied:
        return QStringLiteral("denied");
    case CalendarAccess::restricted:
        return QStringLiteral("restricted");
    }
    // Reached only by a value outside the enum, as each case above returns.
    return QStringLiteral("notDetermined");
}

bool openSettings()
{
    return startFirst(calendarApps());
}

bool openInternetAccounts()
{
    std::vector<Command> commands{
        {QStringLiteral("gnome-control-center"), {QStringLiteral("online-accounts")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_kaccounts")}}};
    // The calendar applications come last, so they are tried only when no settings program
    // started.
    commands.insert(commands.end(), calendarApps().begin(), calendarApps().end());
    return startFirst(commands);
}

} // namespace CalendarAccessLinks
