#pragma once

#include <QObject>

class QWidget;

// Fades the top 8 px and the bottom 18 px of a scroll region, so that its
// content melts into the panel at both edges.
class MeetingEdgeFade : public QObject
{
    Q_OBJECT
public:
    static constexpr int top = 8;
    static constexpr int bottom = 18;

    // The fade lives on `region` and follows its size.
    static MeetingEdgeFade *apply(QWidget *region);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MeetingEdgeFade(QWidget *region);
    void refresh();

    QWidget *m_region;
};
