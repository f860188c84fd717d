/*
 * Draws a row of choices on a track and moves a pill between them with two springs, one for its x
 * and one for its width. GlassPickerLayout turns the segments' natural widths into rectangles, and
 * painting, hit testing and the pill's targets all use those same rectangles, so they agree at any
 * width. Mouse and keyboard input end in choose, which updates the selection and then emits
 * selectionWritten; setSelection called from outside emits nothing.
 */
#include "UI/Glass/GlassSegmentedPicker.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassBandedFill.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numeric>

namespace {
constexpr SpringParameters pillSpring{0.3, 0.82};
// Shared by measuring and painting; with two different fonts the titles would no longer fit their
// segments.
QFont segmentFont()
{
    return GlassFont::face(QStringLiteral("Inter-Medium"), 13);
}
} // namespace

namespace GlassPickerLayout {

double naturalWidth(const GlassSegment &segment)
{
    double width = QFontMetricsF(segmentFont()).horizontalAdvance(segment.title);
    if (segment.systemImage)
        width += symbolSize + symbolGap;
    // Rounded up so that the title isn't cut for a fraction: a title of 40.3 with a symbol gives
    // 40.3 + 12 + 6 + 2 * 14 = 86.3, so 87.
    return std::ceil(width + 2 * horizontalPadding);
}

// Segments of 50 and 70 need 120 + 2 + 2 * 3 = 128. With no segments only the padding remains, and
// no gap is counted as minus one.
double idealWidth(const QList<double> &naturalWidths)
{
    const double sum = std::accumulate(naturalWidths.begin(), naturalWidths.end(), 0.0);
    const double gaps = naturalWidths.isEmpty() ? 0 : gap * double(naturalWidths.size() - 1);
    return sum + gaps + 2 * padding;
}

QList<QRectF> segmentRects(const QList<double> &naturalWidths, double width, bool fillsWidth)
{
    QList<QRectF> rects;
    if (naturalWidths.isEmpty())
        return rects;
    const double ideal = idealWidth(naturalWidths);
    // Two segments of 50 and 70 in a width of 148 get 10 more each, so 60 and 80. Without
    // fillsWidth they keep their natural widths and the space to the right stays empty.
    double extra = 0;
    if (fillsWidth && width > ideal)
        extra = (width - ideal) / double(naturalWidths.size());
    // A picker narrower than ideal shrinks every segment alike.
    double shrink = 1;
    // Padding and gaps keep their size and only the segments give way. For 50 and 70 in a width of
    // 68, the room is 68 - 6 - 2 = 60 of 120, so they become 25 and 35. Below the width of padding
    // and gaps the room is held at zero, which keeps widths from turning negative.
    if (width < ideal) {
        const double content = ideal - 2 * padding - gap * double(naturalWidths.size() - 1);
        const double room = width - 2 * padding - gap * double(naturalWidths.size() - 1);
        shrink = std::max(0.0, room) / content;
    }
    double x = padding;
    for (const double natural : naturalWidths) {
        const double w = natural * shrink + extra;
        rects << QRectF(x, padding, w, segmentHeight);
        x += w + gap;
    }
    return rects;
}

} // namespace GlassPickerLayout

GlassSegmentedPicker::GlassSegmentedPicker(QList<GlassSegment> segments, QVariant selection,
                                           bool fillsWidth, QWidget *parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
    , m_selection(std::move(selection))
    , m_fillsWidth(fillsWidth)
    , m_pillX(new SpringValue(0, pillSpring, this))
    , m_pillWidth(new SpringValue(0, pillSpring, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(int(GlassPickerLayout::segmentHeight + 2 * GlassPickerLayout::padding));
    // The springs change over time by themselves, so each step has to ask for a repaint.
    connect(m_pillX, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    connect(m_pillWidth, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

QList<double> GlassSegmentedPicker::naturalWidths() const
{
    QList<double> widths;
    for (const GlassSegment &segment : m_segments)
        widths << GlassPickerLayout::naturalWidth(segment);
    return widths;
}

QList<QRectF> GlassSegmentedPicker::segmentRects() const
{
    return GlassPickerLayout::segmentRects(naturalWidths(), width(), m_fillsWidth);
}

// Compares by value; among segments with equal values the first wins, and -1 means that the
// selection matches none.
int GlassSegmentedPicker::selectedIndex() const
{
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].value == m_selection)
            return int(i);
    }
    return -1;
}

std::optional<QRectF> GlassSegmentedPicker::pillRect() const
{
    // The springs keep their last position when nothing is selected, so the match decides whether
    // there is a pill.
    if (selectedIndex() < 0)
        return std::nullopt;
    return QRectF(m_pillX->value(), GlassPickerLayout::padding, m_pillWidth->value(),
                  GlassPickerLayout::segmentHeight);
}

QSize GlassSegmentedPicker::sizeHint() const
{
    return {int(std::ceil(GlassPickerLayout::idealWidth(naturalWidths()))),
            int(GlassPickerLayout::segmentHeight + 2 * GlassPickerLayout::padding)};
}

QSize GlassSegmentedPicker::minimumSizeHint() const
{
    // A filling picker may shrink to 2 * 3 + 40 = 46 wide, its titles cut to fit; any other asks
    // for its full ideal width.
    return m_fillsWidth ? QSize(int(2 * GlassPickerLayout::padding) + 40, sizeHint().height())
                        : sizeHint();
}

void GlassSegmentedPicker::setSelection(const QVariant &selection)
{
    // Read before the selection is replaced. The pill slides only from a place where it was
    // showing; without one it would glide in from zero or from a choice long gone.
    const bool hadPill = selectedIndex() >= 0;
    m_selection = selection;
    movePill(hadPill && m_pillPlaced && !GlassEnvironment::of(this).reduceMotion());
    // Needed even when the pill doesn't move: the title colours change, and an unmatched selection
    // has to remove the pill.
    update();
}

void GlassSegmentedPicker::movePill(bool animated)
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    const QRectF target = segmentRects().value(index);
    m_pillX->setTarget(target.x(), animated);
    m_pillWidth->setTarget(target.width(), animated);
    m_pillPlaced = true;
}

void GlassSegmentedPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Jumps instead of sliding, so the pill stays on its segment while the widget is being
    // resized. The first resize also gives it its first place.
    movePill(false);
}

// Tests the capsule and not the rectangle, so the gaps, the padding and the cut-off corners give
// -1.
int GlassSegmentedPicker::segmentAt(const QPointF &point) const
{
    const QList<QRectF> rects = segmentRects();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (GlassShape::capsule().path(rects[i]).contains(point))
            return int(i);
    }
    return -1;
}

void GlassSegmentedPicker::choose(int index)
{
    if (index < 0 || index >= m_segments.size())
        return;
    const QVariant value = m_segments[index].value;
    // Selected before the signal, so listeners already see the new choice, and one that passes the
    // value back to setSelection causes no loop.
    setSelection(value);
    Q_EMIT selectionWritten(value);
}

void GlassSegmentedPicker::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
}

void GlassSegmentedPicker::mouseReleaseEvent(QMouseEvent *event)
{
    // A choice needs press and release on the same segment; releasing elsewhere cancels it.
    if (event->button() == Qt::LeftButton && m_pressed >= 0 &&
        segmentAt(event->position()) == m_pressed)
        choose(m_pressed);
    m_pressed = -1;
}

void GlassSegmentedPicker::keyPressEvent(QKeyEvent *event)
{
    const int index = selectedIndex();
    // With nothing selected either arrow picks the first segment. At the ends the index stays put
    // but is still written again; an empty picker asks for 0, which choose turns down.
    if (event->key() == Qt::Key_Left)
        choose(index < 0 ? 0 : std::max(0, index - 1));
    else if (event->key() == Qt::Key_Right)
        choose(index < 0 ? 0 : std::min(int(m_segments.size()) - 1, index + 1));
    else
        QWidget::keyPressEvent(event);
}

void GlassSegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const GlassShape capsule = GlassShape::capsule();
    const GlassEnvironment &environment = GlassEnvironment::of(this);
    const GlassLook track =
        GlassSurface::look({GlassSurfaceKind::track, std::nullopt, false,
                            environment.reduceTransparency(), environment.windowTone()});
    // Painted from back to front: track, pill, titles, and the track's rim last so that it lies
    // over them.
    GlassSurface::paintBackground(painter, bounds, capsule, track);

    if (const auto pill = pillRect()) {
        GlassSurface::paintShadow(painter, *pill, capsule, {blackAt(0.18), 4, 2});
        GlassBandedFill::fillShape(painter, *pill, capsule, whiteAt(0.24));
        GlassSurface::paintRim(painter, *pill, capsule, GlassColor::rim(0.5, 0.08));
    }

    const QList<QRectF> rects = segmentRects();
    const int selected = selectedIndex();
    const QFont font = segmentFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const GlassSegment &segment = m_segments[i];
        const QColor color = i == selected ? GlassColor::textPrimary : GlassColor::textSecondary;
        const QRectF content = rects[i].adjusted(GlassPickerLayout::horizontalPadding, 0,
                                                 -GlassPickerLayout::horizontalPadding, 0);
        const double symbolPart =
            segment.systemImage ? GlassPickerLayout::symbolSize + GlassPickerLayout::symbolGap : 0;
        // In a squeezed segment the padding alone can exceed the width, so the space for the title
        // is held at zero or more.
        const QString title = metrics.elidedText(segment.title, Qt::ElideRight,
                                                 std::max(0.0, content.width() - symbolPart));
        const double total = symbolPart + metrics.horizontalAdvance(title);
        // Symbol and title are centred as one block. With a symbol, a title of 30 and the centre
        // at 50, the block is 18 + 30 = 48 wide: the symbol starts at 26 and the title at 44.
        double x = content.center().x() - total / 2;
        if (segment.systemImage) {
            GlassSymbols::paint(
                painter, *segment.systemImage,
                QRectF(x, content.top(), GlassPickerLayout::symbolSize, content.height()),
                GlassPickerLayout::symbolSize, color);
            x += symbolPart;
        }
        painter.setPen(color);
        // One extra unit of width keeps rounding from clipping the last letter.
        painter.drawText(QRectF(x, content.top(), total - symbolPart + 1, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    GlassSurface::paintRim(painter, bounds, capsule, track.rim);
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(GlassColor::highlight, 0.5), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule.path(bounds.adjusted(1.5, 1.5, -1.5, -1.5)));
    }
}
