#pragma once

#include <QWidget>

class QAbstractScrollArea;
class QHBoxLayout;

// The main window's content column: at most 960 points wide, centred, and
// at least 22 points from each side. As a scroll area's content it stands
// where it would with no scroll bar: a bar that shows takes its width out
// of the right margin, so the column stays under the page's header and
// banners, and its width does not change with the bar.
class MainColumnFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumColumnWidth = 960;
    static constexpr int sidePadding = 22;

    explicit MainColumnFrame(QWidget *content, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }

    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the scroll area holding the frame takes of its width for a
    // scroll bar when the frame is `width` wide; 0 outside a scroll area.
    int barShare(int width) const;

    QWidget *m_content;
    QHBoxLayout *m_row;
};

// Fades content scrolling under the top 14 and the bottom 24 points of a
// scroll area into what lies behind it, as an opacity mask would, by
// painting the backdrop over the viewport's edges.
void applyMainEdgeFade(QAbstractScrollArea *area);
