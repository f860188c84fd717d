#pragma once

#include "UI/Glass/GlassSurface.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The large shadowed pane that groups a section: rows stacked vertically,
// padded, spanning the full width offered, on `panel` glass.
class GlassPanel : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    struct Options
    {
        double padding = 22;
        double cornerRadius = 28;
        std::optional<QColor> tint;
        Qt::Alignment alignment = Qt::AlignLeft;
        double spacing = 14;
    };

    explicit GlassPanel(Options options, QWidget *parent = nullptr);

    // Adds a row, aligned horizontally as the panel says.
    void addRow(QWidget *row);
    void addRow(QLayout *row);
    QVBoxLayout *rows() const { return m_rows; }
    Qt::Alignment alignment() const { return m_alignment; }

    // At the width it has, as tall as its wrapped rows need: the panel never
    // grows past its size hint, which would otherwise be their unwrapped
    // height and cut them.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_rows;
    Qt::Alignment m_alignment;
};

// A row that centres a width-capped widget. Stretches, not an alignment: an
// aligned item loses its height for width.
QHBoxLayout *centredRow(QWidget *content);
