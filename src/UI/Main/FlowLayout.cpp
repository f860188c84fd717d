/*
 * Lays items out in wrapping lines, and wraps such a layout in a widget that hints its height.
 * Size hints, height for width and placement all gather the items' ideal sizes, drop the hidden
 * ones and run the same arrangement, so a measured height matches the lines later placed. The
 * widget asks for a new layout when its width changes, as that can change the number of lines.
 */
#include "UI/Main/FlowLayout.h"

#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(int spacing, QWidget *parent)
    : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items but not their widgets, which belong to the parent widget.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

// With width 100, spacing 8 and items 40, 40 and 30 wide and 20 high, the first two start at 0 and
// 48. The third would end at 96 + 30 = 126, so it goes to (0, 28), and the size is 100 x 48.
// Unlimited, it is 126 x 20.
FlowLayout::Arrangement FlowLayout::arrange(int width, const QList<QSize> &idealSizes, int spacing)
{
    const bool unlimited = width < 0;
    Arrangement result;
    result.origins.reserve(idealSizes.size());
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int widest = 0;
    for (const QSize &ideal : idealSizes) {
        if (x > 0 && !unlimited && x + ideal.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        result.origins.append(QPoint(x, y));
        x += ideal.width() + spacing;
        // x already includes the gap after the item, which does not count as width.
        widest = std::max(widest, x - spacing);
        lineHeight = std::max(lineHeight, ideal.height());
    }
    result.size = QSize(unlimited ? widest : width, idealSizes.isEmpty() ? 0 : y + lineHeight);
    return result;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Gives null past the end, which is how Qt's loops over a layout know to stop.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QSize> FlowLayout::idealSizes() const
{
    QList<QSize> sizes;
    sizes.reserve(m_items.size());
    // A hidden item gets an invalid size instead of being skipped, so that indexes still match
    // m_items.
    for (const QLayoutItem *item : m_items)
        sizes.append(item->isEmpty() ? QSize() : item->sizeHint());
    return sizes;
}

int FlowLayout::contentWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return std::max(0, width - margins.left() - margins.right());
}

// Hidden widgets take no room, so they are left out of the arrangement.
namespace {
QList<QSize> visibleOnly(const QList<QSize> &sizes)
{
    QList<QSize> visible;
    for (const QSize &size : sizes)
        if (size.isValid())
            visible.append(size);
    return visible;
}
} // namespace

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSize size = arrange(-1, visibleOnly(idealSizes()), spacing()).size;
    return size.grownBy(margins);
}

QSize FlowLayout::minimumSize() const
{
    // The widest single item: anything narrower would overflow every line.
    QSize widest;
    // Width and height grow separately and may come from different items.
    for (const QSize &size : visibleOnly(idealSizes()))
        widest = widest.expandedTo(size);
    return widest.grownBy(contentsMargins());
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return arrange(contentWidth(width), visibleOnly(idealSizes()), spacing()).size.height() +
           margins.top() + margins.bottom();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QSize> sizes = idealSizes();
    const Arrangement arrangement = arrange(inner.width(), visibleOnly(sizes), spacing());
    // `next` counts visible items only. If the second of three is hidden, the third takes
    // origins[1].
    qsizetype next = 0;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!sizes[i].isValid())
            continue;
        m_items[i]->setGeometry(QRect(inner.topLeft() + arrangement.origins[next++], sizes[i]));
    }
}

FlowFrame::FlowFrame(FlowLayout *flow, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
{
    setLayout(flow);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize FlowFrame::sizeHint() const
{
    // A modest width, so one long line of chips never widens its column.
    constexpr int widestHint = 360;
    const QSize natural = m_flow->sizeHint();
    const int hintWidth = std::min(natural.width(), widestHint);
    // Uses the real width once there is one above 20 px, else the hinted one.
    const int width = this->width() > 20 ? this->width() : hintWidth;
    return {hintWidth, m_flow->heightForWidth(width)};
}

void FlowFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The hint does not depend on the height, so a change of height alone needs no new layout.
    if (event->oldSize().width() != width())
        updateGeometry();
}
