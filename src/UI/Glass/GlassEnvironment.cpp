/*
 * Keeps a window's glass settings in a QObject that is reached through a dynamic property on the
 * host widget. install() attaches it and of() climbs from a view to the nearest one. A setter that
 * changes a value runs propagate(), which schedules repaints from the host down and then emits
 * changed(). A change in the desktop's accessibility preferences takes the same route.
 */
#include "UI/Glass/GlassEnvironment.h"

#include "Platform/Desktop/AccessibilityPreferences.h"

#include <QWidget>

namespace {
constexpr const char *environmentProperty = "velmora.glassEnvironment";
}

GlassEnvironment::GlassEnvironment(QObject *parent)
    : QObject(parent)
{
    connect(&AccessibilityPreferences::system(), &AccessibilityPreferences::changed, this,
            &GlassEnvironment::propagate);
}

GlassEnvironment *GlassEnvironment::install(QWidget *host)
{
    auto *environment = new GlassEnvironment(host);
    environment->m_host = host;
    // Stored as QObject * because of() reads that type back before casting it.
    host->setProperty(environmentProperty, QVariant::fromValue<QObject *>(environment));
    return environment;
}

const GlassEnvironment &GlassEnvironment::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(environmentProperty);
        // A widget without the property yields a null pointer, the cast stays null and the climb
        // goes on.
        if (auto *environment = qobject_cast<GlassEnvironment *>(value.value<QObject *>()))
            return *environment;
    }
    return defaults();
}

const GlassEnvironment &GlassEnvironment::defaults()
{
    // This one has no host, so its propagate() repaints nothing and just emits changed().
    static GlassEnvironment environment;
    return environment;
}

void GlassEnvironment::setWindowBackgroundStyle(std::optional<WindowBackgroundStyle> style)
{
    if (style == m_style)
        return;
    m_style = style;
    propagate();
}

void GlassEnvironment::setWindowTone(WindowTone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    propagate();
}

bool GlassEnvironment::reduceMotion() const
{
    // An override of false also wins over the desktop; nullopt is what falls through to it.
    return m_reduceMotion.value_or(AccessibilityPreferences::system().reduceMotion());
}

bool GlassEnvironment::reduceTransparency() const
{
    return m_reduceTransparency.value_or(AccessibilityPreferences::system().reduceTransparency());
}

void GlassEnvironment::overrideReduceMotion(std::optional<bool> value)
{
    if (value == m_reduceMotion)
        return;
    m_reduceMotion = value;
    propagate();
}

void GlassEnvironment::overrideReduceTransparency(std::optional<bool> value)
{
    if (value == m_reduceTransparency)
        return;
    m_reduceTransparency = value;
    propagate();
}

void GlassEnvironment::propagate()
{
    // Everything below the host reads the values when it paints.
    if (m_host) {
        m_host->update();
        const auto children = m_host->findChildren<QWidget *>();
        for (QWidget *child : children)
            child->update();
    }
    Q_EMIT changed();
}
