#pragma once

#include "Dictation/DictationEnvironment.h"
#include "UI/Panels/PanelGeometry.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class FloatingPanel;
class PanelTimers;
class PendingWork;
class RecorderModel;
class RecorderView;
class SpringValue;
struct GlassMotion;

// Shows the recorder at the bottom centre of the screen under the pointer
// and expands it while the pointer rests on it (0.28 s in, 0.45 s out; an
// open menu keeps it expanded). The content springs in on show, the window
// fades out in 0.15 s on hide, and expanding springs (a 0.18 s ease with
// the desktop's reduce-motion wish, which also presents without
// animation). The panel never takes the focus, so the take's text still
// goes where the user was typing. Main thread only.
class RecorderPanelController : public QObject, public RecorderWidgetPresenting
{
    Q_OBJECT
public:
    static constexpr QSize panelSize{536, 664};
    static constexpr double pollSeconds = 0.15;
    static constexpr double expandDelay = 0.28;
    static constexpr double collapseDelay = 0.45;
    static constexpr double fadeSeconds = 0.15;

    explicit RecorderPanelController(RecorderModel &model,
                                     PanelDesktop desktop = PanelDesktop::live(),
                                     std::shared_ptr<PanelTimers> timers = {},
                                     QObject *parent = nullptr);
    ~RecorderPanelController() override;

    bool isVisible() const override { return m_isVisible; }
    void show() override;
    void hide() override;

    // The widget (pill or expanded panel) on screen while visible: the
    // toasts' anchor.
    std::optional<QRect> widgetRect() const;
    FloatingPanel *panel() const { return m_panel.get(); }
    RecorderView *view() const { return m_view; }
    std::optional<bool> hoverTarget() const { return m_hoverTarget; }
    bool isFadingOut() const { return m_hideWork != nullptr; }
    // The window's opacity as the fade has it now.
    double windowAlpha() const;

    // The animations of the presentation flags, by the reduce-motion wish.
    static GlassMotion presentMotion(bool reduceMotion);
    static GlassMotion expandMotion(bool reduceMotion);

    // Runs the hover rules now (pointer events and the poll call it).
    void evaluateHover();
    bool wantsExpansion() const;
    // The zone that expands or keeps expanded, in screen coordinates.
    QRect hoverZone() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void startPointerWatch();
    void stopPointerWatch();
    void poll();
    void setExpanded(bool expanded);
    void updateShapes();
    void finishHide();

    RecorderModel &m_model;
    PanelDesktop m_desktop;
    std::shared_ptr<PanelTimers> m_timers;
    std::unique_ptr<FloatingPanel> m_panel;
    RecorderView *m_view;
    SpringValue *m_alpha;
    std::unique_ptr<PendingWork> m_hideWork;
    std::unique_ptr<PendingWork> m_pointerWork;
    std::unique_ptr<PendingWork> m_hoverWork;
    std::optional<bool> m_hoverTarget;
    bool m_isVisible = false;
};
