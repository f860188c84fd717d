#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Turns the test session's accessibility bus on or off (its IsEnabled
// property), as a desktop's accessibility switch does.
inline bool setAccessibilityBus(bool on)
{
    return QProcess::execute(
               QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled"),
                on ? QStringLiteral("variant:boolean:true")
                   : QStringLiteral("variant:boolean:false")}) == 0;
}

} // namespace TestSupport
