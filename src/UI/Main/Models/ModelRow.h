#pragma once

#include "UI/Glass/GlassAnimator.h"

#include <QAbstractButton>
#include <QObject>
#include <QString>

#include <optional>

class QPainter;

// What one selectable entry of a route or model list shows.
struct ModelRowContent
{
    QString name;
    QString detail;
    bool detailIsID = false;
    QString trailing;
    std::optional<QString> symbol;
    bool isSelected = false;

    bool operator==(const ModelRowContent &) const = default;
};

namespace ModelRowLook {

inline constexpr int height = 50;

// Draws the entry into `rect`: the selection mark, the name (with its
// symbol) over the detail, the trailing text, on its hover or selection
// background. `selection` (0 to 1) is how selected it looks, by default
// what the content says.
void paint(QPainter &painter, const QRectF &rect, const ModelRowContent &content, bool hovered,
           bool enabled = true, std::optional<double> selection = std::nullopt);
// The accessible label of the entry's small symbol.
QString symbolLabel(const QString &symbol);

} // namespace ModelRowLook

// The selection moving between the entries of a list: the newly selected
// one fades in as the one before fades out, under one spring.
class SelectionFade : public QObject
{
    Q_OBJECT

public:
    static constexpr SpringParameters spring{0.3, 0.82};

    explicit SelectionFade(QObject *parent = nullptr);

    // Marks `key` selected. The first selection, and one not animated, is
    // there at once.
    void select(const QString &key, bool animated = true);
    // How selected `key` looks now, 0 to 1.
    double weight(const QString &key) const;

Q_SIGNALS:
    void changed();

private:
    SpringValue m_amount;
    std::optional<QString> m_current;
    std::optional<QString> m_previous;
};

// One entry as a button of its own (the route picker's rows).
class ModelRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ModelRow(ModelRowContent content, QWidget *parent = nullptr);

    const ModelRowContent &content() const { return m_content; }
    void setContent(ModelRowContent content);
    bool isHovered() const { return m_hovered; }
    // How selected the row looks (0 to 1); setContent sets what it says.
    double selectionWeight() const { return m_selection; }
    void setSelectionWeight(double weight);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ModelRowContent m_content;
    bool m_hovered = false;
    double m_selection = 0;
};
