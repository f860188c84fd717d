#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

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

// The test session's accessibility switch, or nothing when no bus answers.
inline std::optional<bool> accessibilityBus()
{
    QProcess get;
    get.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
               QStringLiteral("org.freedesktop.DBus.Properties.Get"),
               QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled")});
    if (!get.waitForFinished(30000) || get.exitStatus() != QProcess::NormalExit ||
        get.exitCode() != 0)
        return std::nullopt;
    const QByteArray reply = get.readAllStandardOutput();
    if (reply.contains("boolean true"))
        return true;
    if (reply.contains("boolean false"))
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
