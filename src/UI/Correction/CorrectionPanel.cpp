#include "UI/Correction/CorrectionPanel.h"

#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

CorrectionPanel::CorrectionPanel(CorrectionModel &model, PanelDesktop desktop, QWidget *parent)
    : FloatingPanel(QStringLiteral("correctionPanel"), parent)
    , m_model(model)
    , m_desktop(std::move(desktop))
    , m_view(new CorrectionView(model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(CorrectionView::panelWidth, 180);
}

CorrectionPanel::~CorrectionPanel() = default;

void CorrectionPanel::present()
{
    const int width = CorrectionView::panelWidth;
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width)
                                                     : m_view->sizeHint().height();
    resize(width, int(std::ceil(std::max(height, m_view->minimumSizeHint().height()))));
    const QRect area = PanelGeometry::availableUnderPointer(m_desktop);
    // Centred; its middle one third of the way down.
    const QRectF bottomUp(
        PanelGeometry::roundPoint(area.width() / 2.0 - width / 2.0),
        PanelGeometry::roundPoint(area.height() - area.height() / 3.0 - this->height() / 2.0),
        width, this->height());
    move(area.topLeft() + PanelGeometry::flip(bottomUp, area.height()).topLeft().toPoint());
    setInputRegion(QRegion(rect().adjusted(CorrectionView::margin, CorrectionView::margin,
                                           -CorrectionView::margin, -CorrectionView::margin)));
    orderFront();
    m_view->start();
    grabKeys();
}

void CorrectionPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_model.onCancel();
        return;
    }
    FloatingPanel::keyPressEvent(event);
}

void CorrectionPanel::mousePressEvent(QMouseEvent *event)
{
    // While the keys are grabbed, a click anywhere else lands here too.
    if (!inputRegion().contains(event->position().toPoint())) {
        m_model.onCancel();
        return;
    }
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CorrectionPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragOffset)
        move(event->globalPosition().toPoint() - *m_dragOffset);
}

void CorrectionPanel::mouseReleaseEvent(QMouseEvent *)
{
    m_dragOffset.reset();
}

void CorrectionPanel::hideEvent(QHideEvent *event)
{
    releaseKeys();
    FloatingPanel::hideEvent(event);
}
