#pragma once

#include <QList>
#include <QString>

#include <optional>

// The backdrop the user picked for the main and onboarding windows. The
// settings store it by its raw value.
enum class WindowBackgroundStyle { aurora, dusk, velmora, velmoraLight };

namespace WindowBackgroundStyles {

// The four styles in declaration order.
const QList<WindowBackgroundStyle> &allCases();

QString rawValue(WindowBackgroundStyle style);

// Exact, case-sensitive match against the raw values; nothing otherwise.
std::optional<WindowBackgroundStyle> fromRawValue(const QString &text);

// VELMORA_WINDOW_BG parsed as a raw value, read on every call.
std::optional<WindowBackgroundStyle> previewOverride();

} // namespace WindowBackgroundStyles

size_t qHash(WindowBackgroundStyle style, size_t seed = 0) noexcept;

// How dark the backdrop (backgroundDim) and the glass panels (panelSmoke)
// are drawn. The defaults are the standard tone.
struct WindowTone
{
    int backgroundDim = 10;
    int panelSmoke = 20;

    bool operator==(const WindowTone &) const = default;
};
