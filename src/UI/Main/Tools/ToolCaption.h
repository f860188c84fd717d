#pragma once

#include "UI/Glass/GlassLabel.h"

// Small secondary explanation text under a control or a section title,
// wrapping over as many lines as it needs.
class ToolCaption : public GlassLabel
{
    Q_OBJECT

public:
    explicit ToolCaption(const QString &text, QWidget *parent = nullptr);
};
