/*
 * Shows a running take as a small pill and keeps it in step with the recorder model. Each change
 * of the model runs refresh, which derives a Status, writes the texts and gives the springs new
 * targets; the springs' signals then push opacities and the halo's rectangle into the child
 * widgets. The halo caches its blurred capsule as an image, and the ghost holds a picture of the
 * previous status lines during a cross-fade. That picture is grabbed before the labels get their
 * new text, so the order inside refresh matters.
 */
#include "UI/Recorder/RecorderCompactView.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShadow.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Recorder/OrbButton.h"
#include "UI/Recorder/RecorderGlass.h"
#include "UI/Recorder/RecorderMetrics.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/WaveformView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int statusWidth = 160;
constexpr SpringParameters haloSpring{0.38, 0.85};

bool isProcessing(DictationPhase phase)
{
    return phase == DictationPhase::transcribing || phase == DictationPhase::enhancing;
}

} // namespace

RecorderBackdropHalo::RecorderBackdropHalo(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RecorderBackdropHalo::setHaloRect(const QRectF &rect)
{
    // The view passes the rectangle on at each refresh, moved or not; an unchanged one should not
    // cost a repaint.
    if (rect == m_rect)
        return;
    m_rect = rect;
    update();
}

double RecorderBackdropHalo::fillOpacity() const
{
    return GlassEnvironment::of(this).reduceTransparency() ? 0.588 : 0.42;
}

void RecorderBackdropHalo::showEvent(QShowEvent *event)
{
    // Asked once per showing: the bars repaint what lies under them often.
    m_hasCompositor = FloatingPanel::hasCompositor();
    QWidget::showEvent(event);
}

void RecorderBackdropHalo::paintEvent(QPaintEvent *)
{
    // Without a compositor the panel is cut to its outline: no halo.
    if (m_rect.isEmpty() || !m_hasCompositor)
        return;
    const double dpr = devicePixelRatioF();
    const double opacity = fillOpacity();
    // The image is kept in device pixels and rebuilt when the rectangle, the opacity or the pixel
    // size differs. A 280 x 156 widget at ratio 1.5 gives 420 x 234, so moving to a screen with
    // another ratio also redraws it.
    if (m_image.isNull() || m_imageRect != m_rect || m_imageOpacity != opacity ||
        m_image.size() != size() * dpr) {
        QImage alpha(size() * dpr, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter painter(&alpha);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(dpr, dpr);
            painter.fillPath(GlassShape::capsule().path(m_rect), Qt::black);
        }
        // The mask is in device pixels, so the blur grows with them: 8 at ratio 1, 16 at ratio 2.
        blurAlpha(alpha, 16 / 2.0 * dpr);
        m_image = QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(blackAt(opacity));
        {
            QPainter mask(&m_image);
            // DestinationIn keeps the flat black but multiplies its alpha by the mask's: 0.42
            // under a half-covered pixel becomes 0.21.
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            mask.drawImage(0, 0, alpha);
        }
        // Set after the masking: a painter on an image that has a ratio scales its coordinates, so
        // at ratio 2 the mask would land twice too large.
        m_image.setDevicePixelRatio(dpr);
        m_imageRect = m_rect;
        m_imageOpacity = opacity;
    }
    QPainter(this).drawImage(0, 0, m_image);
}

RecorderStatusGhost::RecorderStatusGhost(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void RecorderStatusGhost::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void RecorderStatusGhost::setOpacity(double opacity)
{
    // The view passes 1 minus an animated value, which leaves the range if that value overshoots.
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    setVisible(m_opacity > 0 && !m_picture.isNull());
    update();
}

void RecorderStatusGhost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_picture);
}

// Children are created from back to front, as Qt paints later siblings over earlier ones: the halo
// lies lowest. The member order also serves the parents, since the orb needs m_orbGlass and the
// labels need m_statusBlock and m_detailRow to exist.
RecorderCompactView::RecorderCompactView(RecorderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_halo(new RecorderBackdropHalo(this))
    , m_orbGlass(RecorderGlass::make(RecorderGlassRole::orb, GlassShape::circle(), this))
    , m_orb(new OrbButton(46, true, 0, m_orbGlass))
    , m_waveform(new WaveformView(model, {15, 2, 3, 28}, this))
    , m_time(new GlassLabel(QString(), GlassFont::face(QStringLiteral("Manrope-Bold"), 13),
                            GlassColor::textPrimary, this))
    , m_statusBlock(new QWidget(this))
    , m_headline(new GlassLabel(QString(), GlassFont::ui(12, QFont::DemiBold),
                                GlassColor::textPrimary, m_statusBlock))
    , m_detailRow(new QWidget(m_statusBlock))
    , m_detailSymbol(new GlassSymbolView(QStringLiteral("sparkles"), 10,
                                         withOpacity(GlassColor::textPrimary, 0.9), m_detailRow))
    , m_detail(new GlassLabel(QString(), GlassFont::ui(11, QFont::Medium),
                              withOpacity(GlassColor::textPrimary, 0.9), m_detailRow))
    , m_statusGhost(new RecorderStatusGhost(this))
    , m_timeOpacity(new SpringValue(1, kitSpring, this))
    , m_statusOpacity(new SpringValue(1, kitSpring, this))
    , m_haloParts{new SpringValue(0, haloSpring, this), new SpringValue(0, haloSpring, this),
                  new SpringValue(0, haloSpring, this), new SpringValue(0, haloSpring, this)}
{
    setObjectName(QStringLiteral("recorder-compact"));
    setFixedSize(viewSize);
    m_halo->setGeometry(rect());
    const QPoint pill = pillOrigin;
    // Centred in the pill's height: (52 - 46) / 2 = 3. The orb sits at 0, 0 because this glass is
    // its parent.
    m_orbGlass->setGeometry(pill.x(), pill.y() + 3, 46, 46);
    m_orb->move(0, 0);
    m_waveform->move(pill + QPoint(58, 12));
    m_time->setGeometry(pill.x() + 144, pill.y(), 40, 52);
    m_time->setSingleLine(Qt::ElideNone);
    m_time->setShadow(0.5, 1.2, 0.5);
    m_time->setAccessibleName(tr("Czas nagrania"));

    m_statusBlock->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centred on x = 48 + 58 + 36 = 142, so the block runs from 62 to 222. Its top at 85 lies 7
    // above the pill's lower edge at 92, and its end at 117 stays inside the 156 high widget.
    m_statusBlock->setGeometry(pill.x() + 58 + 36 - statusWidth / 2, pill.y() + 12 + 33,
                               statusWidth, 32);
    auto *column = new QVBoxLayout(m_statusBlock);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    m_headline->setSingleLine(Qt::ElideNone);
    m_headline->setAlignment(Qt::AlignCenter);
    m_headline->setShadow(0.5, 1.2, 0.5);
    column->addWidget(m_headline, 0, Qt::AlignHCenter);
    auto *detail = new QHBoxLayout(m_detailRow);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(4);
    m_detail->setSingleLine(Qt::ElideRight);
    m_detail->setShadow(0.5, 1.2, 0.5);
    detail->addStretch();
    detail->addWidget(m_detailSymbol);
    detail->addWidget(m_detail);
    detail->addStretch();
    column->addWidget(m_detailRow);
    column->addStretch();

    // The same place and size as the live block, so the grabbed lines lie exactly where they were.
    m_statusGhost->setGeometry(m_statusBlock->geometry());
    connect(m_timeOpacity, &SpringValue::changed, this, &RecorderCompactView::applyTimeOpacity);
    connect(m_statusOpacity, &SpringValue::changed, this, &RecorderCompactView::applyStatusOpacity);
    for (SpringValue *part : m_haloParts)
        connect(part, &SpringValue::changed, this, &RecorderCompactView::applyHalo);
    connect(m_orb, &QAbstractButton::clicked, this, [this] { m_model.requestStop(); });
    connect(&m_model, &RecorderModel::changed, this, &RecorderCompactView::refresh);
    // Fills the view from the model's present state. Nothing is on screen yet, so the halo lands
    // in place instead of growing from its zero rectangle.
    refresh();
}

double RecorderCompactView::timeOpacity() const
{
    return m_timeOpacity->value();
}

double RecorderCompactView::statusOpacity() const
{
    return m_statusOpacity->value();
}

bool RecorderCompactView::animates() const
{
    // Off screen a change has nobody to show it to: it lands at once.
    return isVisible() && !GlassEnvironment::of(this).reduceMotion();
}

void RecorderCompactView::applyTimeOpacity(double opacity)
{
    m_time->setOpacity(opacity);
    // Hidden from accessibility once it has faded out.
    m_time->setVisible(opacity > 0);
}

void RecorderCompactView::applyStatusOpacity(double opacity)
{
    m_headline->setOpacity(opacity);
    m_detail->setOpacity(opacity);
    m_detailSymbol->setColor(
        withOpacity(GlassColor::textPrimary, 0.9 * std::clamp(opacity, 0.0, 1.0)));
    // The ghost runs opposite to the new lines: when they are at 0.25 it is at 0.75.
    m_statusGhost->setOpacity(1 - opacity);
}

void RecorderCompactView::applyHalo()
{
    m_halo->setHaloRect(QRectF(m_haloParts[0]->value(), m_haloParts[1]->value(),
                               m_haloParts[2]->value(), m_haloParts[3]->value()));
}

void RecorderCompactView::crossFadeStatus(const GlassMotion &motion)
{
    // Without motion the ghost loses its picture, which hides it, and full opacity is applied
    // directly rather than left to a change signal from a value that may already be 1.
    if (motion.kind == GlassMotion::Kind::none) {
        m_statusGhost->setPicture(QPixmap());
        m_statusOpacity->animateTo(1, motion);
        applyStatusOpacity(1);
        return;
    }
    // The old lines as they were drawn fade out while the new fade in.
    m_statusGhost->setPicture(m_statusBlock->isVisible() ? m_statusBlock->grab() : QPixmap());
    m_statusGhost->raise();
    // Back to 0 first, so a status that changes during a fade starts a full one again.
    m_statusOpacity->animateTo(0, GlassMotion::none());
    m_statusOpacity->animateTo(1, motion);
}

// Works from the model alone, so outline and refresh share one answer. Recording has no headline:
// without a detail it gives no lines and shows the timer, while enhancing without a detail gives
// one line and no timer.
RecorderCompactView::Status RecorderCompactView::status(const RecorderModel &model)
{
    Status out;
    switch (model.phase()) {
    case DictationPhase::recording:
        break;
    case DictationPhase::enhancing:
        out.headline = tr("Poprawiam z AI");
        break;
    default:
        out.headline = model.statusText();
    }
    out.detail = model.compactStatusDetail();
    if (const std::optional<AIMode> mode = model.capturingRewriteMode(); mode && out.detail)
        out.detailSymbol = mode->symbol;
    out.showsTimer = !isProcessing(model.phase());
    return out;
}

QRegion RecorderCompactView::outline() const
{
    QRegion region(QRect(pillOrigin, pillSize));
    if (m_statusBlock->isVisible()) {
        const int lines = status(m_model).lines();
        // One line gives 15 + 2 = 17 pixels, two give 32, the full height of the block. The part
        // that overlaps the pill is simply merged into the region.
        region += QRect(m_statusBlock->x(), m_statusBlock->y(), statusWidth, lines * 15 + 2);
    }
    return region;
}

void RecorderCompactView::refresh()
{
    const Status now = status(m_model);
    const bool animated = animates();
    m_orb->setPhase(m_model.phase());
    m_time->setText(RecorderModel::formatTimer(m_model.elapsed()));
    m_time->setAccessibleDescription(m_time->text());
    // Refresh runs on every change of the model, so the target is compared first and a fade under
    // way is left alone.
    if (const double shown = now.showsTimer ? 1 : 0; m_timeOpacity->target() != shown)
        m_timeOpacity->animateTo(shown, animated ? GlassMotion::timed(0.25, GlassCurve::easeInOut)
                                                 : GlassMotion::none());
    // The text alone decides on a cross-fade, so a step of the clock causes none. The bar keeps
    // the two parts apart: a text moving from headline to detail counts as a change.
    const QString key = now.headline + QLatin1Char('|') + now.detail.value_or(QString());
    if (key != m_statusKey) {
        m_statusKey = key;
        // Must come before the setText calls below: it grabs the block while the labels still hold
        // the old lines.
        crossFadeStatus(animated ? GlassMotion::timed(0.2, GlassCurve::easeInOut)
                                 : GlassMotion::none());
    }
    m_headline->setText(now.headline);
    m_headline->setVisible(!now.headline.isEmpty());
    m_detail->setText(now.detail.value_or(QString()));
    m_detailRow->setVisible(now.detail.has_value());
    m_detailSymbol->setVisible(now.detailSymbol.has_value());
    if (now.detailSymbol)
        m_detailSymbol->setSystemImage(*now.detailSymbol);
    m_statusBlock->setVisible(now.lines() > 0);
    m_statusBlock->setAccessibleName(
        QStringList{now.headline, now.detail.value_or(QString())}.join(QLatin1Char(' ')).trimmed());
    // The metrics are relative to the pill, but the halo widget covers the whole view, hence the
    // shift by 48, 40.
    const QRectF halo =
        RecorderMetrics::compactHaloRect(now.showsTimer, now.lines()).translated(pillOrigin);
    const double parts[] = {halo.x(), halo.y(), halo.width(), halo.height()};
    const GlassMotion haloMotion =
        animated ? GlassMotion::springing(haloSpring) : GlassMotion::none();
    for (size_t i = 0; i < m_haloParts.size(); ++i)
        if (m_haloParts[i]->target() != parts[i])
            m_haloParts[i]->animateTo(parts[i], haloMotion);
    // Sets the rectangle even if no spring reported a change.
    applyHalo();
}
