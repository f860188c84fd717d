/*
 * Stacks rows in one vertical layout on a glass surface whose kind follows the style; rows appear
 * in call order.
 */
#include "UI/Glass/GlassCard.h"

#include <cmath>

GlassCard::GlassCard(Options options, QWidget *parent)
    : GlassSurfaceWidget(
          options.style == Style::raised ? GlassSurfaceKind::raised : GlassSurfaceKind::card,
          GlassShape::roundedRectangle(options.cornerRadius), std::nullopt, false, parent)
    , m_style(options.style)
    , m_rows(new QVBoxLayout(this))
{
    const int padding = int(std::lround(options.padding));
    m_rows->setContentsMargins(padding, padding, padding, padding);
    m_rows->setSpacing(int(std::lround(options.spacing)));
    // Maximum caps the height at the hint, so a tall parent does not pull the rows apart.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void GlassCard::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

void GlassCard::addRow(QLayout *row)
{
    m_rows->addLayout(row);
}
