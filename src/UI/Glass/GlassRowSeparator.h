#pragma once

#include <QWidget>

// The 1-point hairline between rows, indented from the leading edge.
class GlassRowSeparator : public QWidget
{
    Q_OBJECT

public:
    explicit GlassRowSeparator(double inset = 0, QWidget *parent = nullptr);
    double inset() const { return m_inset; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_inset;
};
