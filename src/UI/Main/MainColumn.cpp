#include "UI/Main/MainColumn.h"

#include "UI/Glass/BackdropPainting.h"
#include "UI/Glass/DuskBackground.h"
#include "UI/Glass/DuskWindowModifier.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QOpenGLWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

MainColumnFrame::MainColumnFrame(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    m_row->setSpacing(0);
    content->setParent(this);
    content->setMaximumWidth(maximumColumnWidth);
    m_row->addStretch(0);
    m_row->addWidget(content, 1);
    m_row->addStretch(0);
}

int MainColumnFrame::barShare(int width) const
{
    const QWidget *viewport = parentWidget();
    const auto *area =
        viewport ? qobject_cast<const QScrollArea *>(viewport->parentWidget()) : nullptr;
    if (!area || area->widget() != this || !area->widgetResizable())
        return 0;
    return std::clamp(area->maximumViewportSize().width() - width, 0, sidePadding);
}

int MainColumnFrame::heightForWidth(int width) const
{
    // The area asks at the widths it tries with and without its bar: each
    // is answered with the margin that width would have, so the column's
    // height, and with it the bar's need, is the same at all of them.
    const int laidShare = sidePadding - m_row->contentsMargins().right();
    return QWidget::heightForWidth(width + barShare(width) - laidShare);
}

void MainColumnFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int right = sidePadding - barShare(width());
    if (m_row->contentsMargins().right() == right)
        return;
    m_row->setContentsMargins(sidePadding, 0, right, 0);
    m_row->activate();
}

namespace {

constexpr int topFade = 14;
constexpr int bottomFade = 24;

// Between the backdrop and the content only the glass surfaces and the
// widgets that fill their background draw anything; the rest are containers
// (the pages, their holders, frameless scroll areas).
bool drawsBehindContent(const QWidget *widget)
{
    return widget->autoFillBackground() || widget->testAttribute(Qt::WA_StyledBackground) ||
           dynamic_cast<const BackdropPainting *>(widget) != nullptr;
}

// Paints `widget` alone (no children) where it lies under `area` (window
// coordinates) into `painter`, whose origin is the area's top left. Drawn
// here, not through QWidget::render: that sends the whole window's pending
// moves and resizes first, a walk over every page's widgets on each call.
void paintOwn(QPainter &painter, QWidget *widget, const QRect &area)
{
    if (!drawsBehindContent(widget))
        return;
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    const QRect local = area.translated(-origin).intersected(widget->rect());
    if (local.isEmpty())
        return;
    painter.save();
    painter.translate(origin - area.topLeft());
    painter.setClipRect(local);
    if (widget->autoFillBackground())
        painter.fillRect(local, widget->palette().brush(widget->backgroundRole()));
    if (widget->testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption option;
        option.initFrom(widget);
        widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
    }
    if (auto *backdrop = dynamic_cast<BackdropPainting *>(widget))
        backdrop->paintBackdrop(painter);
    painter.restore();
}

// The widget and everything on it, bottom first, but GL views: their
// picture is composed under the window's own and is never in it.
void paintTree(QPainter &painter, QWidget *widget, const QRect &area)
{
    if (!widget->isVisible() || qobject_cast<QOpenGLWidget *>(widget))
        return;
    paintOwn(painter, widget, area);
    for (QObject *child : widget->children()) {
        auto *inner = qobject_cast<QWidget *>(child);
        if (inner && !inner->isWindow())
            paintTree(painter, inner, area);
    }
}

// One edge of a scroll area's viewport: what lies behind the viewport (the
// window's backdrop and the widgets between), painted over the content
// with the fade's complement, so the content fades out as under an opacity
// mask, without drawing the page offscreen. Over a GL backdrop the content
// is first cut back, so the backdrop composed under the window shows.
class EdgeFadeStrip : public QWidget
{
public:
    enum class Edge { top, bottom };

    EdgeFadeStrip(Edge edge, QAbstractScrollArea *area)
        : QWidget(area)
        , m_edge(edge)
        , m_area(area)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void place(const QRect &viewport)
    {
        const int extent =
            std::min(viewport.height() / 2, m_edge == Edge::top ? topFade : bottomFade);
        setGeometry(
            m_edge == Edge::top
                ? QRect(viewport.left(), viewport.top(), viewport.width(), extent)
                : QRect(viewport.left(), viewport.bottom() + 1 - extent, viewport.width(), extent));
        raise();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const DuskWindowModifier *dressing = dressingOf(this);
        const QRect area(mapTo(window(), QPoint(0, 0)), size());
        const qreal ratio = devicePixelRatioF();
        QImage behind((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        behind.setDevicePixelRatio(ratio);
        behind.fill(Qt::transparent);
        bool composedUnder = false;
        {
            QPainter layer(&behind);
            if (dressing) {
                paintTree(layer, dressing->background(), area);
                composedUnder = hasLiveGL(dressing->background());
                // The widgets from the dressing's content down to the area.
                QList<QWidget *> between;
                for (QWidget *w = m_area; w && w != dressing; w = w->parentWidget())
                    between.prepend(w);
                for (QWidget *w : std::as_const(between))
                    paintOwn(layer, w, area);
            } else {
                layer.fillRect(QRect(QPoint(0, 0), size()), palette().window());
            }
            layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            layer.fillRect(QRect(QPoint(0, 0), size()), complement());
        }
        QPainter painter(this);
        painter.setClipRegion(event->region());
        if (composedUnder) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.fillRect(rect(), complement());
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
        }
        painter.drawImage(QPoint(0, 0), behind);
    }

private:
    // Opaque at the edge, clear where the content shows whole.
    QLinearGradient complement() const
    {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(m_edge == Edge::top ? 0 : 1, Qt::black);
        gradient.setColorAt(m_edge == Edge::top ? 1 : 0, Qt::transparent);
        return gradient;
    }

    static const DuskWindowModifier *dressingOf(const QWidget *widget)
    {
        for (const QWidget *w = widget; w; w = w->parentWidget())
            if (const auto *dressing = qobject_cast<const DuskWindowModifier *>(w))
                return dressing;
        return nullptr;
    }

    static bool hasLiveGL(const QWidget *background)
    {
        const QList<QOpenGLWidget *> views = background->findChildren<QOpenGLWidget *>();
        return std::any_of(views.begin(), views.end(),
                           [](const QOpenGLWidget *view) { return view->isVisible(); });
    }

    Edge m_edge;
    QAbstractScrollArea *m_area;
};

class EdgeFade : public QObject
{
public:
    explicit EdgeFade(QAbstractScrollArea *area)
        : QObject(area)
        , m_viewport(area->viewport())
        , m_top(new EdgeFadeStrip(EdgeFadeStrip::Edge::top, area))
        , m_bottom(new EdgeFadeStrip(EdgeFadeStrip::Edge::bottom, area))
    {
        m_viewport->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
            event->type() == QEvent::Show)
            place();
        return false;
    }

private:
    void place()
    {
        m_top->place(m_viewport->geometry());
        m_bottom->place(m_viewport->geometry());
    }

    QWidget *m_viewport;
    EdgeFadeStrip *m_top;
    EdgeFadeStrip *m_bottom;
};

} // namespace

void applyMainEdgeFade(QAbstractScrollArea *area)
{
    new EdgeFade(area);
}
