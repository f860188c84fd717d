#pragma once

#include <QWidget>

// The product wordmark at a given height, kept at its 3.8258 : 1 aspect.
// Drawn from the display face: the application ships no wordmark picture.
class BrandWordmark : public QWidget
{
    Q_OBJECT

public:
    static constexpr double aspectRatio = 3.8258;

    explicit BrandWordmark(double height, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_height;
};
