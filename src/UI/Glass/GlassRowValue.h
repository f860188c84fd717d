#pragma once

#include <QWidget>

class GlassLabel;
class GlassSymbolView;

// The trailing value of a row: secondary text, cut in the middle when too
// long, and an optional chevron (down for a menu, right for navigation).
class GlassRowValue : public QWidget
{
    Q_OBJECT

public:
    enum class Chevron { none, down, right };

    GlassRowValue(const QString &text, Chevron chevron, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    Chevron chevron() const { return m_chevron; }
    GlassLabel *label() const { return m_label; }

private:
    GlassLabel *m_label;
    GlassSymbolView *m_chevronView = nullptr;
    Chevron m_chevron;
};
