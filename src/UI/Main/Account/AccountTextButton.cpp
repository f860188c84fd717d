/*
 * Draws a text button by hand, with an optional symbol after the title. sizeHint and paintEvent
 * measure with the same labelFont and the same gaps, so the painted content fits the size asked
 * for; a change to one needs the same change in the other. Hover and the enabled state affect the
 * colour alone, never the size.
 */
#include "UI/Main/Account/AccountTextButton.h"

#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double symbolGap = 4;
constexpr double symbolSize = 12;

} // namespace

AccountTextButton::AccountTextButton(const QString &title, bool underlined,
                                     std::optional<QString> trailingSymbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_underlined(underlined)
    , m_symbol(std::move(trailingSymbol))
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont AccountTextButton::labelFont() const
{
    QFont font = GlassFont::face(QStringLiteral("Inter-Regular"), 12);
    font.setUnderline(m_underlined);
    return font;
}

QSize AccountTextButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // A title 50 wide with a symbol needs 50 + 2 + 4 + 12 = 68; paintEvent starts the symbol at
    // 56, after the same 2 and 4.
    double width = metrics.horizontalAdvance(text()) + 2;
    if (m_symbol)
        width += symbolGap + symbolSize;
    return {int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), symbolSize))) + 2};
}

void AccountTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color =
        underMouse() && isEnabled() ? GlassColor::textPrimary : GlassColor::textSecondary;
    // Applied after the hover choice, which already leaves a disabled button in the secondary
    // colour.
    if (!isEnabled())
        color = scaledOpacity(color, 0.45);
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(color);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    painter.drawText(QRectF(0, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    if (m_symbol)
        GlassSymbols::paint(painter, *m_symbol,
                            QRectF(textWidth + 2 + symbolGap, 0, symbolSize, height()), symbolSize,
                            color);
}

void AccountTextButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // The colour depends on underMouse, so entering and leaving each ask for a repaint.
    update();
}

void AccountTextButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}
