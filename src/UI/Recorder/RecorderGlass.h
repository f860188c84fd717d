#pragma once

#include "Support/RawValue.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"

#include <QColor>
#include <optional>

class GlassSurfaceWidget;
class QWidget;

// The surfaces of the floating recorder.
enum class RecorderGlassRole { orb, header, panel };

template<>
struct RawValues<RecorderGlassRole>
{
    static constexpr std::array<std::pair<RecorderGlassRole, const char *>, 3> table{{
        {RecorderGlassRole::orb, "orb"},
        {RecorderGlassRole::header, "header"},
        {RecorderGlassRole::panel, "panel"},
    }};
};

// The recorder's glass. Linux has no system glass material, so every role
// is drawn with the kit's own surface, with its shadow.
namespace RecorderGlass {

struct Surface
{
    GlassSurfaceKind kind = GlassSurfaceKind::panel;
    std::optional<QColor> tint;
    bool operator==(const Surface &) const = default;
};

Surface surface(RecorderGlassRole role);
// A glass surface of the role in `shape`; its children stand on it.
GlassSurfaceWidget *make(RecorderGlassRole role, GlassShape shape, QWidget *parent);

} // namespace RecorderGlass
