#pragma once

#include "UI/Main/InlineStatus.h"

#include <QColor>
#include <QWidget>

class GlassLabel;
class GlassSymbolView;

// One short status message with an icon for its tone; the text wraps and
// the icon stays on the first line.
class ToolStatusLine : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        QString symbol;
        QColor symbolColor;
        QColor textColor;
        bool operator==(const Look &) const = default;
    };
    static Look look(InlineStatus::Tone tone);

    ToolStatusLine(const QString &text, InlineStatus::Tone tone, QWidget *parent = nullptr);

    void setStatus(const QString &text, InlineStatus::Tone tone);
    GlassLabel *label() const { return m_text; }
    GlassSymbolView *symbol() const { return m_symbol; }

private:
    GlassSymbolView *m_symbol;
    GlassLabel *m_text;
};
