#pragma once

#include "UI/Glass/GlassSurface.h"

class GlassLabel;

// A statistic: an icon badge, a large figure that shrinks to fit and a
// caption of at most two lines, on glass of the caller's kind.
class GlassStatTile : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    GlassStatTile(const QString &title, const QString &value, const QString &systemImage,
                  std::optional<QColor> tint, GlassSurfaceKind surface, QWidget *parent = nullptr);

    void setValue(const QString &value);
    GlassLabel *valueLabel() const { return m_value; }
    GlassLabel *captionLabel() const { return m_caption; }

private:
    GlassLabel *m_value;
    GlassLabel *m_caption;
};
