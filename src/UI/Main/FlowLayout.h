#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QWidget>

// Places its items left to right at their ideal sizes and wraps to a new
// line when the next one would pass the width, like words in a paragraph.
// An item that starts a line stays there even when it is wider.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(int spacing = 8, QWidget *parent = nullptr);
    ~FlowLayout() override;

    struct Arrangement
    {
        QSize size;
        QList<QPoint> origins;
    };
    // A negative width is unlimited. Sizing and placement both go through
    // here, so they can never disagree.
    static Arrangement arrange(int width, const QList<QSize> &idealSizes, int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> idealSizes() const;
    int contentWidth(int width) const;

    QList<QLayoutItem *> m_items;
};

// Holds a flow layout of chips and hints the height its lines take at the
// width it has: some layouts above read the hint, not heightForWidth.
class FlowFrame : public QWidget
{
    Q_OBJECT

public:
    explicit FlowFrame(FlowLayout *flow, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FlowLayout *m_flow;
};
