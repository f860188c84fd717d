#pragma once

class QScrollArea;
class QWidget;

// Where a view the program scrolls stops: its top between two lines of its
// texts, never through one.
namespace ScrollLines {

// The lines `text` (a kit or Qt label) shows, at least one.
int lineCount(const QWidget &text);

// `value`, or up as far as to the start of the line it would cut, in the
// view's range.
int topBetweenLines(const QScrollArea &area, int value);

// Scrolls to the end, then up to a line's start: the rows a view places as
// they come into sight are there to measure.
void showEnd(QScrollArea &area);

} // namespace ScrollLines
