#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QUrl>

// Inline Markdown of one line (emphasis, strong, code spans, strike-through,
// links) as styled runs; block syntax ("# ", "1. ", "> ") and white space stay
// as typed. Only http(s) targets become links: AI text is made from other
// people's words, so anything else (file:, velmora:) stays plain text.
namespace InlineMarkdown {

struct Run
{
    QString text;
    QTextCharFormat format;
    bool operator==(const Run &other) const { return text == other.text && format == other.format; }
};

QList<Run> parse(const QString &text);
// The runs' text without the markers.
QString plainText(const QList<Run> &runs);
// Rich text for a label: runs as spans, white space kept, links coloured.
QString html(const QList<Run> &runs, const QColor &linkColor);
// Whether a target may be opened from such text.
bool isOpenable(const QUrl &url);

} // namespace InlineMarkdown
