/*
 * Stacks an icon badge, a large figure and a caption on a glass surface, and keeps the accessible
 * name in step with the figure. The title is held in the caption label, from which setValue()
 * reads it back.
 */
#include "UI/Glass/GlassStatTile.h"

#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"

#include <QVBoxLayout>

GlassStatTile::GlassStatTile(const QString &title, const QString &value, const QString &systemImage,
                             std::optional<QColor> tint, GlassSurfaceKind surface, QWidget *parent)
    : GlassSurfaceWidget(surface, GlassShape::roundedRectangle(22), std::nullopt, true, parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);
    // Left alignment keeps the layout from stretching the badge across the tile.
    stack->addWidget(new GlassIconBadge(systemImage, 28, tint, this), 0, Qt::AlignLeft);

    QFont figure = GlassFont::display(30, QFont::Bold);
    m_value = new GlassLabel(value, figure, GlassColor::textPrimary, this);
    m_value->setSingleLine(Qt::ElideRight);
    m_value->setMinimumScale(0.6);
    stack->addWidget(m_value);

    m_caption =
        new GlassLabel(title, GlassFont::ui(12, QFont::Normal), GlassColor::textSecondary, this);
    m_caption->setWrapping(2);
    stack->addWidget(m_caption);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setAccessibleName(value + QLatin1Char(' ') + title);
}

void GlassStatTile::setValue(const QString &value)
{
    m_value->setText(value);
    // Rebuilt in the constructor's order, figure first: 42 and Songs become 42 Songs.
    setAccessibleName(value + QLatin1Char(' ') + m_caption->text());
}
