#pragma once

#include <QTimer>
#include <QWidget>

// A small spinning arc that says "working": in its own square frame, it
// turns only while shown (and stands still when motion is reduced).
class ToolSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit ToolSpinner(double diameter = 14, QWidget *parent = nullptr);

    bool isSpinning() const { return m_frames.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_diameter;
    double m_angle = 0;
    QTimer m_frames;
};
