/*
 * Renders inline Markdown as rich text in a label and hands clicked links to a callback. The
 * Markdown source is kept and render() parses it afresh, so strike-through can be switched on and
 * off without leaving traces in the text.
 */
#include "UI/Meetings/InlineTextLabel.h"

#include "UI/Glass/GlassTokens.h"
#include "UI/Meetings/InlineMarkdown.h"

#include <QUrl>

InlineTextLabel::InlineTextLabel(const QString &markdown, const QFont &font, const QColor &color,
                                 Opener openLink, QWidget *parent)
    : QLabel(parent)
    , m_markdown(markdown)
    , m_color(color)
    , m_openLink(std::move(openLink))
{
    setFont(font);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    // With this on, QLabel would open links itself instead of emitting linkActivated, bypassing
    // the callback.
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QLabel::linkActivated, this, [this](const QString &link) {
        const QUrl url(link, QUrl::StrictMode);
        // The target is checked again at the click, and an empty callback makes the click do
        // nothing.
        if (m_openLink && InlineMarkdown::isOpenable(url))
            m_openLink(url);
    });
    render();
}

void InlineTextLabel::setStruckThrough(bool struck, const QColor &color)
{
    m_struck = struck;
    m_color = color;
    render();
}

void InlineTextLabel::render()
{
    QList<InlineMarkdown::Run> runs = InlineMarkdown::parse(m_markdown);
    if (m_struck) {
        for (InlineMarkdown::Run &run : runs)
            run.format.setFontStrikeOut(true);
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color);
    palette.setColor(QPalette::Text, m_color);
    setPalette(palette);
    setText(InlineMarkdown::html(runs, GlassColor::accent));
    // Screen readers get the text without HTML or Markdown markers.
    setAccessibleName(InlineMarkdown::plainText(runs));
}
