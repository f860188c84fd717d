/*
 * Works out two desktop wishes, from environment overrides first and GNOME settings second, and
 * keeps them in an object that signals when they change. The gsettings tool runs only for a wish
 * without an override, and not at all in a test host. The sources yield optionals, so a setting
 * that is off stays distinct from one that gave no answer until resolve settles both to a plain
 * bool.
 */
#include "Platform/Desktop/AccessibilityPreferences.h"

#include <QProcess>
#include <QtGlobal>

namespace {

std::optional<QString> environmentText(const char *name)
{
    // A variable set to nothing still counts as an override: it gives an empty text, which resolve
    // reads as off.
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

// One GNOME setting through the gsettings tool; nothing when the desktop
// has no such key or the tool is missing.
std::optional<bool> gnomeFlag(const QString &schema, const QString &key)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    // Blocks the calling thread, so the first use of system() can wait here once for each wish.
    if (!process.waitForFinished(800) || process.exitCode() != 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

AccessibilityPreferences::Values readDesktop()
{
    const auto motionOverride = environmentText("VELMORA_REDUCE_MOTION");
    const auto transparencyOverride = environmentText("VELMORA_REDUCE_TRANSPARENCY");
    // Test hosts never ask the desktop: their look must not depend on it.
    const bool askDesktop = !qEnvironmentVariableIsSet("VELMORA_TEST_HOST");
    std::optional<bool> desktopMotion;
    std::optional<bool> desktopTransparency;
    if (askDesktop && !motionOverride) {
        // The key says that animations run, the wish that they should not, so the value is
        // inverted: `false` gives reduceMotion true.
        if (const auto animations = gnomeFlag(QStringLiteral("org.gnome.desktop.interface"),
                                              QStringLiteral("enable-animations")))
            desktopMotion = !*animations;
    }
    if (askDesktop && !transparencyOverride) {
        // The high-contrast setting is taken as the wish for less transparency, without inversion.
        desktopTransparency = gnomeFlag(QStringLiteral("org.gnome.desktop.a11y.interface"),
                                        QStringLiteral("high-contrast"));
    }
    return {AccessibilityPreferences::resolve(motionOverride, desktopMotion),
            AccessibilityPreferences::resolve(transparencyOverride, desktopTransparency)};
}

} // namespace

AccessibilityPreferences &AccessibilityPreferences::system()
{
    static AccessibilityPreferences preferences(readDesktop());
    return preferences;
}

AccessibilityPreferences::AccessibilityPreferences(Values values, QObject *parent)
    : QObject(parent)
    , m_values(values)
{}

void AccessibilityPreferences::setValues(Values values)
{
    if (values == m_values)
        return;
    m_values = values;
    Q_EMIT changed();
}

bool AccessibilityPreferences::resolve(const std::optional<QString> &override,
                                       std::optional<bool> desktop)
{
    if (override)
        return *override == QLatin1String("1");
    return desktop.value_or(false);
}
