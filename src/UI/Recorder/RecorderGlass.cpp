/*
 * Maps a recorder role to a surface kind and tint, then builds the glass widget from that look and
 * names it after the role.
 */
#include "UI/Recorder/RecorderGlass.h"

#include "UI/Glass/GlassTokens.h"

namespace RecorderGlass {

Surface surface(RecorderGlassRole role)
{
    if (role == RecorderGlassRole::orb)
        return {GlassSurfaceKind::clear, std::nullopt};
    // The header and the panel share this look.
    return {GlassSurfaceKind::panel, whiteAt(0.22)};
}

GlassSurfaceWidget *make(RecorderGlassRole role, GlassShape shape, QWidget *parent)
{
    const Surface look = surface(role);
    auto *widget = new GlassSurfaceWidget(look.kind, shape, look.tint, true, parent);
    widget->setObjectName(QStringLiteral("recorder-glass-") + rawValue(role));
    return widget;
}

} // namespace RecorderGlass
