#pragma once

#include <QPushButton>

class SpringValue;

// The capsule label of the meeting views' pull-down menus: a symbol, the
// title and a down chevron. A push button, so a menu set on it opens on a
// click; lightens under the pointer only while enabled.
class MeetingMenuLabel : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int labelHeight = 32;

    MeetingMenuLabel(const QString &title, const QString &systemImage, QWidget *parent = nullptr);

    struct Look
    {
        double foregroundOpacity;
        double fillOpacity;
        bool operator==(const Look &) const = default;
    };
    static Look look(bool enabled, bool hovered);

    QString systemImage() const { return m_systemImage; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void setHovered(bool hovered);

    QString m_systemImage;
    bool m_hovered = false;
    SpringValue *m_fill;
};
