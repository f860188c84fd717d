/*
 * Builds a horizontal box of icon, text column and trailing control, and moves that control
 * between the box and the text column as the width changes. Every resize runs placeTrailing, which
 * works out the width left for the texts and compares it with the least allowed. m_trailingBelow
 * records which of the two layouts holds the control at present, and must change together with the
 * move.
 */
#include "UI/Glass/GlassRow.h"

#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

GlassRow::GlassRow(const QString &title, std::optional<QString> subtitle,
                   std::optional<QString> systemImage, bool iconBadge, QWidget *trailing,
                   QWidget *parent)
    : QWidget(parent)
    , m_title(
          new GlassLabel(title, GlassFont::ui(14, QFont::Normal), GlassColor::textPrimary, this))
    , m_trailing(trailing)
{
    auto *row = new QHBoxLayout(this);
    m_row = row;
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(12);
    if (systemImage) {
        if (iconBadge) {
            m_icon = new GlassIconBadge(*systemImage, 32, std::nullopt, this);
        } else {
            m_icon = new GlassSymbolView(*systemImage, 18, GlassColor::icon, this);
            // One width for all plain symbols, so titles line up from row to row.
            m_icon->setFixedWidth(28);
        }
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }

    auto *text = new QVBoxLayout;
    m_text = text;
    text->setSpacing(2);
    text->setContentsMargins(0, 6, 0, 6);
    m_title->setSingleLine(Qt::ElideRight);
    m_title->setShadow(0.25);
    text->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new GlassLabel(*subtitle, GlassFont::ui(12, QFont::Normal),
                                    GlassColor::textSecondary, this);
        m_subtitle->setWrapping();
        m_subtitle->setShadow(0.25);
        text->addWidget(m_subtitle);
    }
    row->addLayout(text, 1);
    if (trailing) {
        // The row becomes the control's parent and so its owner.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    setMinimumHeight(int(minimumHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAccessibleName(subtitle ? title + QStringLiteral(", ") + *subtitle : title);
}

void GlassRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTrailing();
}

void GlassRow::placeTrailing()
{
    // A title alone is cut on one line instead, so without a subtitle the control stays beside it.
    if (!m_trailing || !m_subtitle)
        return;
    const QMargins margins = m_row->contentsMargins();
    const int trailingWidth = std::max(m_trailing->sizeHint().width(), m_trailing->minimumWidth());
    // With no icon, a row 400 wide and a control of 170 leave 400 - 4 - 4 - 12 - 170 = 210, under
    // 220, so the control goes below; at 160 exactly 220 is left and it stays beside.
    int besideText = width() - margins.left() - margins.right() - m_row->spacing() - trailingWidth;
    if (m_icon)
        besideText -= m_icon->sizeHint().width() + m_row->spacing();
    const bool below = besideText < leastTextWidth;
    // Without this check each resize would add another spacing and move the control again.
    if (below == m_trailingBelow)
        return;
    m_trailingBelow = below;
    if (below) {
        m_row->removeWidget(m_trailing);
        m_text->addSpacing(6);
        m_text->addWidget(m_trailing, 0, Qt::AlignLeft);
    } else {
        m_text->removeWidget(m_trailing);
        // With the control gone, the spacing is the column's last item. takeAt hands over its
        // ownership, hence the delete.
        delete m_text->takeAt(m_text->count() - 1); // the spacing above it
        m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
}
