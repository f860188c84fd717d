#pragma once

#include <QWidget>

class GlassBadge;
class GlassLabel;
class QLayout;

// Small pieces the dictionary page's panels share.
namespace PanelParts {

// The tertiary 14-point line of an empty list, 4 points above and below.
QWidget *emptyLine(const QString &text);

// The panels' 14-point text in a colour, on one line cut at its end.
GlassLabel *rowText(const QString &text, const QColor &color, bool semibold = false);

// Takes every item out of `layout`; widgets go later (one of them may be
// in the middle of its own click), nested layouts at once.
void clear(QLayout *layout);

} // namespace PanelParts

// A neutral badge with a count in plain digits, as a header's trailing part.
class CountBadge : public QWidget
{
    Q_OBJECT

public:
    explicit CountBadge(qsizetype count = 0, QWidget *parent = nullptr);
    void setCount(qsizetype count);
    QString title() const;

private:
    GlassBadge *m_badge = nullptr;
    qsizetype m_count = -1;
};
