#include "UI/Recorder/RecorderView.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Panels/PanelGeometry.h"
#include "UI/Recorder/RecorderCompactView.h"
#include "UI/Recorder/RecorderExpandedView.h"
#include "UI/Recorder/RecorderModel.h"

#include <algorithm>

namespace {

double unit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// The presentation's share of the scale: 96 % when hidden.
double presentedScale(double presence, bool reduceMotion)
{
    return reduceMotion ? 1.0 : 0.96 + 0.04 * presence;
}

} // namespace

RecorderView::RecorderView(RecorderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_compactStage(new QWidget(this))
    , m_expandedStage(new QWidget(this))
    , m_compact(new RecorderCompactView(model, m_compactStage))
    , m_expanded(new RecorderExpandedView(model, m_expandedStage))
    , m_presence(new SpringValue(model.isPresented() ? 1 : 0, kitSpring, this))
    , m_expansion(new SpringValue(model.isExpanded() ? 1 : 0, kitSpring, this))
    // Both forms stand on the widget's bottom centre; each stage owns its
    // effect once it is set.
    , m_compactEffect(new RecorderTransitionEffect(bottomCentre()))
    , m_expandedEffect(new RecorderTransitionEffect(bottomCentre()))
{
    setObjectName(QStringLiteral("recorder-view"));
    setFixedSize(viewSize);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // Each form stands on a stage as large as the view, so that the
    // shadows its glass casts beyond it move and fade with it.
    for (QWidget *stage : {m_compactStage, m_expandedStage}) {
        stage->setGeometry(rect());
        stage->setAttribute(Qt::WA_NoSystemBackground);
    }
    m_compact->move(widgetRect(false).topLeft() - RecorderCompactView::pillOrigin);
    m_expanded->move(widgetRect(true).topLeft());
    m_compactStage->setGraphicsEffect(m_compactEffect);
    m_expandedStage->setGraphicsEffect(m_expandedEffect);
    connect(m_presence, &SpringValue::changed, this, &RecorderView::applyPoses);
    connect(m_expansion, &SpringValue::changed, this, &RecorderView::applyPoses);
    connect(&m_model, &RecorderModel::presentationChanged, this, &RecorderView::refresh);
    refresh();
}

QRect RecorderView::widgetRect(bool expanded)
{
    const QSizeF size = expanded ? QSizeF(392, 520) : QSizeF(184, 52);
    const QRectF bottomUp(PanelGeometry::roundPoint((viewSize.width() - size.width()) * 0.5),
                          bottomMargin, size.width(), size.height());
    return PanelGeometry::flip(bottomUp, viewSize.height()).toRect();
}

QPointF RecorderView::bottomCentre()
{
    const QRect pill = widgetRect(false);
    return {pill.x() + pill.width() / 2.0, double(pill.y() + pill.height())};
}

QRegion RecorderView::outline() const
{
    if (m_model.isExpanded())
        return QRegion(widgetRect(true));
    return m_compact->outline().translated(m_compact->pos());
}

double RecorderView::presence() const
{
    return m_presence->value();
}

double RecorderView::expansion() const
{
    return m_expansion->value();
}

RecorderPose RecorderView::compactPose(double presence, double expansion, bool reduceMotion)
{
    // Gives way shrinking towards 90 %.
    const double scale = reduceMotion ? 1.0 : 1.0 - 0.1 * expansion;
    return {unit(presence) * unit(1 - expansion), presentedScale(presence, reduceMotion) * scale};
}

RecorderPose RecorderView::expandedPose(double presence, double expansion, bool reduceMotion)
{
    // Comes in growing from 94 %.
    const double scale = reduceMotion ? 1.0 : 0.94 + 0.06 * expansion;
    return {unit(presence) * unit(expansion), presentedScale(presence, reduceMotion) * scale};
}

RecorderPose RecorderView::compactPose() const
{
    return compactPose(presence(), expansion(), reduceMotion());
}

RecorderPose RecorderView::expandedPose() const
{
    return expandedPose(presence(), expansion(), reduceMotion());
}

bool RecorderView::reduceMotion() const
{
    return GlassEnvironment::of(this).reduceMotion();
}

void RecorderView::refresh()
{
    const GlassMotion motion = m_model.presentationMotion();
    const double presented = m_model.isPresented() ? 1 : 0;
    const double expanded = m_model.isExpanded() ? 1 : 0;
    // Only a new target moves a value: other flags of the model change
    // the presentation signal too and must not cut an animation short.
    if (m_presence->target() != presented)
        m_presence->animateTo(presented, motion);
    if (m_expansion->target() != expanded)
        m_expansion->animateTo(expanded, motion);
    applyPoses();
}

void RecorderView::applyPoses()
{
    const RecorderPose compact = compactPose();
    const RecorderPose expanded = expandedPose();
    m_compactEffect->setPose(compact);
    m_expandedEffect->setPose(expanded);
    // A form that has faded out takes no clicks and costs no painting.
    m_compactStage->setVisible(!compact.isGone());
    m_expandedStage->setVisible(!expanded.isGone());
}
