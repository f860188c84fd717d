/*
 * Builds the text lines the panels share, empties layouts ahead of a rebuild, and shows a count by
 * swapping in a new inner badge whenever the number changes.
 */
#include "UI/Main/Dictionary/PanelParts.h"

#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace PanelParts {

QWidget *emptyLine(const QString &text)
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 4, 0, 4);
    auto *label = new GlassLabel(text, GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                                 GlassColor::textTertiary);
    label->setWrapping();
    column->addWidget(label);
    return frame;
}

GlassLabel *rowText(const QString &text, const QColor &color, bool semibold)
{
    QFont font = GlassFont::face(QStringLiteral("Inter-Regular"), 14);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    auto *label = new GlassLabel(text, font, color);
    label->setSingleLine(Qt::ElideRight);
    return label;
}

void clear(QLayout *layout)
{
    // takeAt() leaves the widget a visible child of its parent, so it is hidden now and deleted
    // once control is back in the event loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clear(inner);
        }
        // For a nested layout the item is the layout itself, emptied just above.
        delete item;
    }
}

} // namespace PanelParts

CountBadge::CountBadge(qsizetype count, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    setCount(count);
}

void CountBadge::setCount(qsizetype count)
{
    // m_count starts at -1, so the constructor's call gets past this test even for 0 and title()
    // has a badge to read.
    if (count == m_count)
        return;
    m_count = count;
    auto *fresh = new GlassBadge(QString::number(count), std::nullopt, GlassBadge::Tone::neutral);
    if (m_badge) {
        // replaceWidget() hands back the old layout item for the caller to delete; the old badge
        // is deleted separately.
        delete layout()->replaceWidget(m_badge, fresh);
        delete m_badge;
    } else {
        layout()->addWidget(fresh);
    }
    m_badge = fresh;
}

QString CountBadge::title() const
{
    return m_badge->title();
}
