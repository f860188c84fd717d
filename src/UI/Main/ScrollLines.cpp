#include "UI/Main/ScrollLines.h"

#include "UI/Glass/GlassLabel.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ScrollLines {

int lineCount(const QWidget &text)
{
    if (const auto *label = qobject_cast<const GlassLabel *>(&text))
        return std::max(1, int(label->visibleLines(label->width()).size()));
    if (const auto *label = qobject_cast<const QLabel *>(&text))
        return std::max(1, label->height() / std::max(1, label->fontMetrics().lineSpacing()));
    return 1;
}

namespace {

bool isText(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const GlassLabel *>(&widget))
        return !label->text().trimmed().isEmpty();
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return !label->text().trimmed().isEmpty();
    return false;
}

// Where the line of `text` that `y` (from the text's top) falls inside
// starts and ends. A kit label says where its lines are; a Qt label's are
// taken as equal parts of its height.
std::pair<double, double> lineAround(const QWidget &text, int y)
{
    const int count = lineCount(text);
    if (const auto *label = qobject_cast<const GlassLabel *>(&text)) {
        int line = 0;
        while (line + 1 < count && label->lineTop(line + 1) <= y)
            ++line;
        const double end = line + 1 < count ? label->lineTop(line + 1) : text.height();
        // The first line takes in the label's room above it, the last the room below.
        return {line == 0 ? 0.0 : label->lineTop(line), end};
    }
    const double height = double(text.height()) / count;
    const double start = std::floor(double(y) / height) * height;
    return {start, start + height};
}

// The start of the line of a text that `y` falls inside, if any.
int lineStartAt(const QWidget &content, int y)
{
    for (const QWidget *text : content.findChildren<QWidget *>()) {
        if (!text->isVisibleTo(&content) || !isText(*text))
            continue;
        const int top = text->mapTo(&content, QPoint(0, 0)).y();
        if (y <= top || y >= top + text->height())
            continue;
        const auto [lineTop, lineEnd] = lineAround(*text, y - top);
        const int start = top + int(std::floor(lineTop));
        if (y - start > 2 && top + lineEnd - y > 2)
            return start;
    }
    return y;
}

} // namespace

int topBetweenLines(const QScrollArea &area, int value)
{
    const QWidget *content = area.widget();
    const QScrollBar *bar = area.verticalScrollBar();
    if (!content)
        return value;
    // Each step up may land inside a taller text beside the first.
    int y = std::clamp(value, bar->minimum(), bar->maximum());
    for (int step = 0; step < 8; ++step) {
        const int start = lineStartAt(*content, y);
        if (start == y)
            break;
        y = start;
    }
    return std::clamp(y, bar->minimum(), bar->maximum());
}

void showEnd(QScrollArea &area)
{
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(bar->maximum());
    bar->setValue(topBetweenLines(area, bar->value()));
}

} // namespace ScrollLines
