#include "UI/Recorder/RecorderShadows.h"

#include "UI/Glass/GlassShadow.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>

#include <cmath>

namespace RecorderShadows {

QList<Shadow> floatingHalo()
{
    return {{blackAt(0.5), 1.2, 0.5}, {blackAt(0.22), 4, 1}};
}

void paint(QPainter &painter, const QRectF &rect, const QList<Shadow> &shadows,
           const std::function<void(QPainter &)> &content)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int margin = 12;
    const QSize pixels = (rect.size() + QSizeF(2 * margin, 2 * margin)).toSize() * dpr;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.translate(margin - rect.x(), margin - rect.y());
        content(inner);
    }
    const QPointF origin = rect.topLeft() - QPointF(margin, margin);
    for (const Shadow &shadow : shadows) {
        QImage alpha = layer.convertToFormat(QImage::Format_Alpha8);
        blurAlpha(alpha, shadow.radius / 2.0 * dpr);
        QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.setDevicePixelRatio(dpr);
        tinted.fill(shadow.color);
        QPainter mask(&tinted);
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        alpha.setDevicePixelRatio(dpr);
        mask.drawImage(0, 0, alpha);
        mask.end();
        painter.drawImage(origin + QPointF(0, shadow.offsetY), tinted);
    }
    painter.drawImage(origin, layer);
}

} // namespace RecorderShadows
