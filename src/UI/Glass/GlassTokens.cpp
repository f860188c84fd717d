/*
 * Turns design tokens into Qt colours, gradients and fonts. A font request maps its weight to a
 * face name, and face() looks that name up in a fixed table for family and weight. registerFaces()
 * loads the font files and records the outcome in a process-wide table, which tabularDigits()
 * consults, so it has to run before tabular digits can be had. The colour helpers keep no state.
 */
#include "UI/Glass/GlassTokens.h"

#include "UI/Glass/GeneratedAssets.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QtGlobal>

#include <algorithm>

QColor withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return result;
}

QColor scaledOpacity(const QColor &color, double factor)
{
    // Multiplies where withOpacity() replaces: a tint at 0.5 scaled by 0.5 ends at 0.25. Results
    // above 1 are clamped there.
    return withOpacity(color, color.alphaF() * factor);
}

QLinearGradient RimGradient::gradient(const QRectF &bounds) const
{
    QLinearGradient gradient(QPointF(bounds.center().x(), bounds.top()),
                             QPointF(bounds.center().x(), bounds.bottom()));
    // The stops fall at 0, 0.5 and 1. A rim of 0.06 and 0.16 gives white at 0.06, 0.16 and 0.256
    // from top to bottom.
    const QList<double> opacities = stopOpacities();
    for (qsizetype i = 0; i < opacities.size(); ++i)
        gradient.setColorAt(double(i) / double(opacities.size() - 1), whiteAt(opacities[i]));
    return gradient;
}

namespace GlassFont {
namespace {

struct Face
{
    const char *name;
    const char *family;
    QFont::Weight weight;
    const char *file;
};

// The named faces and where the Debian font packages put them.
constexpr Face faces[] = {
    {"Manrope-SemiBold", "Manrope", QFont::DemiBold, "truetype/manrope/Manrope-SemiBold.ttf"},
    {"Manrope-Bold", "Manrope", QFont::Bold, "truetype/manrope/Manrope-Bold.ttf"},
    {"Manrope-ExtraBold", "Manrope", QFont::ExtraBold, "truetype/manrope/Manrope-ExtraBold.ttf"},
    {"Inter-Regular", "Inter", QFont::Normal, "opentype/inter/Inter-Regular.otf"},
    {"Inter-Medium", "Inter", QFont::Medium, "opentype/inter/Inter-Medium.otf"},
    {"Inter-SemiBold", "Inter", QFont::DemiBold, "opentype/inter/Inter-SemiBold.otf"},
};

// The faces of the same families with tabular digits, written at build time
// (tools/tabular-faces) because Qt 6.4 cannot switch the digit feature on.
struct TabularFace
{
    const char *family;
    const char *tabularFamily;
    const char *file;
};

constexpr TabularFace tabularFaces[] = {
    {"Inter", "Inter Tabular", "InterTabular-Regular.otf"},
    {"Inter", "Inter Tabular", "InterTabular-Medium.otf"},
    {"Inter", "Inter Tabular", "InterTabular-SemiBold.otf"},
    {"Manrope", "Manrope Tabular", "ManropeTabular-SemiBold.ttf"},
    {"Manrope", "Manrope Tabular", "ManropeTabular-Bold.ttf"},
    {"Manrope", "Manrope Tabular", "ManropeTabular-ExtraBold.ttf"},
};

// Holds whether each face was found, keyed by face name for the named faces and by file name for
// the tabular ones. An absent key reads as false, the same as a failed one.
QHash<QString, bool> &registeredFaces()
{
    static QHash<QString, bool> registered;
    return registered;
}

const Face *findFace(const QString &name)
{
    for (const Face &face : faces) {
        if (name == QLatin1String(face.name))
            return &face;
    }
    return nullptr;
}

} // namespace

QString displayFaceName(QFont::Weight weight)
{
    if (weight == QFont::Bold)
        return QStringLiteral("Manrope-Bold");
    if (weight == QFont::ExtraBold || weight == QFont::Black)
        return QStringLiteral("Manrope-ExtraBold");
    // Normal, Medium and lighter weights land here too, as the display family has no face below
    // SemiBold in the table.
    return QStringLiteral("Manrope-SemiBold");
}

QString uiFaceName(QFont::Weight weight)
{
    if (weight == QFont::Medium)
        return QStringLiteral("Inter-Medium");
    if (weight >= QFont::DemiBold)
        return QStringLiteral("Inter-SemiBold");
    return QStringLiteral("Inter-Regular");
}

QFont face(const QString &faceName, double size)
{
    // An unknown name is no error: it gives a font with no family set, at normal weight, and Qt
    // picks the typeface.
    const Face *found = findFace(faceName);
    QFont font(found ? QString::fromLatin1(found->family) : QString());
    font.setWeight(found ? found->weight : QFont::Normal);
    // Pixel sizes are whole numbers, so 12.5 is first rounded to 13. The point size set below then
    // replaces it: 12.5 * 72 / 96 = 9.375 points, which is 12.5 pixels at 96 dpi.
    font.setPixelSize(std::max(1, qRound(size)));
    // Fractional sizes (12.5) keep their exact value.
    if (qAbs(size - qRound(size)) > 0.01)
        font.setPointSizeF(size * 72.0 / 96.0);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QFont display(double size, QFont::Weight weight)
{
    return face(displayFaceName(weight), size);
}

QFont ui(double size, QFont::Weight weight)
{
    return face(uiFaceName(weight), size);
}

QFont tabularDigits(QFont font)
{
    const QString family = font.family();
    for (const TabularFace &face : tabularFaces) {
        // One registered file of the family is enough to switch; the weight stays as it was in the
        // font. A font already in a tabular family matches no entry and comes back unchanged.
        if (family == QLatin1String(face.family) &&
            registeredFaces().value(QString::fromLatin1(face.file))) {
            font.setFamily(QString::fromLatin1(face.tabularFamily));
            return font;
        }
    }
    return font;
}

QStringList registerFaces()
{
    QHash<QString, bool> &registered = registeredFaces();
    QStringList missing;
    const QStringList roots{QStringLiteral("/usr/share/fonts"),
                            QStringLiteral("/usr/local/share/fonts")};
    for (const Face &face : faces) {
        const QString name = QString::fromLatin1(face.name);
        // Found faces are skipped so that they are not loaded twice; missing ones are tried again
        // on each call, so the returned list is complete every time.
        if (registered.value(name))
            continue;
        bool found = false;
        for (const QString &root : roots) {
            const QString path = QDir(root).filePath(QString::fromLatin1(face.file));
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) {
                found = true;
                break;
            }
        }
        // Installed elsewhere, fontconfig still knows the family.
        if (!found)
            found = QFontDatabase::families().contains(QString::fromLatin1(face.family));
        // The family lookup above does not check the weight, so a face can count as found when
        // just another weight of its family is installed.
        registered.insert(name, found);
        if (!found)
            missing << name;
    }
    for (const TabularFace &face : tabularFaces) {
        const QString name = QString::fromLatin1(face.file);
        if (registered.value(name))
            continue;
        const auto path = GeneratedAssets::find(name);
        const bool found = path && QFontDatabase::addApplicationFont(*path) >= 0;
        registered.insert(name, found);
        if (!found)
            missing << name;
    }
    return missing;
}

} // namespace GlassFont

namespace GlassTokens {

bool fallbackRequested(const std::optional<QString> &value)
{
    return value && *value == QLatin1String("1");
}

bool forcesFallback()
{
    // A static local is set on the first call, so changing the variable later in the process has
    // no effect.
    static const bool value = fallbackRequested(
        qEnvironmentVariableIsSet("VELMORA_GLASS_FALLBACK")
            ? std::optional<QString>(qEnvironmentVariable("VELMORA_GLASS_FALLBACK"))
            : std::nullopt);
    return value;
}

QColor Grainient::color(std::uint32_t packed)
{
    // 0x214A52 gives red 33, green 74 and blue 82; bits above the lower 24 are ignored.
    return QColor(int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF), int(packed & 0xFF));
}

} // namespace GlassTokens
