#pragma once

#include "UI/Glass/GlassSurface.h"

class GlassLabel;
class GlassPlainButton;
class SpringValue;

// A removable capsule holding one word or phrase; the remove button lights
// up while the pointer is anywhere on the chip.
class ToolChip : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    explicit ToolChip(const QString &text, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    GlassPlainButton *removeButton() const { return m_remove; }
    GlassLabel *label() const { return m_label; }

Q_SIGNALS:
    void removeRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);
    void restyle(double progress);

    GlassLabel *m_label;
    GlassPlainButton *m_remove;
    bool m_hovered = false;
    SpringValue *m_hover;
};
