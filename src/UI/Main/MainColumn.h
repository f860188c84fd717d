#pragma once

#include <QWidget>

class QAbstractScrollArea;

// The main window's content column: at most 960 points wide, centred, and
// at least 22 points from each side.
class MainColumnFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumColumnWidth = 960;
    static constexpr int sidePadding = 22;

    explicit MainColumnFrame(QWidget *content, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
};

// Fades content scrolling under the top 14 and the bottom 24 points of a
// scroll area into what lies behind it, as an opacity mask would, by
// painting the backdrop over the viewport's edges.
void applyMainEdgeFade(QAbstractScrollArea *area);
