#pragma once

#include <QColor>

// The brand palette. The aliases keep their historic names; their hues are
// those of the entries they point at.
namespace PevrinColor {

inline const QColor abyss{0x10, 0x27, 0x2C};
inline const QColor petrol{0x21, 0x4A, 0x52};
inline const QColor glacier{0x9F, 0xE6, 0xDC};
inline const QColor fog{0xB7, 0xCC, 0xCB};
inline const QColor salt{0xF2, 0xF7, 0xF4};
inline const QColor record{0xF2, 0x78, 0x78};
inline const QColor tide{0x2F, 0x8F, 0x88};

inline const QColor brandViolet = tide;
inline const QColor brandPink = fog;
inline const QColor brandOrange = glacier;
inline const QColor recordRed = record;

} // namespace PevrinColor
