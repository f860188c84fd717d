#pragma once

#include <QWidget>

class RecorderCompactView;
class RecorderExpandedView;
class RecorderModel;

// The whole content of the recorder panel, 536 x 664: the pill or the
// expanded panel at the bottom centre, 72 points above the bottom edge,
// shown while the model is presented. Main thread only.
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

private:
    void refresh();

    RecorderModel &m_model;
    RecorderCompactView *m_compact;
    RecorderExpandedView *m_expanded;
};
