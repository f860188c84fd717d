#pragma once

#include <QLayout>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// Lays its items side by side in equal columns when each gets at least
// `minColumnWidth`, else stacks them at the full width.
class HistoryVersionLayout : public QLayout
{
public:
    HistoryVersionLayout(double minColumnWidth, double spacing, QWidget *parent = nullptr);
    ~HistoryVersionLayout() override;

    // The column width at `width` for `count` items, or nothing: stacked.
    static std::optional<double> columnWidth(double width, qsizetype count, double minColumnWidth,
                                             double spacing);
    std::optional<double> columnWidth(double width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    static int itemHeight(QLayoutItem *item, int width);

    QList<QLayoutItem *> m_items;
    double m_minColumnWidth;
    double m_spacing;
};

// The text before AI and its AI version, as cards.
class HistoryVersionCards : public QWidget
{
    Q_OBJECT

public:
    struct Card
    {
        QString title;
        QString systemImage;
        // None while the AI version is being made.
        std::optional<QString> text;
        QString copyLabel;
        bool isAI = false;
        bool operator==(const Card &) const = default;
    };

    struct Inputs
    {
        QString original;
        std::optional<QString> aiText;
        std::optional<QString> aiModeName;
        QString aiModeSymbol;
        std::optional<QString> processingMode;
    };

    static QList<Card> cards(const Inputs &inputs);

    HistoryVersionCards(const Inputs &inputs, std::function<void(const QString &)> onCopy,
                        QWidget *parent = nullptr);

    HistoryVersionLayout *versionLayout() const { return m_layout; }

private:
    HistoryVersionLayout *m_layout;
};
