/*
 * Shows, hides and expands the floating recorder window. While it is visible, a repeating timer
 * and the mouse events both lead to `evaluateHover`, which waits a short delay and then writes the
 * expanded flag to the model. The model's `changed` signal comes back to `updateShapes`, which
 * refits the window's regions. Hiding runs in two steps, a fade and then `finishHide`, and `show`
 * can step in between them.
 */
#include "UI/Recorder/RecorderPanelController.h"

#include "App/Base/Log.h"
#include "Platform/Desktop/AccessibilityPreferences.h"
#include "Platform/Logging/UILog.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/PanelTimers.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderView.h"

#include <QEvent>

namespace {

// The desktop's wish, not a view's: the panel decides for the whole widget.
bool reducesMotion()
{
    return AccessibilityPreferences::system().reduceMotion();
}

} // namespace

RecorderPanelController::RecorderPanelController(RecorderModel &model, PanelDesktop desktop,
                                                 std::shared_ptr<PanelTimers> timers,
                                                 QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_desktop(std::move(desktop))
    , m_timers(timers ? std::move(timers) : PanelTimers::continuous())
    , m_panel(std::make_unique<FloatingPanel>(QStringLiteral("recorderPanel")))
    , m_view(new RecorderView(model, m_panel.get()))
    , m_alpha(new SpringValue(1, kitSpring, this))
{
    m_panel->resize(panelSize);
    // Makes Qt send hover events while no button is pressed; `eventFilter` relies on them.
    m_panel->setAttribute(Qt::WA_Hover);
    m_panel->installEventFilter(this);
    m_view->installEventFilter(this);
    connect(m_alpha, &SpringValue::changed, m_panel.get(), &QWidget::setWindowOpacity);
    connect(&m_model, &RecorderModel::changed, this, &RecorderPanelController::updateShapes);
    // The model has not signalled yet, so the first shapes are set by hand.
    updateShapes();
}

RecorderPanelController::~RecorderPanelController() = default;

void RecorderPanelController::show()
{
    // Drops the second half of a hide still fading; otherwise it would take the window away again
    // shortly after this call.
    m_hideWork.reset();
    place();
    // An interrupted fade may have left the value anywhere between 1 and 0, so it jumps back
    // without animation.
    m_alpha->animateTo(1, GlassMotion::none());
    m_panel->setWindowOpacity(1);
    m_panel->orderFront();
    // Set before the watch starts, because `poll` and `evaluateHover` go by this flag.
    m_isVisible = true;
    m_model.setPresented(true, presentMotion(reducesMotion()));
    updateShapes();
    startPointerWatch();
    qCDebug(Log::ui(), "recorder widget shown");
}

void RecorderPanelController::hide()
{
    if (!m_isVisible)
        return;
    // Cleared as the fade begins, not when it ends, so a second call returns above and does not
    // restart the fade.
    m_isVisible = false;
    stopPointerWatch();
    m_alpha->animateTo(0, GlassMotion::timed(fadeSeconds, GlassCurve::easeIn));
    // Waits as long as the fade lasts, so the window leaves the screen once it is transparent.
    m_hideWork = m_timers->after(fadeSeconds, [this] { finishHide(); });
}

double RecorderPanelController::windowAlpha() const
{
    return m_alpha->value();
}

GlassMotion RecorderPanelController::presentMotion(bool reduceMotion)
{
    return reduceMotion ? GlassMotion::none() : GlassMotion::springing({0.35, 0.85});
}

GlassMotion RecorderPanelController::expandMotion(bool reduceMotion)
{
    return reduceMotion ? GlassMotion::timed(0.18, GlassCurve::easeInOut)
                        : GlassMotion::springing({0.38, 0.85});
}

void RecorderPanelController::finishHide()
{
    m_hideWork.reset();
    m_panel->orderOut();
    m_model.setPresented(false);
    // A pinned expansion survives hiding, so the next `show` opens expanded.
    if (!m_model.isExpansionPinned())
        m_model.setExpanded(false);
    // Left set, the flag would make `wantsExpansion` hold the widget open at the next show
    // wherever the pointer is.
    m_model.setMenuOpen(false);
    qCDebug(Log::ui(), "recorder widget hidden");
}

void RecorderPanelController::place()
{
    const std::optional<PanelScreen> screen = PanelGeometry::screenUnderPointer(m_desktop);
    // With no screen found, the window keeps its last position.
    if (!screen)
        return;
    // The view keeps 72 points below the widget, which stands 24 above
    // the bottom of the usable area.
    m_panel->move(PanelGeometry::bottomCentred(screen->available, panelSize,
                                               24 - RecorderView::bottomMargin));
}

std::optional<QRect> RecorderPanelController::widgetRect() const
{
    if (!m_isVisible)
        return std::nullopt;
    return RecorderView::widgetRect(m_model.isExpanded()).translated(m_panel->pos());
}

QRect RecorderPanelController::hoverZone() const
{
    const bool expanded = m_model.isExpanded();
    // A pointer 10 units outside the border is out of the compact zone but inside the expanded
    // one, which gives it more slack before the widget collapses.
    const int grow = expanded ? 14 : 8;
    return RecorderView::widgetRect(expanded)
        .adjusted(-grow, -grow, grow, grow)
        .translated(m_panel->pos());
}

bool RecorderPanelController::wantsExpansion() const
{
    // The pointer may leave the zone to reach a menu item, so an open menu keeps the widget
    // expanded.
    if (m_model.isMenuOpen())
        return true;
    const QPoint pointer = m_desktop.pointer ? m_desktop.pointer() : QPoint();
    return hoverZone().contains(pointer);
}

void RecorderPanelController::startPointerWatch()
{
    // Each call arms a single poll; `poll` arms the next while the widget is visible.
    m_pointerWork = m_timers->after(pollSeconds, [this] { poll(); });
}

void RecorderPanelController::stopPointerWatch()
{
    m_pointerWork.reset();
    // A pending hover change goes too, so it cannot resize the widget during the fade.
    m_hoverWork.reset();
    m_hoverTarget.reset();
}

void RecorderPanelController::poll()
{
    // Raised on every poll: other always-on-top windows may have come up.
    m_panel->raise();
    evaluateHover();
    if (m_isVisible)
        startPointerWatch();
}

void RecorderPanelController::evaluateHover()
{
    if (!m_isVisible || m_model.isExpansionPinned())
        return;
    const bool want = wantsExpansion();
    // The pointer came back before the delay ran out, or nothing has changed: any pending change
    // is dropped, so a brief slip off the widget does not collapse it.
    if (want == m_model.isExpanded()) {
        m_hoverWork.reset();
        m_hoverTarget.reset();
        return;
    }
    // The same change is already waiting. Restarting its delay on every poll or mouse move would
    // keep putting it off.
    if (m_hoverTarget == want)
        return;
    m_hoverTarget = want;
    m_hoverWork = m_timers->after(want ? expandDelay : collapseDelay, [this, want] {
        m_hoverWork.reset();
        m_hoverTarget.reset();
        // Checked again because the pointer, the menu or the visibility may have changed during
        // the delay.
        if (m_isVisible && wantsExpansion() == want)
            setExpanded(want);
    });
}

void RecorderPanelController::setExpanded(bool expanded)
{
    if (expanded == m_model.isExpanded())
        return;
    m_model.setExpanded(expanded, expandMotion(reducesMotion()));
    qCDebug(Log::ui(), "recorder widget %s", expanded ? "expanded" : "collapsed");
}

void RecorderPanelController::updateShapes()
{
    // The input area depends on the expanded flag, so it must be refitted whenever that changes.
    m_panel->setInputRegion(QRegion(RecorderView::widgetRect(m_model.isExpanded())));
    m_panel->setOutlineRegion(m_view->outline());
}

bool RecorderPanelController::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverMove:
    case QEvent::MouseMove:
        // Reacts to the mouse between polls; the poll still covers movement that brings no event
        // here.
        evaluateHover();
        break;
    default:
        break;
    }
    // The base class returns false, so the events are only observed and still reach their widget.
    return QObject::eventFilter(watched, event);
}
