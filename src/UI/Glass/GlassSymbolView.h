/*
 * A widget that reports a fixed square size and ignores the mouse, so clicks reach what lies
 * beneath it.
 */
#pragma once

#include <QColor>
#include <QWidget>

// A single tinted symbol centred in its frame; decorative.
class GlassSymbolView : public QWidget
{
    Q_OBJECT

public:
    GlassSymbolView(const QString &systemImage, double pointSize, const QColor &color,
                    QWidget *parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    void setSystemImage(const QString &systemImage);
    void setColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemImage;
    // Without a setter, because the size hint is derived from it.
    double m_pointSize;
    QColor m_color;
};
