#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;

// Ready questions as capsule chips: one row when it fits, else one below the
// other. A click hands the chip's text to `onPick`.
class MeetingSuggestionChips : public QWidget
{
    Q_OBJECT
public:
    MeetingSuggestionChips(const QStringList &questions,
                           std::function<void(const QString &)> onPick, QWidget *parent = nullptr);

    bool isStacked() const { return m_stacked; }
    QList<QAbstractButton *> chips() const { return m_chips; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowWidth() const;
    void place(int width);

    bool m_stacked = false;
    QList<QAbstractButton *> m_chips;
};
