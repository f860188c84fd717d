#pragma once

#include "UI/Glass/GlassSurface.h"

#include <QVBoxLayout>

// The flat tile inside a pane or list: no shadow, no tint; `inset` sits on
// `card` glass, `raised` on the brighter `raised` glass.
class GlassCard : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    enum class Style { inset, raised };

    struct Options
    {
        Style style = Style::inset;
        double padding = 14;
        double cornerRadius = 18;
        double spacing = 10;
    };

    explicit GlassCard(Options options, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    void addRow(QWidget *row);
    void addRow(QLayout *row);
    QVBoxLayout *rows() const { return m_rows; }

private:
    Style m_style;
    QVBoxLayout *m_rows;
};
