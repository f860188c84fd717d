#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A symbol in a rounded square of glass; tinted with a soft vertical
// gradient, or neutral white glass without a tint. Decorative: hidden from
// assistive technologies.
class GlassIconBadge : public QWidget
{
    Q_OBJECT

public:
    GlassIconBadge(const QString &systemImage, double size, std::optional<QColor> tint,
                   QWidget *parent = nullptr);

    static double cornerRadius(double size) { return size * 0.32; }
    static double symbolSize(double size) { return size * 0.46; }

    double badgeSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemImage;
    double m_size;
    std::optional<QColor> m_tint;
};
