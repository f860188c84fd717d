#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// The pose of one of the widget's two forms while it appears, disappears
// or gives way to the other: its opacity and its scale about the widget's
// bottom centre.
struct RecorderPose
{
    double opacity = 1;
    double scale = 1;
    bool operator==(const RecorderPose &) const = default;

    bool isAtRest() const;
    bool isGone() const { return opacity <= 0.001; }
};

// Draws a widget and its children at a pose, scaled about a fixed point.
// Switched off at rest, so a still widget paints directly.
class RecorderTransitionEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    // `anchor` in the widget's own coordinates.
    explicit RecorderTransitionEffect(QPointF anchor, QObject *parent = nullptr);

    RecorderPose pose() const { return m_pose; }
    void setPose(const RecorderPose &pose);

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    QPointF m_anchor;
    RecorderPose m_pose;
};
