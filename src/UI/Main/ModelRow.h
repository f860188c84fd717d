#pragma once

#include <QAbstractButton>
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
// background.
void paint(QPainter &painter, const QRectF &rect, const ModelRowContent &content, bool hovered,
           bool enabled = true);
// The accessible label of the entry's small symbol.
QString symbolLabel(const QString &symbol);

} // namespace ModelRowLook

// One entry as a button of its own (the route picker's rows).
class ModelRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ModelRow(ModelRowContent content, QWidget *parent = nullptr);

    const ModelRowContent &content() const { return m_content; }
    void setContent(ModelRowContent content);
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ModelRowContent m_content;
    bool m_hovered = false;
};
