#include "UI/Recorder/RecorderView.h"

#include "Platform/Panels/PanelGeometry.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Recorder/RecorderCompactView.h"
#include "UI/Recorder/RecorderExpandedView.h"
#include "UI/Recorder/RecorderModel.h"

RecorderView::RecorderView(RecorderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_compact(new RecorderCompactView(model, this))
    , m_expanded(new RecorderExpandedView(model, this))
{
    setObjectName(QStringLiteral("recorder-view"));
    setFixedSize(viewSize);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    m_compact->move(widgetRect(false).topLeft() - RecorderCompactView::pillOrigin);
    m_expanded->move(widgetRect(true).topLeft());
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

QRegion RecorderView::outline() const
{
    if (m_model.isExpanded())
        return QRegion(widgetRect(true));
    return m_compact->outline().translated(m_compact->pos());
}

void RecorderView::refresh()
{
    const bool presented = m_model.isPresented();
    m_expanded->setVisible(presented && m_model.isExpanded());
    m_compact->setVisible(presented && !m_model.isExpanded());
}
