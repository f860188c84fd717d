#include "UI/Correction/CorrectionPanel.h"

#include "Platform/Logging/UILog.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionView.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Panels/PanelTimers.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

CorrectionPanel::CorrectionPanel(CorrectionModel &model, PanelDesktop desktop,
                                 std::shared_ptr<PanelTimers> timers, QWidget *parent)
    : FloatingPanel(QStringLiteral("correctionPanel"), parent)
    , m_model(model)
    , m_desktop(std::move(desktop))
    , m_timers(timers ? std::move(timers) : PanelTimers::continuous())
    , m_view(new CorrectionView(model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(CorrectionView::panelWidth, 180);
    connect(m_view, &CorrectionView::contentHeightChanged, this, [this] {
        if (isVisible())
            fitHeight();
    });
    connect(this, &FloatingPanel::keysLost, this,
            [this] { cancelForLostKeys("another window took the keyboard"); });
}

CorrectionPanel::~CorrectionPanel() = default;

int CorrectionPanel::layOutRows()
{
    // Wrapped labels measure themselves at the width they have, and layouts
    // keep their rows' last sizes until events run, or, before the panel is
    // first shown, from before any layout: the rows are laid out afresh at
    // the panel's width, twice, since the first pass sets the widths the
    // second measures at.
    const int width = CorrectionView::panelWidth;
    if (this->width() != width)
        resize(width, height());
    const QList<QLayout *> nested = m_view->findChildren<QLayout *>();
    const QList<QWidget *> rows = m_view->findChildren<QWidget *>();
    for (int pass = 0; pass < 2; ++pass) {
        // Drops the sizes the layouts keep of each widget.
        for (QWidget *row : rows)
            row->updateGeometry();
        for (QLayout *inner : nested)
            inner->invalidate();
        layout()->invalidate();
        layout()->activate();
        for (QLayout *inner : nested)
            inner->activate();
    }
    return layout()->hasHeightForWidth() ? layout()->heightForWidth(width)
                                         : m_view->sizeHint().height();
}

void CorrectionPanel::fitHeight()
{
    const int height = layOutRows();
    if (height == this->height())
        return;
    // The field grows downwards; the text being typed does not move.
    resize(CorrectionView::panelWidth, height);
    followShape();
}

void CorrectionPanel::followShape()
{
    const QRect glass = rect().adjusted(CorrectionView::margin, CorrectionView::margin,
                                        -CorrectionView::margin, -CorrectionView::margin);
    setInputRegion(QRegion(glass));
    // Without a compositor the window is cut to the glass, corners and all.
    setOutlineRegion(QRegion(GlassShape::roundedRectangle(CorrectionView::cornerRadius)
                                 .path(QRectF(glass))
                                 .toFillPolygon()
                                 .toPolygon()));
}

void CorrectionPanel::present()
{
    const int width = CorrectionView::panelWidth;
    resize(width, layOutRows());
    const QRect area = PanelGeometry::availableUnderPointer(m_desktop);
    // Centred; its middle one third of the way down.
    const QRectF bottomUp(
        PanelGeometry::roundPoint(area.width() / 2.0 - width / 2.0),
        PanelGeometry::roundPoint(area.height() - area.height() / 3.0 - this->height() / 2.0),
        width, this->height());
    move(area.topLeft() + PanelGeometry::flip(bottomUp, area.height()).topLeft().toPoint());
    followShape();
    orderFront();
    m_view->start();
    takeKeys(0);
}

void CorrectionPanel::takeKeys(double waited)
{
    m_grabRetry.reset();
    if (!isVisible() || !FloatingPanel::offersKeyGrabs() || grabKeys())
        return;
    if (waited >= grabPatienceSeconds) {
        cancelForLostKeys("the keyboard stayed taken");
        return;
    }
    m_grabRetry =
        m_timers->after(grabRetrySeconds, [this, waited] { takeKeys(waited + grabRetrySeconds); });
}

void CorrectionPanel::cancelForLostKeys(const char *why)
{
    if (!isVisible())
        return;
    // Without the keys nobody could type into it or close it by Escape.
    qCInfo(Log::ui(), "Correction panel closed: %s", why);
    m_model.onCancel();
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
    m_grabRetry.reset();
    releaseKeys();
    FloatingPanel::hideEvent(event);
}
