#pragma once

#include "UI/Recorder/RecorderTransition.h"

#include <QWidget>

class RecorderCompactView;
class RecorderExpandedView;
class RecorderModel;
class SpringValue;

// The whole content of the recorder panel, 536 x 664: the pill or the
// expanded panel at the bottom centre, 72 points above the bottom edge.
// It appears with a scale from 96 % and a fade while the model is
// presented, and the pill and the panel give way to each other with a
// scale and a fade (fades alone with reduce motion), under the animation
// the model names for the change. Main thread only.
class RecorderView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize viewSize{536, 664};
    static constexpr int bottomMargin = 72;

    explicit RecorderView(RecorderModel &model, QWidget *parent = nullptr);

    RecorderCompactView *compact() const { return m_compact; }
    RecorderExpandedView *expanded() const { return m_expanded; }
    // The widget's rectangle (pill or expanded) in this view.
    static QRect widgetRect(bool expanded);
    // The pill with its status lines, or the expanded panel.
    QRegion outline() const;

    // How far the widget is presented and expanded now (0...1; a spring
    // may pass the ends a little).
    double presence() const;
    double expansion() const;
    // The two forms' poses for those two values.
    static RecorderPose compactPose(double presence, double expansion, bool reduceMotion);
    static RecorderPose expandedPose(double presence, double expansion, bool reduceMotion);
    RecorderPose compactPose() const;
    RecorderPose expandedPose() const;

private:
    void refresh();
    void applyPoses();
    bool reduceMotion() const;

    // The point both forms grow from and shrink to.
    static QPointF bottomCentre();

    RecorderModel &m_model;
    QWidget *m_compactStage;
    QWidget *m_expandedStage;
    RecorderCompactView *m_compact;
    RecorderExpandedView *m_expanded;
    SpringValue *m_presence;
    SpringValue *m_expansion;
    RecorderTransitionEffect *m_compactEffect;
    RecorderTransitionEffect *m_expandedEffect;
};
