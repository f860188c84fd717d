#pragma once

#include "Output/OutputSettings.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class ToastPresenting;

// The fix-selection command (Ctrl+Alt+Super+P): corrects the selected text
// of the front application through the correction panel. The reading of the
// selection and the panel belong to the correction learning; this object is
// where the application reaches them. Main thread only.
class ManualCorrection
{
public:
    ManualCorrection(std::function<OutputSettings()> outputSettings,
                     std::function<bool()> isDictating);
    virtual ~ManualCorrection() = default;

    void setIsDictating(std::function<bool()> isDictating)
    {
        m_isDictating = std::move(isDictating);
    }
    bool isDictating() const { return m_isDictating && m_isDictating(); }

    // Never while a take runs: the selection would be the take's own text.
    virtual void start();

    bool hasPanel() const { return !m_panel.isNull(); }
    void setPanel(QWidget *panel) { m_panel = panel; }
    // Forgets the open correction panel and hides it.
    void closePanel();

private:
    std::function<OutputSettings()> m_outputSettings;
    std::function<bool()> m_isDictating;
    QPointer<QWidget> m_panel;
};
