#pragma once

#include <QRegion>
#include <QWidget>

#include <memory>
#include <optional>

class FloatingPanelGrabWatch;

// A floating window of the recorder, the toasts or the correction panel:
// frameless, transparent, above everything and outside the window
// manager's reach (override-redirect), so it is on every workspace, never
// listed and never focused. Only the input region takes the pointer; clicks
// in the transparent rest reach the window below. Without a compositor the
// window itself is cut to that region, since transparency cannot show.
// Main thread only.
class FloatingPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FloatingPanel(const QString &objectName, QWidget *parent = nullptr);
    ~FloatingPanel() override;

    // Shows the panel without activating anything and raises it.
    void orderFront();
    void orderOut();

    // In the panel's own coordinates; an empty region takes no input.
    void setInputRegion(const QRegion &region);
    QRegion inputRegion() const { return m_input; }
    // What stays of the window without a compositor; the input region
    // when never set.
    void setOutlineRegion(const QRegion &region);
    QRegion outlineRegion() const { return m_outline.value_or(m_input); }

    // Takes the keyboard and the pointer as a pop-up menu does (X grabs):
    // keys arrive here while the application holding the focus stays
    // active, and a click outside any of our windows reaches this panel.
    // Fails while another client holds a grab (the key of a global
    // shortcut still held down, another program's open menu).
    bool grabKeys();
    void releaseKeys();
    bool hasKeys() const { return m_grabbed; }
    // Whether the display has such grabs at all (X11, not offscreen).
    static bool offersKeyGrabs();

    // Whether a compositing manager runs on the panel's screen.
    static bool hasCompositor();

Q_SIGNALS:
    // The keyboard grab ended without `releaseKeys`: another window of
    // ours took it, or it was dropped under us.
    void keysLost();

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class FloatingPanelGrabWatch;
    void applyShapes();
    void loseKeys();

    QRegion m_input;
    std::optional<QRegion> m_outline;
    bool m_grabbed = false;
    std::unique_ptr<FloatingPanelGrabWatch> m_grabWatch;
};
