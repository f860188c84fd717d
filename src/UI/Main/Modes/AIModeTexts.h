#pragma once

#include "Enhancement/AIMode.h"

#include <QLocale>

#include <optional>

// The words and numbers the AI modes editor shows for a mode. Texts are
// looked up when built; numbers are written in `locale`.
namespace AIModeTexts {

// "Czyszczenie" or "Przeróbka".
QString title(AIModeKind kind);
QString explanation(AIModeKind kind);
// The shipped mode with the same built-in key, or nothing.
std::optional<AIMode> shippedVersion(const AIMode &mode);
// "limit 2,5 s": the limit the mode runs with (clamped, 3 s when not a
// number), at most one decimal.
QString limitLabel(const AIMode &mode, const QLocale &locale);
// "1,5 s": the number as it is, at most one decimal.
QString secondsLabel(double seconds, const QLocale &locale);
// Whether a row shows the kind badge: not when the name only repeats the
// kind's title.
bool showsKindBadge(const AIMode &mode, const QLocale &locale);

} // namespace AIModeTexts
