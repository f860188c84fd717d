/*
 * Maps each backdrop style to its stored text and back, with rawValue as the single table: parsing
 * and hashing both go through it. A new style needs a case in rawValue and an entry in allCases,
 * or fromRawValue will not find it.
 */
#include "App/Settings/WindowBackgroundStyle.h"

#include <QHash>
#include <QtGlobal>

namespace WindowBackgroundStyles {

const QList<WindowBackgroundStyle> &allCases()
{
    static const QList<WindowBackgroundStyle> cases{
        WindowBackgroundStyle::aurora, WindowBackgroundStyle::dusk, WindowBackgroundStyle::velmora,
        WindowBackgroundStyle::velmoraLight};
    return cases;
}

QString rawValue(WindowBackgroundStyle style)
{
    switch (style) {
    case WindowBackgroundStyle::aurora:
        return QStringLiteral("aurora");
    case WindowBackgroundStyle::dusk:
        return QStringLiteral("dusk");
    case WindowBackgroundStyle::velmora:
        return QStringLiteral("velmora");
    case WindowBackgroundStyle::velmoraLight:
        return QStringLiteral("velmoraLight");
    }
    // Reached only by a value outside the enum, such as a cast from a stray integer; behaviour is
    // then undefined.
    Q_UNREACHABLE();
}

std::optional<WindowBackgroundStyle> fromRawValue(const QString &text)
{
    for (const WindowBackgroundStyle style : allCases()) {
        if (rawValue(style) == text)
            return style;
    }
    return std::nullopt;
}

std::optional<WindowBackgroundStyle> previewOverride()
{
    if (!qEnvironmentVariableIsSet("VELMORA_WINDOW_BG"))
        return std::nullopt;
    // An unknown name gives nothing too, so a caller cannot tell it from an unset variable.
    return fromRawValue(qEnvironmentVariable("VELMORA_WINDOW_BG"));
}

} // namespace WindowBackgroundStyles

size_t qHash(WindowBackgroundStyle style, size_t seed) noexcept
{
    return qHash(WindowBackgroundStyles::rawValue(style), seed);
}
