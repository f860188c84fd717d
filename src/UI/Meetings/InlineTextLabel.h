#pragma once

#include <QLabel>

#include <functional>

class QUrl;

// One line of AI text with its inline Markdown drawn, selectable, wrapping
// over as many lines as it needs. A link opens on a click only, and only
// through `openLink` (http(s) alone ever becomes a link).
class InlineTextLabel : public QLabel
{
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl &)>;

    InlineTextLabel(const QString &markdown, const QFont &font, const QColor &color,
                    Opener openLink, QWidget *parent = nullptr);

    QString markdown() const { return m_markdown; }
    // Done tasks: dimmed and struck through.
    void setStruckThrough(bool struck, const QColor &color);

private:
    void render();

    QString m_markdown;
    QColor m_color;
    bool m_struck = false;
    Opener m_openLink;
};
