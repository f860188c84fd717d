/*
 * Draws and animates one entry of a model or route list. ModelRowLook::paint needs just a painter,
 * a rectangle and a ModelRowContent, so it works without a widget per entry. SelectionFade holds
 * the spring behind a moving selection and turns it into a weight for a given key. ModelRow is the
 * button form: it keeps its content, hover state and weight, hands them to paint, and lets its
 * owner move the weight through setSelectionWeight.
 */
#include "UI/Main/Models/ModelRow.h"

#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ModelRowLook {
namespace {

QFont nameFont(bool selected)
{
    return GlassFont::ui(13, selected ? QFont::DemiBold : QFont::Normal);
}

QFont detailFont(bool isID)
{
    if (!isID)
        return GlassFont::ui(11, QFont::Normal);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    return mono;
}

QFont trailingFont()
{
    return GlassFont::ui(12, QFont::Normal);
}

} // namespace

// Symbols other than bolt.fill are read out as Velmora AI, and paint splits the symbol's colour
// the same way. A third symbol needs a branch in both places.
QString symbolLabel(const QString &symbol)
{
    return symbol == QLatin1String("bolt.fill")
               ? QCoreApplication::translate("ModelRow", "Polecany")
               : QStringLiteral("Velmora AI");
}

void paint(QPainter &painter, const QRectF &rect, const ModelRowContent &content, bool hovered,
           bool enabled, std::optional<double> selection)
{
    // A given weight wins over content.isSelected. The clamp keeps the opacities computed below
    // within 0 to 1, whatever a caller passes.
    const double selected =
        std::clamp(selection.value_or(content.isSelected ? 1.0 : 0.0), 0.0, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = enabled ? 1.0 : 0.5;
    painter.setOpacity(opacity);
    QPainterPath shape;
    shape.addRoundedRect(rect, 12, 12);
    if (hovered && enabled && selected < 1)
        painter.fillPath(shape, whiteAt(0.06));
    if (selected > 0) {
        // setOpacity replaces the previous value, so the base opacity is multiplied in each time:
        // a disabled entry at weight 0.4 draws its selection at 0.5 * 0.4 = 0.2.
        painter.setOpacity(opacity * selected);
        painter.fillPath(shape, whiteAt(0.14));
        QLinearGradient rim(rect.topLeft(), rect.bottomLeft());
        rim.setColorAt(0, whiteAt(0.35));
        rim.setColorAt(1, whiteAt(0.06));
        painter.setPen(QPen(QBrush(rim), 1));
        // The 1 wide pen is centred on its path. Half a pixel of inset keeps the rim inside the
        // filled shape, and the radius shrinks by the same half.
        QPainterPath inner;
        inner.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
        painter.drawPath(inner);
    }

    const QRectF box = rect.adjusted(10, 8, -10, -8);
    double x = box.left();
    const double markSize = 15;
    const QRectF mark(x, box.top(), markSize, box.height());
    // The check fades in over the empty circle as the selection arrives.
    if (selected < 1) {
        painter.setOpacity(opacity * (1 - selected));
        GlassSymbols::paint(painter, QStringLiteral("circle"), mark, markSize,
                            GlassColor::textTertiary);
    }
    if (selected > 0) {
        painter.setOpacity(opacity * selected);
        GlassSymbols::paint(painter, QStringLiteral("checkmark.circle.fill"), mark, markSize,
                            GlassColor::toggle);
    }
    // Back to the base opacity, or the text would be drawn as faint as the mark in the middle of a
    // fade.
    painter.setOpacity(opacity);
    x += markSize + 12;

    const QFont trailing = trailingFont();
    const double trailingWidth = content.trailing.isEmpty()
                                     ? 0
                                     : QFontMetricsF(trailing).horizontalAdvance(content.trailing);
    // With a rect 240 wide starting at 0, the box runs from 10 to 230 and the text starts at 37. A
    // trailing text 40 wide ends the text at 182, which leaves 145.
    const double textRight = box.right() - (trailingWidth > 0 ? trailingWidth + 8 : 0);
    const double textWidth = std::max(0.0, textRight - x);

    // The weight of the font follows the content, not the fade, so it switches at once while the
    // mark is still moving.
    const QFont name = nameFont(content.isSelected);
    const QFont detail = detailFont(content.detailIsID);
    const double nameHeight = QFontMetricsF(name).height();
    const double detailHeight = QFontMetricsF(detail).height();
    // The detail's height counts even when the detail is empty, so names sit at the same height in
    // every row.
    const double top = box.center().y() - (nameHeight + 2 + detailHeight) / 2;

    // The symbol's gap and width are taken off before eliding, so a long name is cut short and the
    // symbol still fits behind it.
    const double symbolSpace = content.symbol ? 6 + 9 : 0;
    const QString shownName = QFontMetricsF(name).elidedText(
        content.name, Qt::ElideRight, std::max(0.0, textWidth - symbolSpace));
    painter.setFont(name);
    painter.setPen(GlassColor::textPrimary);
    painter.drawText(QRectF(x, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     shownName);
    if (content.symbol) {
        const double after = x + QFontMetricsF(name).horizontalAdvance(shownName) + 6;
        const QColor color = *content.symbol == QLatin1String("bolt.fill") ? GlassColor::warning
                                                                           : GlassColor::toggle;
        GlassSymbols::paint(painter, *content.symbol, QRectF(after, top, 9, nameHeight), 9, color);
    }
    painter.setFont(detail);
    painter.setPen(GlassColor::textSecondary);
    painter.drawText(QRectF(x, top + nameHeight + 2, textWidth, detailHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(detail).elidedText(content.detail, Qt::ElideRight, textWidth));
    if (trailingWidth > 0) {
        painter.setFont(trailing);
        painter.drawText(
            QRectF(box.right() - trailingWidth, box.top(), trailingWidth + 1, box.height()),
            Qt::AlignRight | Qt::AlignVCenter, content.trailing);
    }
    painter.restore();
}

} // namespace ModelRowLook

SelectionFade::SelectionFade(QObject *parent)
    : QObject(parent)
    , m_amount(1.0, spring)
{
    connect(&m_amount, &SpringValue::changed, this, &SelectionFade::changed);
}

// The keys change before the spring does, so whoever repaints on changed already reads the new
// pair. A selection arriving in the middle of a fade from A to B makes B the previous key at full
// weight, and A drops to 0.
void SelectionFade::select(const QString &key, bool animated)
{
    if (m_current == key)
        return;
    const bool moves = animated && m_current.has_value();
    m_previous = moves ? m_current : std::nullopt;
    m_current = key;
    m_amount.setTarget(0.0, false);
    m_amount.setTarget(1.0, moves);
    Q_EMIT changed();
}

// During a move the two weights add up to 1: at 0.3 the new entry has 0.3 and the one before 0.7.
// Other keys get 0, as does every key before the first select.
double SelectionFade::weight(const QString &key) const
{
    const double amount = std::clamp(m_amount.value(), 0.0, 1.0);
    if (m_current == key)
        return amount;
    if (m_previous == key)
        return 1 - amount;
    return 0;
}

ModelRow::ModelRow(ModelRowContent content, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCheckable(false);
    setContent(std::move(content));
}

// Resets the weight to what the content says, so a caller in the middle of a fade has to set its
// own weight after this call.
void ModelRow::setContent(ModelRowContent content)
{
    m_content = std::move(content);
    m_selection = m_content.isSelected ? 1 : 0;
    QString name = m_content.name;
    if (m_content.symbol)
        name += QStringLiteral(", ") + ModelRowLook::symbolLabel(*m_content.symbol);
    setAccessibleName(name);
    setAccessibleDescription(m_content.detail);
    update();
}

void ModelRow::setSelectionWeight(double weight)
{
    if (weight == m_selection)
        return;
    m_selection = weight;
    update();
}

QSize ModelRow::sizeHint() const
{
    return {240, ModelRowLook::height};
}

void ModelRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ModelRowLook::paint(painter, QRectF(rect()), m_content, m_hovered, isEnabled(), m_selection);
}

void ModelRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void ModelRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}
