#pragma once

#include "UI/Glass/BackdropPainting.h"
#include "UI/Glass/BackdropSupport.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// Where the generated dusk picture and video loop are found: next to the
// installed program (share/velmora) or in the build tree.
namespace DuskAssets {
std::optional<QString> wallpaperPath();
// The file "dusk-loop.mp4", or nothing when it is missing.
std::optional<QString> videoURL();
const QImage &wallpaper();
} // namespace DuskAssets

// A silent looping video source.
class DuskVideoPlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    void frameReady(const QImage &frame);
};

using DuskVideoPlayerFactory = std::function<std::unique_ptr<DuskVideoPlayer>(const QString &file)>;

// Owns the video of one dusk backdrop: created lazily once the view is in
// a window, played only while wanted and on screen, faded in once over the
// photograph when its first frame arrives, never recreated after teardown.
class DuskVideoHost : public QObject
{
    Q_OBJECT

public:
    // Play only while wanted, shown, visible and not minimised.
    static bool shouldPlay(bool wantsPlayback, bool inWindow, bool visible, bool minimized);

    DuskVideoHost(std::optional<QString> file, DuskVideoPlayerFactory factory,
                  QObject *parent = nullptr);

    void setWantsPlayback(bool wants);
    bool wantsPlayback() const { return m_wants; }
    // Called when the view enters or leaves a window or its visibility changes.
    void setWindowState(bool inWindow, bool visible, bool minimized);
    void tearDown();

    DuskVideoPlayer *player() const { return m_player.get(); }
    bool isTornDown() const { return m_tornDown; }
    const QImage &frame() const { return m_frame; }
    double videoOpacity() const { return m_opacity; }

Q_SIGNALS:
    void changed();

private:
    void createPlayerIfNeeded();
    void synchronise();
    void reveal(const QImage &frame);

    std::optional<QString> m_file;
    DuskVideoPlayerFactory m_factory;
    std::unique_ptr<DuskVideoPlayer> m_player;
    bool m_wants = false;
    bool m_inWindow = false;
    bool m_visible = false;
    bool m_minimized = false;
    bool m_tornDown = false;
    QImage m_frame;
    double m_opacity = 0;
    QVariantAnimation m_fade;
};

// The dusk photograph with its looping video, a night-coloured scrim and an
// optional vignette.
class DuskPhotoBackdrop : public QWidget, public BackdropPainting
{
    Q_OBJECT

public:
    static QList<ScrimStop> scrimStops(double scrim);
    static double vignetteOpacity(double scrim) { return scrim * 0.35; }
    static DuskVideoPlayerFactory defaultPlayerFactory();

    DuskPhotoBackdrop(double scrim, bool vignette, QWidget *parent = nullptr);
    DuskPhotoBackdrop(double scrim, bool vignette, const QImage &photo,
                      std::optional<QString> videoFile, DuskVideoPlayerFactory factory,
                      QWidget *parent = nullptr);
    ~DuskPhotoBackdrop() override;

    void setScrim(double scrim);
    DuskVideoHost *video() const { return m_video; }
    BackdropActivity *activity() const { return m_activity; }
    void paintBackdrop(QPainter &painter) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();
    static QPixmap filled(const QImage &image, const QSize &size);

    double m_scrim;
    bool m_vignette;
    QImage m_photo;
    QPixmap m_photoScaled;
    DuskVideoHost *m_video;
    BackdropActivity *m_activity;
};
