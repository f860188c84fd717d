/*
 * Turns the enhancement fields of a dictation record into a small status value, and shows that
 * value either as a compact badge or as an icon with a sentence. HistoryAIStatus::of() classifies
 * the record once, and both widgets then work from the result without going back to the record.
 * The badge's size, fill and drawing are static functions, so a caller holding just a status and a
 * painter can draw it without creating a widget.
 */
#include "UI/Main/History/HistoryAIStatus.h"

#include "Enhancement/EnhancementOutcome.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QCache>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// The catalogue's "HistoryAIStatus" texts.
struct HistoryAIStatusTexts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryAIStatus)
};

// Blank text counts as absent, so callers test one condition: "  " gives nullopt and " x " gives
// "x".
std::optional<QString> trimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString value = text->trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

constexpr double chipHeight = 16;
constexpr double chipPadding = 6;
constexpr double chipGap = 3;
constexpr double crossSize = 7;

QFont chipFont()
{
    return GlassFont::ui(10, QFont::Bold);
}

} // namespace

QColor brightened(const QColor &color, double amount)
{
    // Each channel moves the given share of its distance to 1, while alpha stays: 0.4 with amount
    // 0.3 becomes 0.4 + 0.6 * 0.3 = 0.58. An amount between 0 and 1 keeps the result in range.
    return QColor::fromRgbF(float(color.redF() + (1 - color.redF()) * amount),
                            float(color.greenF() + (1 - color.greenF()) * amount),
                            float(color.blueF() + (1 - color.blueF()) * amount), color.alphaF());
}

HistoryAIStatus HistoryAIStatus::of(const DictationRecord &record)
{
    HistoryAIStatus status;
    // The presence of an enhanced text decides, even an empty one, and a note stored beside it is
    // then ignored.
    if (record.enhancedText) {
        status.kind = Kind::enhanced;
        status.mode = trimmed(record.enhancementMode);
        status.model = trimmed(record.enhancementModel);
        status.ms = record.enhancementMs;
        // Both sides are trimmed, so a rewrite that differs just in outer whitespace counts as
        // unchanged.
        status.unchanged = record.enhancedText->trimmed() == record.text.trimmed();
        return status;
    }
    if (const auto note = trimmed(record.enhancementNote)) {
        status.kind = Kind::skipped;
        // A record kept from before may hold the service's bare code.
        status.note = EnhancementFailure::noteInPlaceOfCode(*note).value_or(*note);
    }
    return status;
}

QString HistoryAIStatus::line() const
{
    switch (kind) {
    case Kind::none:
        return HistoryAIStatusTexts::tr("Bez AI");
    case Kind::skipped:
        return HistoryAIStatusTexts::tr("AI pominięte: %1").arg(note);
    case Kind::enhanced:
        break;
    }
    // Known parts are added in a fixed order, so a status with mode "X", no model, 840 ms and no
    // change reads "AI: X · 840 ms · bez zmian"; with no parts a general sentence stands in.
    QStringList parts;
    if (mode)
        parts.append(*mode);
    if (model)
        parts.append(*model == QLatin1String("velmora-ai") ? QStringLiteral("Velmora AI") : *model);
    if (ms)
        parts.append(HistoryAIStatusTexts::tr("%1 ms").arg(*ms));
    if (unchanged)
        parts.append(HistoryAIStatusTexts::tr("bez zmian"));
    if (parts.isEmpty())
        return HistoryAIStatusTexts::tr("Tekst poprawiony przez AI");
    return HistoryAIStatusTexts::tr("AI: %1").arg(parts.join(QStringLiteral(" \u00B7 ")));
}

// MARK: chip

HistoryAIChip::HistoryAIChip(const HistoryAIStatus &status, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (status.kind != HistoryAIStatus::Kind::none) {
        setToolTip(status.line());
        // An enhanced chip gives screen readers a short name and leaves mode, model and time to
        // the tooltip; a skipped one speaks its reason.
        setAccessibleName(status.kind == HistoryAIStatus::Kind::enhanced
                              ? QCoreApplication::translate("HistoryAIStatus", "Ma wersję AI")
                              : status.line());
    } else {
        hide();
    }
}

std::optional<QColor> HistoryAIChip::fill(HistoryAIStatus::Kind kind)
{
    switch (kind) {
    case HistoryAIStatus::Kind::enhanced:
        return withOpacity(GlassColor::accent, 0.6);
    case HistoryAIStatus::Kind::skipped:
        return withOpacity(GlassColor::warning, 0.55);
    case HistoryAIStatus::Kind::none:
        break;
    }
    return std::nullopt;
}

QSize HistoryAIChip::idealSize(const HistoryAIStatus &status)
{
    if (status.kind == HistoryAIStatus::Kind::none)
        return {0, 0};
    const QFontMetricsF metrics(chipFont());
    // Must measure with the font paintChipFace() draws with. Rounding up keeps the text from being
    // cut: an advance of 11.4 gives 23.4, so 24 wide, and with the cross 33.4, so 34.
    double width = 2 * chipPadding + metrics.horizontalAdvance(QStringLiteral("AI"));
    if (status.kind == HistoryAIStatus::Kind::skipped)
        width += chipGap + crossSize;
    return {int(std::ceil(width)), int(chipHeight)};
}

QSize HistoryAIChip::sizeHint() const
{
    return idealSize(m_status);
}

namespace {

void paintChipFace(QPainter &painter, const QRectF &box, const HistoryAIStatus &status,
                   const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const GlassShape capsule = GlassShape::capsule();
    painter.fillPath(capsule.path(box), color);
    GlassSurface::paintRim(painter, box, capsule, GlassColor::rim(0.4, 0.08));
    painter.setFont(chipFont());
    painter.setPen(whiteAt(0.95));
    const QRectF text = box.adjusted(chipPadding, 0, -chipPadding, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("AI"));
    if (status.kind == HistoryAIStatus::Kind::skipped) {
        // The cross is set from the right edge, so width gained by rounding goes into the gap: in
        // a box 34 wide the inner area ends at 28 and the cross spans 21 to 28.
        const QRectF cross(text.right() - crossSize, box.center().y() - crossSize / 2, crossSize,
                           crossSize);
        GlassSymbols::paint(painter, QStringLiteral("xmark"), cross, crossSize, whiteAt(0.95));
    }
    painter.restore();
}

} // namespace

void HistoryAIChip::paint(QPainter &painter, const QRectF &box, const HistoryAIStatus &status)
{
    const std::optional<QColor> color = fill(status.kind);
    if (!color)
        return;
    // Drawn once per look: every row of a scrolled list shows one.
    static QCache<QString, QPixmap> faces(8);
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The key holds what changes the pixels: kind, colour, size and pixel ratio. Position is left
    // out because the face is drawn at the origin and placed afterwards.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(int(status.kind))
                            .arg(color->rgba())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpr);
    if (const QPixmap *known = faces.object(key)) {
        painter.drawPixmap(box.topLeft(), *known);
        return;
    }
    // The pixmap is sized in device pixels, then given the ratio so that drawing stays in logical
    // units: 34 by 16 at 1.5 gives 51 by 24.
    QPixmap face((box.size() * dpr).toSize());
    face.setDevicePixelRatio(dpr);
    face.fill(Qt::transparent);
    {
        QPainter facePainter(&face);
        paintChipFace(facePainter, QRectF(QPointF(0, 0), box.size()), status, *color);
    }
    // The cache owns its copy and may evict it, so drawing uses the local pixmap.
    faces.insert(key, new QPixmap(face));
    painter.drawPixmap(box.topLeft(), face);
}

void HistoryAIChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_status);
}

// MARK: status line

HistoryAIStatusLine::Icon HistoryAIStatusLine::icon(const HistoryAIStatus &status,
                                                    const QString &modeSymbol)
{
    switch (status.kind) {
    case HistoryAIStatus::Kind::enhanced:
        return {modeSymbol, brightened(GlassColor::accent, 0.3)};
    case HistoryAIStatus::Kind::skipped:
        return {QStringLiteral("exclamationmark.triangle.fill"),
                brightened(GlassColor::warning, 0.3)};
    case HistoryAIStatus::Kind::none:
        break;
    }
    return {QStringLiteral("circle.slash"), GlassColor::textTertiary};
}

HistoryAIStatusLine::HistoryAIStatusLine(const HistoryAIStatus &status, const QString &modeSymbol,
                                         int lineLimit, QWidget *parent)
    : QWidget(parent)
{
    // The status is read here and not stored, so the line does not follow later changes to the
    // record.
    const Icon look = icon(status, modeSymbol);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *symbol = new GlassSymbolView(look.symbol, 11, look.color, this);
    row->addWidget(symbol, 0, Qt::AlignTop);
    m_text = new GlassLabel(status.line(), GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                            status.kind == HistoryAIStatus::Kind::none ? GlassColor::textSecondary
                                                                       : GlassColor::textPrimary,
                            this);
    m_text->setWrapping(lineLimit);
    m_text->setShadow(0.18, 4, 1);
    row->addWidget(m_text, 1);
    setAccessibleName(status.line());
}
