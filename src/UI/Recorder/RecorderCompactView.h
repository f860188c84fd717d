#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <array>
#include <optional>

class GlassLabel;
class GlassSymbolView;
class OrbButton;
class RecorderModel;
class SpringValue;
class WaveformView;
struct GlassMotion;

// The blurred dark capsule behind the pill's bars, time and status.
class RecorderBackdropHalo : public QWidget
{
    Q_OBJECT
public:
    explicit RecorderBackdropHalo(QWidget *parent = nullptr);
    // In the parent's coordinates.
    void setHaloRect(const QRectF &rect);
    QRectF haloRect() const { return m_rect; }
    double fillOpacity() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF m_rect;
    bool m_hasCompositor = true;
    // The blurred capsule, drawn again only when it changes.
    QImage m_image;
    QRectF m_imageRect;
    double m_imageOpacity = 0;
};

// The old status lines while they fade out over the new ones.
class RecorderStatusGhost : public QWidget
{
    Q_OBJECT
public:
    explicit RecorderStatusGhost(QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    double m_opacity = 0;
};

// The compact pill shown while a take runs: the orb, a small waveform with
// its status lines under it, and the recording time. The widget is larger
// than the 184 x 52 pill: the halo and the status lines reach beyond it.
// While it is on screen the time fades (0.25 s), new status lines fade in
// over the old (0.2 s) and the halo springs to its new place; with reduce
// motion all three change at once.
class RecorderCompactView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize pillSize{184, 52};
    // Where the pill sits inside the widget.
    static constexpr QPoint pillOrigin{48, 40};
    static constexpr QSize viewSize{280, 156};

    explicit RecorderCompactView(RecorderModel &model, QWidget *parent = nullptr);

    struct Status
    {
        QString headline;
        std::optional<QString> detail;
        // The symbol beside the detail: only for a capturing rewrite mode.
        std::optional<QString> detailSymbol;
        bool showsTimer = true;
        int lines() const { return (headline.isEmpty() ? 0 : 1) + (detail ? 1 : 0); }
        bool operator==(const Status &) const = default;
    };
    static Status status(const RecorderModel &model);

    OrbButton *orb() const { return m_orb; }
    WaveformView *waveform() const { return m_waveform; }
    GlassLabel *timeLabel() const { return m_time; }
    GlassLabel *headlineLabel() const { return m_headline; }
    GlassLabel *detailLabel() const { return m_detail; }
    RecorderBackdropHalo *halo() const { return m_halo; }
    RecorderStatusGhost *statusGhost() const { return m_statusGhost; }
    // How far the time is shown and the new status lines are faded in.
    double timeOpacity() const;
    double statusOpacity() const;
    // The pill and, when shown, the status lines below it, in this widget.
    QRegion outline() const;

private:
    void refresh();
    bool animates() const;
    void crossFadeStatus(const GlassMotion &motion);
    void applyStatusOpacity(double opacity);
    void applyTimeOpacity(double opacity);
    void applyHalo();

    RecorderModel &m_model;
    RecorderBackdropHalo *m_halo;
    QWidget *m_orbGlass;
    OrbButton *m_orb;
    WaveformView *m_waveform;
    GlassLabel *m_time;
    QWidget *m_statusBlock;
    GlassLabel *m_headline;
    QWidget *m_detailRow;
    GlassSymbolView *m_detailSymbol;
    GlassLabel *m_detail;
    RecorderStatusGhost *m_statusGhost;
    SpringValue *m_timeOpacity;
    SpringValue *m_statusOpacity;
    // x, y, width and height of the halo's capsule.
    std::array<SpringValue *, 4> m_haloParts;
    QString m_statusKey;
};
