/*
 * Builds a capsule with an eliding label and a remove button, and fades that button brighter while
 * the pointer is over the chip. Enter and leave events set the hover spring's target; each change
 * of the spring calls restyle, which recolours the button. A click on the button only emits
 * removeRequested: the chip does not remove itself.
 */
#include "UI/Main/Tools/ToolChip.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPlainButton.h"

#include <QHBoxLayout>

namespace {
// Blends each channel in a straight line, alpha included: t = 0 gives `a`, t = 1 gives `b`. The
// caller keeps t within 0 to 1.
QColor mixColors(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

ToolChip::ToolChip(const QString &text, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::control, GlassShape::capsule(), std::nullopt, false,
                         parent)
    , m_label(new GlassLabel(text, GlassFont::ui(13, QFont::Medium), GlassColor::textPrimary, this))
    , m_remove(new GlassPlainButton(QStringLiteral("xmark"), 8, GlassColor::textSecondary, {16, 16},
                                    this))
    , m_hover(new SpringValue(0, kitSpring, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(6);
    m_label->setSingleLine(Qt::ElideRight);
    row->addWidget(m_label, 1);
    row->addWidget(m_remove);
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    const QString removeLabel = tr("Usuń %1").arg(text);
    m_remove->setToolTip(removeLabel);
    m_remove->setAccessibleName(removeLabel);
    connect(m_remove, &QAbstractButton::clicked, this, &ToolChip::removeRequested);
    connect(m_hover, &SpringValue::changed, this, &ToolChip::restyle);
    // The spring has not changed yet, so the resting colours are set by hand.
    restyle(0);
}

void ToolChip::setHovered(bool hovered)
{
    m_hovered = hovered;
    m_hover->setTarget(hovered ? 1.0 : 0.0);
}

void ToolChip::restyle(double progress)
{
    // A spring can overshoot its target, and the blend needs 0 to 1. Halfway, the background
    // opacity is 0.10 + 0.12 * 0.5 = 0.16.
    const double t = std::clamp(progress, 0.0, 1.0);
    m_remove->setColor(mixColors(GlassColor::textSecondary, GlassColor::textPrimary, t));
    m_remove->setBackground(whiteAt(0.10 + 0.12 * t));
}

void ToolChip::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    GlassSurfaceWidget::enterEvent(event);
}

void ToolChip::leaveEvent(QEvent *event)
{
    setHovered(false);
    GlassSurfaceWidget::leaveEvent(event);
}
