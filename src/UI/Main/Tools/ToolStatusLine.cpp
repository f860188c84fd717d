/*
 * Shows an icon beside a wrapping text and styles both from one tone. look() maps the tone to a
 * symbol and two colours, and setStatus() applies them. The constructor creates both children with
 * placeholder looks and ends in setStatus(), so the first status takes the same path as later
 * ones.
 */
#include "UI/Main/Tools/ToolStatusLine.h"

#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>

#include <cmath>

ToolStatusLine::Look ToolStatusLine::look(InlineStatus::Tone tone)
{
    switch (tone) {
    case InlineStatus::Tone::neutral:
        return {QStringLiteral("info.circle"), GlassColor::textSecondary,
                GlassColor::textSecondary};
    case InlineStatus::Tone::success:
        return {QStringLiteral("checkmark.circle.fill"), GlassColor::success,
                GlassColor::textPrimary};
    case InlineStatus::Tone::error:
        return {QStringLiteral("exclamationmark.triangle.fill"), GlassColor::destructive,
                GlassColor::textPrimary};
    }
    // Reached only for a value outside the listed tones; the result has an empty symbol name and
    // invalid colours.
    return {};
}

ToolStatusLine::ToolStatusLine(const QString &text, InlineStatus::Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_symbol(new GlassSymbolView(QString(), 11, Qt::white, this))
    , m_text(new GlassLabel(text, GlassFont::ui(12, QFont::Normal), Qt::white, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_text->setWrapping();
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The symbol sits centred on the first line of text.
    const double firstLine = std::ceil(QFontMetricsF(m_text->font()).height());
    const int top = int(std::lround((firstLine - 11) / 2.0));
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_symbol->setContentsMargins(0, top, 0, 0);
    m_symbol->setFixedSize(11, 11 + top);
    row->addWidget(m_text, 1);
    setStatus(text, tone);
}

void ToolStatusLine::setStatus(const QString &text, InlineStatus::Tone tone)
{
    const Look l = look(tone);
    m_symbol->setSystemImage(l.symbol);
    m_symbol->setColor(l.symbolColor);
    m_text->setText(text);
    m_text->setColor(l.textColor);
    setAccessibleName(text);
}
