/*
 * Joins the top box with any status lines and pads the result: no timer and no lines give 98 x 60
 * at (50, -4).
 */
#include "UI/Recorder/RecorderMetrics.h"

namespace RecorderMetrics {

QRectF compactHaloRect(bool showsTimer, int statusLines)
{
    QRectF rect(58, 12, showsTimer ? 126 : 72, 28);
    if (statusLines > 0)
        rect = rect.united(QRectF(36, 45, 116, statusLines * 15.0));
    return rect.adjusted(-8, -16, 18, 16);
}

} // namespace RecorderMetrics
