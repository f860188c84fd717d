#pragma once

#include "Platform/Panels/FloatingPanel.h"
#include "Platform/Panels/PanelGeometry.h"

#include <QPoint>

#include <optional>

class CorrectionModel;
class CorrectionView;

// The fix-selection panel: floats over the application that holds the
// selection and takes the keys through a grab while it is shown, so that
// application stays the active one. Escape, "Anuluj" and a click outside
// cancel; dragging its background moves it. Main thread only.
class CorrectionPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit CorrectionPanel(CorrectionModel &model, PanelDesktop desktop = PanelDesktop::live(),
                             QWidget *parent = nullptr);
    ~CorrectionPanel() override;

    // Sizes the panel to its content, centres it one third down the
    // screen under the pointer, shows it and takes the keys.
    void present();
    CorrectionView *view() const { return m_view; }
    CorrectionModel &model() const { return m_model; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    CorrectionModel &m_model;
    PanelDesktop m_desktop;
    CorrectionView *m_view;
    std::optional<QPoint> m_dragOffset;
};
