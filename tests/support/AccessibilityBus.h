#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace TestSupport {

// Calls Get or Set of the test session's accessibility switch (the
// accessibility bus's IsEnabled property); the reply, or nothing when the
// call failed.
inline std::optional<QByteArray> callAccessibilitySwitch(const QString &method,
                                                         const QStringList &arguments = {})
{
    QProcess call;
    call.start(QStringLiteral("dbus-send"),
               QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                           QStringLiteral("org.freedesktop.DBus.Properties.") + method,
                           QStringLiteral("string:org.a11y.Status"),
                           QStringLiteral("string:IsEnabled")} +
                   arguments);
    if (!call.waitForFinished(30000) || call.exitStatus() != QProcess::NormalExit ||
        call.exitCode() != 0)
        return std::nullopt;
    return call.readAllStandardOutput();
}

// Turns the test session's accessibility bus on or off, as a desktop's
// accessibility switch does.
inline bool setAccessibilityBus(bool on)
{
    return callAccessibilitySwitch(QStringLiteral("Set"),
                                   {on ? QStringLiteral("variant:boolean:true")
                                       : QStringLiteral("variant:boolean:false")})
        .has_value();
}

// The test session's accessibility switch, or nothing when no bus answers.
inline std::optional<bool> accessibilityBus()
{
    const std::optional<QByteArray> reply = callAccessibilitySwitch(QStringLiteral("Get"));
    if (!reply)
        return std::nullopt;
    if (reply->contains("boolean true"))
        return true;
    if (reply->contains("boolean false"))
        return false;
    return std::nullopt;
}

// The accessibility switch at `on` for the object's life, then back where
// it was: every test of a run shares the session, and a test that left it
// flipped made later ones fail ("Accessibility not granted").
class AccessibilityBusSwitch
{
public:
    explicit AccessibilityBusSwitch(bool on)
        : m_before(accessibilityBus())
        , m_set(m_before && setAccessibilityBus(on))
    {}
    ~AccessibilityBusSwitch()
    {
        if (m_before)
            setAccessibilityBus(*m_before);
    }
    AccessibilityBusSwitch(const AccessibilityBusSwitch &) = delete;
    AccessibilityBusSwitch &operator=(const AccessibilityBusSwitch &) = delete;

    // False when there is no accessibility bus to switch.
    bool isSet() const { return m_set; }

private:
    const std::optional<bool> m_before;
    const bool m_set;
};

} // namespace TestSupport
