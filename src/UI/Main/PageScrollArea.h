#pragma once

#include <QPointer>
#include <QScrollArea>

// A page's scroll area that moves only when the user moves the focus. A
// pressed control that disables or hides itself (a test running, a row
// rebuilt) would hand its focus to the next control, and the area would
// scroll to that one; here the focus stays beside the result, on the
// nearest shown ancestor, the page keeps its place, and the control gets
// the focus back when it is enabled again.
class PageScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepFocusBeside(QWidget *leaving);

    QPointer<QWidget> m_left;   // the control that gave its focus away
    QPointer<QWidget> m_holder; // where the focus waits for it
};
