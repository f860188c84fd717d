#pragma once

#include "UI/Glass/GlassPanel.h"

#include <functional>

class GlassButton;
class QHBoxLayout;

// A warning-tinted panel for a problem the user should act on: badge,
// title, explanation and a row of small capsule buttons.
class ToolNoticePanel : public GlassPanel
{
    Q_OBJECT

public:
    ToolNoticePanel(const QString &title, const QString &message, const QString &systemImage,
                    QWidget *parent = nullptr);

    GlassButton *addAction(const QString &title, std::function<void()> action);

private:
    QHBoxLayout *m_actions;
};
