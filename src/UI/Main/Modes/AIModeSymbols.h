#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class SpringValue;

// The sixteen symbols a mode may carry, each with its name.
namespace AIModeSymbols {

QStringList table();
// The sixteen, or `symbol` first and then the sixteen when the table lacks
// it (an empty name adds nothing).
QStringList options(const QString &symbol);
// The symbol's name from the table; "Ikona" for any other.
QString label(const QString &symbol);

} // namespace AIModeSymbols

// One square of the symbol grid.
class AIModeSymbolCell : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 38;

    AIModeSymbolCell(const QString &symbol, bool isSelected, QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    bool m_selected;
    SpringValue *m_hover;
};

// The symbol grid of the mode editor: one cell per option, in fixed
// columns; pressing a cell chooses its symbol.
class AIModeSymbolGrid : public QWidget
{
    Q_OBJECT

public:
    AIModeSymbolGrid(const QString &selection, int columns, QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    void setSelection(const QString &symbol);
    QList<AIModeSymbolCell *> cells() const;

Q_SIGNALS:
    void selectionWritten(const QString &symbol);

private:
    void rebuild();

    QString m_selection;
    int m_columns;
    QGridLayout *m_grid;
};
