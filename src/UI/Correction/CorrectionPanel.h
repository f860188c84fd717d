#pragma once

#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/PanelGeometry.h"

#include <QPoint>

#include <memory>
#include <optional>

class CorrectionModel;
class CorrectionView;
class PanelTimers;
class PendingWork;

// The fix-selection panel: floats over the application that holds the
// selection and takes the keys through a grab while it is shown, so that
// application stays the active one. Escape, "Anuluj", a click outside and
// the grab lost to another window cancel; dragging its background moves
// it. While another program still holds the keyboard (the shortcut's keys
// not yet released) it keeps asking for it for a while, then cancels.
// Main thread only.
class CorrectionPanel : public FloatingPanel
{
    Q_OBJECT
public:
    static constexpr double grabRetrySeconds = 0.05;
    static constexpr double grabPatienceSeconds = 2;

    explicit CorrectionPanel(CorrectionModel &model, PanelDesktop desktop = PanelDesktop::live(),
                             std::shared_ptr<PanelTimers> timers = {}, QWidget *parent = nullptr);
    ~CorrectionPanel() override;

    // Sizes the panel to its content, centres it one third down the
    // screen under the pointer, shows it and takes the keys.
    void present();
    CorrectionView *view() const { return m_view; }
    CorrectionModel &model() const { return m_model; }
    // Whether it is still waiting for the keyboard.
    bool isWaitingForKeys() const { return m_grabRetry != nullptr; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Lays the rows out at the panel's width now; the height they ask for.
    int layOutRows();
    // Follows the content's height, the top edge staying where it is.
    void fitHeight();
    // The input region and, without a compositor, the outline of the glass.
    void followShape();
    void takeKeys(double waited);
    void cancelForLostKeys(const char *why);

    CorrectionModel &m_model;
    PanelDesktop m_desktop;
    std::shared_ptr<PanelTimers> m_timers;
    CorrectionView *m_view;
    std::optional<QPoint> m_dragOffset;
    std::unique_ptr<PendingWork> m_grabRetry;
};
