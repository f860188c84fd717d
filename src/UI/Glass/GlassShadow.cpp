#include "UI/Glass/GlassShadow.h"

#include "UI/Glass/GlassBandedFill.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

void boxBlurLine(uchar *data, int count, qsizetype stride, int radius, std::vector<int> &buffer)
{
    buffer.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        buffer[size_t(i)] = data[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += buffer[size_t(std::clamp(i, 0, count - 1))];
    for (int i = 0; i < count; ++i) {
        data[i * stride] = uchar(sum / window);
        const int out = std::clamp(i - radius, 0, count - 1);
        const int in = std::clamp(i + radius + 1, 0, count - 1);
        sum += buffer[size_t(in)] - buffer[size_t(out)];
    }
}

// Shadow geometry: blur sigma and the margin the blur spreads into.
double sigmaFor(double radius)
{
    return radius / 2.0;
}
double marginFor(double radius)
{
    return std::ceil(sigmaFor(radius) * 3.0) + 1.0;
}

} // namespace

void blurAlpha(QImage &image, double sigma)
{
    if (sigma <= 0.3 || image.isNull())
        return;
    // Three box passes of this radius approximate the Gaussian.
    const int radius =
        std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    std::vector<int> buffer;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            boxBlurLine(image.scanLine(y), image.width(), 1, radius, buffer);
        for (int x = 0; x < image.width(); ++x)
            boxBlurLine(image.bits() + x, image.height(), image.bytesPerLine(), radius, buffer);
    }
}

GlassShadowCache &GlassShadowCache::shared()
{
    static GlassShadowCache cache;
    return cache;
}

namespace {

QString shadowKey(const QSizeF &size, const GlassShape &shape, const GlassShadowSpec &shadow)
{
    return QStringLiteral("%1x%2/%3/%4/%5/%6")
        .arg(size.width())
        .arg(size.height())
        .arg(int(shape.type()))
        .arg(shape.cornerRadius())
        .arg(shadow.radius)
        .arg(shadow.color.rgba());
}

} // namespace

GlassShadowImage blurShadow(const QSizeF &size, const GlassShape &shape,
                            const GlassShadowSpec &shadow)
{
    // Blurring at half resolution is invisible in a soft shadow and four times cheaper.
    constexpr double scale = 0.5;
    const double margin = marginFor(shadow.radius);
    const QSize pixels(int(std::ceil((size.width() + 2 * margin) * scale)),
                       int(std::ceil((size.height() + 2 * margin) * scale)));
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        GlassBandedFill::fillShape(painter, QRectF(QPointF(margin, margin), size), shape,
                                   Qt::black);
    }
    blurAlpha(alpha, sigmaFor(shadow.radius) * scale);

    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter painter(&tinted);
        painter.drawImage(0, 0, alpha);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        GlassBandedFill::fillShape(painter, tinted.rect(), GlassShape::roundedRectangle(0),
                                   shadow.color);
    }
    QImage full = tinted.scaled(QSize(int(std::ceil(size.width() + 2 * margin)),
                                      int(std::ceil(size.height() + 2 * margin))),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {full, QPointF(-margin, -margin + shadow.offsetY)};
}

namespace {

// A large shadow as a smaller one of the same corners: `keptX` columns at
// each end of the image (`keptY` rows) come from the small one as they are,
// and its middle column (row) fills the stretch between. Zero: that side is
// not stretched.
struct ShadowSlicing
{
    QSizeF small;
    int keptX = 0;
    int keptY = 0;
};

std::optional<ShadowSlicing> slicingFor(const QSizeF &size, const GlassShape &shape,
                                        const GlassShadowSpec &shadow)
{
    if (shape.type() == GlassShape::Type::circle)
        return std::nullopt;
    const double margin = marginFor(shadow.radius);
    const double corner = shape.cornerExtent(QRectF(QPointF(), size));
    // This far from either end of the image, neither a corner, nor the blur
    // around it, nor the cleared shape's shift reaches.
    const int kept = int(2 * margin + std::ceil(corner) + std::ceil(std::abs(shadow.offsetY))) + 2;
    // Two middle pixels: an image of even length is blurred at half
    // resolution without squeezing its far end.
    const double smallLength = 2 * kept + 2 - 2 * margin;
    // Worth it only where the stretch saves a good many pixels; a shape of
    // fractional size is blurred whole, as it falls between pixels.
    const auto stretches = [smallLength](double length) {
        return length == std::floor(length) && length >= smallLength + 16;
    };
    ShadowSlicing slicing{size};
    if (stretches(size.width())) {
        slicing.keptX = kept;
        slicing.small.setWidth(smallLength);
    }
    if (stretches(size.height())) {
        slicing.keptY = kept;
        slicing.small.setHeight(smallLength);
    }
    if (slicing.keptX == 0 && slicing.keptY == 0)
        return std::nullopt;
    return slicing;
}

// One stretch of a stretched shadow along a side, in image pixels: where it
// comes from in the small image and where it goes in the large one.
struct ShadowSpan
{
    int from = 0;
    int fromLength = 0;
    int to = 0;
    int toLength = 0;
    bool middle = false;
};

bool onWholePixels(const QTransform &device)
{
    const auto whole = [](double value) { return value == std::round(value); };
    return device.type() <= QTransform::TxScale && whole(device.m11()) && whole(device.m22()) &&
           whole(device.dx()) && whole(device.dy());
}

std::vector<ShadowSpan> spans(int length, int smallLength, int kept)
{
    if (kept == 0)
        return {{0, smallLength, 0, length}};
    // The middle comes from both middle pixels, so that smoothing never
    // reaches past them.
    return {{0, kept, 0, kept},
            {kept, 2, kept, length - 2 * kept, true},
            {smallLength - kept, kept, length - kept, kept}};
}

// Draws the large shadow of `pixels` with its top-left at `origin` from the
// pieces of `small`, leaving out the middle of both sides when `clearedMiddle`
// (it lies inside the shape, where the shadow is cleared).
void drawStretched(QPainter &painter, const QPoint &origin, const QImage &small,
                   const QSize &pixels, const ShadowSlicing &slicing, bool clearedMiddle)
{
    const auto columns = spans(pixels.width(), small.width(), slicing.keptX);
    const auto rows = spans(pixels.height(), small.height(), slicing.keptY);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const ShadowSpan &row : rows) {
        for (const ShadowSpan &column : columns) {
            if (clearedMiddle && row.middle && column.middle)
                continue;
            painter.drawImage(
                QRect(origin + QPoint(column.to, row.to), QSize(column.toLength, row.toLength)),
                small, QRect(column.from, row.from, column.fromLength, row.fromLength));
        }
    }
    painter.restore();
}

// The image size of the shadow of a shape of `size`.
QSize shadowPixels(const QSizeF &size, const GlassShadowSpec &shadow)
{
    const double margin = marginFor(shadow.radius);
    return {int(size.width() + 2 * margin), int(size.height() + 2 * margin)};
}

void clearInside(GlassShadowImage &shadow, const QSizeF &size, const GlassShape &shape)
{
    QPainter painter(&shadow.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    GlassBandedFill::fillShape(painter, QRectF(-shadow.offset, size), shape, Qt::black);
}

} // namespace

GlassShadowImage GlassShadowCache::image(const QSizeF &size, const GlassShape &shape,
                                         const GlassShadowSpec &shadow)
{
    return kept(size, shape, shadow, false);
}

GlassShadowImage GlassShadowCache::outside(const QSizeF &size, const GlassShape &shape,
                                           const GlassShadowSpec &shadow)
{
    return kept(size, shape, shadow, true);
}

GlassShadowImage GlassShadowCache::kept(const QSizeF &size, const GlassShape &shape,
                                        const GlassShadowSpec &shadow, bool cleared)
{
    const QString key =
        (cleared ? QStringLiteral("outside/") : QString()) + shadowKey(size, shape, shadow);
    if (const GlassShadowImage *cached = m_cache.object(key))
        return *cached;
    const GlassShadowImage result = made(size, shape, shadow, cleared);
    m_cache.insert(key, new GlassShadowImage(result), 1);
    return result;
}

void GlassShadowCache::paintOutside(QPainter &painter, const QRectF &rect, const GlassShape &shape,
                                    const GlassShadowSpec &shadow)
{
    const std::optional<ShadowSlicing> slicing = slicingFor(rect.size(), shape, shadow);
    // Pieces meet without a seam only where their edges fall on whole device
    // pixels; at a fractional scale the shadow is drawn as one image.
    if (!slicing || !onWholePixels(painter.deviceTransform())) {
        const GlassShadowImage image = outside(rect.size(), shape, shadow);
        painter.drawImage(rect.topLeft() + image.offset, image.image);
        return;
    }
    const GlassShadowImage small = outside(slicing->small, shape, shadow);
    drawStretched(painter, (rect.topLeft() + small.offset).toPoint(), small.image,
                  shadowPixels(rect.size(), shadow), *slicing, true);
}

GlassShadowImage GlassShadowCache::made(const QSizeF &size, const GlassShape &shape,
                                        const GlassShadowSpec &shadow, bool cleared)
{
    if (const std::optional<ShadowSlicing> slicing = slicingFor(size, shape, shadow)) {
        const GlassShadowImage small =
            cleared ? outside(slicing->small, shape, shadow) : image(slicing->small, shape, shadow);
        QImage image(shadowPixels(size, shadow), small.image.format());
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        drawStretched(painter, {}, small.image, image.size(), *slicing, false);
        return {image, small.offset};
    }
    if (cleared) {
        GlassShadowImage whole = image(size, shape, shadow);
        clearInside(whole, size, shape);
        return whole;
    }
    ++m_renders;
    return blurShadow(size, shape, shadow);
}

GlassShadowCaster::GlassShadowCaster(QWidget *surface, SpecSource shadowSpec, ShapeSource shape)
    : QWidget(surface->parentWidget())
    , m_surface(surface)
    , m_shadowSpec(std::move(shadowSpec))
    , m_shape(std::move(shape))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    follow();
}

QRectF GlassShadowCaster::margins() const
{
    const GlassShadowSpec shadowSpec = m_shadowSpec();
    const double margin = marginFor(shadowSpec.radius);
    const double dy = shadowSpec.offsetY;
    return QRectF(QPointF(-margin, -margin + std::min(0.0, dy)),
                  QPointF(margin, margin + std::max(0.0, dy)));
}

QWidget *GlassShadowCaster::chooseHost() const
{
    const QRectF m = margins();
    QWidget *host = m_surface->parentWidget();
    QRect wanted =
        m_surface->geometry().adjusted(int(std::floor(m.left())), int(std::floor(m.top())),
                                       int(std::ceil(m.right())), int(std::ceil(m.bottom())));
    while (host && !host->isWindow() && !qobject_cast<GlassSurfaceWidget *>(host) &&
           !host->rect().contains(wanted) && host->parentWidget()) {
        wanted.translate(host->pos());
        host = host->parentWidget();
    }
    return host;
}

void GlassShadowCaster::watchPath(QWidget *host)
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    m_branch = m_surface;
    for (QWidget *w = m_surface; w && w != host; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
        m_branch = w;
    }
    // A branch hidden before it was ever shown sends no event; the host's
    // showing is when that comes to light.
    host->installEventFilter(this);
    m_watched << host;
}

void GlassShadowCaster::follow()
{
    if (!m_surface)
        return;
    QWidget *host = chooseHost();
    if (!host)
        return;
    if (host != parentWidget()) {
        setParent(host);
        watchPath(host);
    } else if (m_watched.isEmpty() || std::exchange(m_pathChanged, false)) {
        watchPath(host);
    }
    const QRectF m = margins();
    const QRect geometry(m_surface->mapTo(host, QPoint(0, 0)), m_surface->size());
    const QRect wanted(QPoint(geometry.left() + int(std::floor(m.left())),
                              geometry.top() + int(std::floor(m.top()))),
                       QPoint(geometry.right() + int(std::ceil(m.right())),
                              geometry.bottom() + int(std::ceil(m.bottom()))));
    const bool visible = m_surface->isVisibleTo(host);
    // An ancestor's move (a scroll) reaches every caster on the way: one
    // whose place, visibility and stacking stay is left alone, unpainted.
    if (wanted == this->geometry() && visible == isVisibleTo(host) &&
        (!m_branch || isRightUnder(m_branch)))
        return;
    setGeometry(wanted);
    setVisible(visible);
    if (m_branch && !isRightUnder(m_branch))
        stackUnder(m_branch);
    update();
}

bool GlassShadowCaster::isRightUnder(const QWidget *above) const
{
    const QObjectList &siblings = parentWidget()->children();
    const qsizetype at = siblings.indexOf(above);
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (const auto *widget = qobject_cast<const QWidget *>(siblings[i]);
            widget && !widget->isWindow())
            return widget == this;
    }
    return false;
}

bool GlassShadowCaster::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
        // The host moving (a scroll) carries the shadow along with it.
        if (watched != parentWidget())
            follow();
        break;
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        if (watched == m_surface || watched->isWidgetType())
            follow();
        break;
    case QEvent::ParentChange:
        // Moved into a layout elsewhere: the shadow goes along, under the
        // widget's new ancestors.
        m_pathChanged = true;
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void GlassShadowCaster::paintEvent(QPaintEvent *)
{
    if (!m_surface)
        return;
    QPainter painter(this);
    const QRectF surfaceRect(QPointF(m_surface->mapTo(parentWidget(), QPoint(0, 0)) - pos()),
                             QSizeF(m_surface->size()));
    GlassSurface::paintShadow(painter, surfaceRect, m_shape(), m_shadowSpec());
}
