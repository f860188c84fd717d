#pragma once

#include <QAbstractButton>
#include <QColor>

// A chrome-less button that is just a tinted symbol in a fixed frame; the
// whole frame is the hit area.
class GlassPlainButton : public QAbstractButton
{
    Q_OBJECT

public:
    GlassPlainButton(const QString &systemImage, double pointSize, const QColor &color, QSize frame,
                     QWidget *parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    void setSystemImage(const QString &systemImage);
    void setColor(const QColor &color);
    // A circle behind the symbol (none when transparent).
    void setBackground(const QColor &color);

    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemImage;
    double m_pointSize;
    QColor m_color;
    QColor m_background = Qt::transparent;
    QSize m_frame;
};
