/*
 * Helpers that each create one widget or layout, set it up and return it, keeping no state between
 * calls. The result belongs to the Qt parent passed in; with a null parent the caller has to place
 * it in a layout or delete it. progressLine() builds on row() and then replaces its zero margins.
 */
#include "UI/Meetings/MeetingViewKit.h"

#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace MeetingViewKit {

QLabel *selectableText(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Left to itself, QLabel guesses the format and would render text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

QScrollArea *scrollRegion(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The content is resized with the viewport, so wrapped text reflows to its width. As the
    // horizontal bar is off, content with a larger minimum width is cut at the side.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->setWidget(content);
    // setWidget() paints the content's own background; the panel shows instead.
    content->setAutoFillBackground(false);
    return area;
}

QBoxLayout *row(int spacing, QWidget *parent)
{
    auto *layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QBoxLayout *column(int spacing, QWidget *parent)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget *progressLine(const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    QBoxLayout *layout = row(10, line);
    layout->setContentsMargins(0, 6, 0, 6);
    // Needs no parent here: the layout already stands in `line`, so addWidget() makes the spinner
    // its child.
    layout->addWidget(new ToolSpinner(14));
    auto *label = new GlassLabel(text, GlassFont::ui(14, QFont::Normal), GlassColor::textSecondary);
    layout->addWidget(label);
    layout->addStretch(1);
    line->setAccessibleName(text);
    return line;
}

} // namespace MeetingViewKit
