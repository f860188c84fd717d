#pragma once

#include <QList>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include <optional>

class SpringValue;

struct GlassSegment
{
    QVariant value;
    QString title;
    std::optional<QString> systemImage;
};

// Where the picker's parts go, computed from the segments' natural widths.
namespace GlassPickerLayout {

inline constexpr double padding = 3;
inline constexpr double gap = 2;
inline constexpr double segmentHeight = 26;
inline constexpr double horizontalPadding = 14;
inline constexpr double symbolSize = 12;
inline constexpr double symbolGap = 6;

double naturalWidth(const GlassSegment &segment);
// The segments' rectangles for a picker `width` wide; with `fillsWidth` the
// extra width is shared equally.
QList<QRectF> segmentRects(const QList<double> &naturalWidths, double width, bool fillsWidth);
double idealWidth(const QList<double> &naturalWidths);

} // namespace GlassPickerLayout

// A capsule track with one button per choice; the chosen one carries a
// raised pill that slides over when the choice changes.
class GlassSegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    GlassSegmentedPicker(QList<GlassSegment> segments, QVariant selection, bool fillsWidth,
                         QWidget *parent = nullptr);

    QVariant selection() const { return m_selection; }
    // Shows a choice made elsewhere.
    void setSelection(const QVariant &selection);
    const QList<GlassSegment> &segments() const { return m_segments; }
    bool fillsWidth() const { return m_fillsWidth; }

    QList<QRectF> segmentRects() const;
    // The pill's current rectangle (animated), or nothing without a match.
    std::optional<QRectF> pillRect() const;
    int selectedIndex() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Every tap, also on the segment already chosen.
    void selectionWritten(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<double> naturalWidths() const;
    int segmentAt(const QPointF &point) const;
    void choose(int index);
    void movePill(bool animated);

    QList<GlassSegment> m_segments;
    QVariant m_selection;
    bool m_fillsWidth;
    int m_pressed = -1;
    SpringValue *m_pillX;
    SpringValue *m_pillWidth;
    bool m_pillPlaced = false;
};
