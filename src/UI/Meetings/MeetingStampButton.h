#pragma once

#include <QAbstractButton>

class SpringValue;

// The clickable "[m:ss]" of a moment: it looks like a plain stamp until the
// pointer reaches it, then shows a play mark in the highlight colour. The
// mark always keeps its room, so the width never changes.
class MeetingStampButton : public QAbstractButton
{
    Q_OBJECT
public:
    MeetingStampButton(const QString &stamp, QWidget *parent = nullptr);

    static QFont stampFont();
    // "[" + clock + "]".
    static QString stampText(double seconds);

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
    SpringValue *m_hover;
};
