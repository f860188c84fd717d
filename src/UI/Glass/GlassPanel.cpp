/*
 * Lays out a section's rows in one vertical box and ties the panel's height to its width. Rows
 * with wrapping text need more height as they narrow, so a width change in resizeEvent makes the
 * parent layout ask sizeHint again, which then measures the rows at the new width.
 */
#include "UI/Glass/GlassPanel.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

GlassPanel::GlassPanel(Options options, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::panel,
                         GlassShape::roundedRectangle(options.cornerRadius), options.tint, true,
                         parent)
    , m_rows(new QVBoxLayout(this))
    , m_alignment(options.alignment)
{
    const int padding = int(std::lround(options.padding));
    m_rows->setContentsMargins(padding, padding, padding, padding);
    m_rows->setSpacing(int(std::lround(options.spacing)));
    // Maximum turns the size hint into a ceiling, so a hint that is too small would cut the rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

QSize GlassPanel::sizeHint() const
{
    QSize hint = GlassSurfaceWidget::sizeHint();
    // Only once shown: before, its width is not yet the one it gets.
    if (hasHeightForWidth() && isVisible() && width() > 0)
        hint.setHeight(std::max(hint.height(), heightForWidth(width())));
    return hint;
}

void GlassPanel::resizeEvent(QResizeEvent *event)
{
    GlassSurfaceWidget::resizeEvent(event);
    // A change of height alone is ignored, so the resize that follows a new hint doesn't ask for
    // another.
    if (hasHeightForWidth() && event->oldSize().width() != width())
        updateGeometry();
}

void GlassPanel::addRow(QWidget *row)
{
    // Leading rows stretch so their own content decides; centred rows keep their size.
    m_rows->addWidget(row, 0, m_alignment == Qt::AlignLeft ? Qt::Alignment() : m_alignment);
}

void GlassPanel::addRow(QLayout *row)
{
    m_rows->addLayout(row);
    // setAlignment finds only layouts already added, so it must follow addLayout.
    m_rows->setAlignment(row, m_alignment == Qt::AlignLeft ? Qt::Alignment() : m_alignment);
}

QHBoxLayout *centredRow(QWidget *content)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The content takes nearly all the width until its maximum stops it, then the stretches halve
    // the rest: capped at 400 in 600, it gets 100 on either side.
    row->addWidget(content, 100);
    row->addStretch(1);
    return row;
}
