/*
 * Layers a photograph, a looping video, a scrim and a vignette into one backdrop. BackdropActivity
 * reports a change, sync passes window state and playback wish to DuskVideoHost, and the host
 * creates, plays or pauses its player. Frames travel back from the player through reveal, which
 * stores the latest one and asks for a repaint. The photograph lies beneath throughout, so a
 * missing video or one with no frame yet leaves a complete picture.
 */
#include "UI/Glass/DuskPhotoBackdrop.h"

#include "UI/Glass/GeneratedAssets.h"
#include "UI/Glass/GlassTokens.h"

#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

namespace DuskAssets {

std::optional<QString> wallpaperPath()
{
    return GeneratedAssets::find(QStringLiteral("DuskWallpaper.png"));
}

std::optional<QString> videoURL()
{
    return GeneratedAssets::find(QStringLiteral("dusk-loop.mp4"));
}

const QImage &wallpaper()
{
    // Decoded on first use and shared for the rest of the process. A missing or unreadable file
    // leaves a null image, which is cached as well.
    static const QImage image = [] {
        const auto path = wallpaperPath();
        return path ? QImage(*path) : QImage();
    }();
    return image;
}

} // namespace DuskAssets

namespace {

// Adapts QMediaPlayer to the player interface: the sink receives each decoded frame, which goes
// out as a QImage. Frames that cannot be converted are dropped, so listeners never get a null
// image.
class MediaVideoPlayer : public DuskVideoPlayer
{
public:
    explicit MediaVideoPlayer(const QString &file)
    {
        // No audio output is attached: the loop is always silent.
        m_player.setVideoSink(&m_sink);
        m_player.setLoops(QMediaPlayer::Infinite);
        m_player.setSource(QUrl::fromLocalFile(file));
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            const QImage image = frame.toImage();
            if (!image.isNull())
                Q_EMIT frameReady(image);
        });
    }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    bool isPlaying() const override
    {
        return m_player.playbackState() == QMediaPlayer::PlayingState;
    }

private:
    QMediaPlayer m_player;
    QVideoSink m_sink;
};

} // namespace

bool DuskVideoHost::shouldPlay(bool wantsPlayback, bool inWindow, bool visible, bool minimized)
{
    return wantsPlayback && inWindow && visible && !minimized;
}

DuskVideoHost::DuskVideoHost(std::optional<QString> file, DuskVideoPlayerFactory factory,
                             QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_factory(std::move(factory))
{
    // The curve starts gently: 150 ms in, a quarter of the way, the opacity is 4 x 0.25³ = 0.0625,
    // and at 300 ms it is 0.5.
    m_fade.setDuration(600);
    m_fade.setEasingCurve(QEasingCurve::InOutCubic);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        Q_EMIT changed();
    });
}

void DuskVideoHost::setWantsPlayback(bool wants)
{
    if (wants == m_wants)
        return;
    m_wants = wants;
    synchronise();
}

void DuskVideoHost::setWindowState(bool inWindow, bool visible, bool minimized)
{
    m_inWindow = inWindow;
    m_visible = visible;
    m_minimized = minimized;
    // The player is made before synchronise, so the call that brings the view into a window can
    // also start playback.
    if (inWindow)
        createPlayerIfNeeded();
    synchronise();
}

void DuskVideoHost::createPlayerIfNeeded()
{
    // Without a file or a factory the host stays idle. If the factory returns null, m_player stays
    // empty and the next in-window state tries again.
    if (m_player || m_tornDown || !m_file || !m_factory)
        return;
    m_player = m_factory(*m_file);
    if (!m_player)
        return;
    connect(m_player.get(), &DuskVideoPlayer::frameReady, this, &DuskVideoHost::reveal);
}

void DuskVideoHost::reveal(const QImage &frame)
{
    // Kept after a pause, so the picture holds on the last frame.
    m_frame = frame;
    // The video fades in over the photograph once and never fades out.
    if (m_opacity == 0 && m_fade.state() != QAbstractAnimation::Running)
        m_fade.start();
    Q_EMIT changed();
}

void DuskVideoHost::synchronise()
{
    if (!m_player)
        return;
    const bool play = shouldPlay(m_wants, m_inWindow, m_visible, m_minimized);
    // The player's own state is asked first, so repeated window or activity changes do not issue
    // play or pause again.
    if (play && !m_player->isPlaying())
        m_player->play();
    else if (!play && m_player->isPlaying())
        m_player->pause();
}

void DuskVideoHost::tearDown()
{
    // Set first and never cleared, so a later window state cannot create another player. The last
    // frame and opacity remain readable.
    m_tornDown = true;
    if (m_player) {
        m_player->pause();
        m_player->disconnect(this);
        m_player.reset();
    }
}

QList<ScrimStop> DuskPhotoBackdrop::scrimStops(double s)
{
    // Darkest at the top, lightest just above the middle. A scrim of 0.34 gives 0.544, 0.374,
    // 0.102 and 0.221; at 0.6 the top would be 0.96 and is held at 0.9.
    return {{0.0, std::min(s * 1.6, 0.9)}, {0.25, s * 1.1}, {0.45, s * 0.3}, {1.0, s * 0.65}};
}

DuskVideoPlayerFactory DuskPhotoBackdrop::defaultPlayerFactory()
{
    return [](const QString &file) -> std::unique_ptr<DuskVideoPlayer> {
        return std::make_unique<MediaVideoPlayer>(file);
    };
}

DuskPhotoBackdrop::DuskPhotoBackdrop(double scrim, bool vignette, QWidget *parent)
    : DuskPhotoBackdrop(scrim, vignette, DuskAssets::wallpaper(), DuskAssets::videoURL(),
                        defaultPlayerFactory(), parent)
{}

DuskPhotoBackdrop::DuskPhotoBackdrop(double scrim, bool vignette, const QImage &photo,
                                     std::optional<QString> videoFile,
                                     DuskVideoPlayerFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_scrim(scrim)
    , m_vignette(vignette)
    , m_photo(photo)
    , m_video(new DuskVideoHost(std::move(videoFile), std::move(factory), this))
    , m_activity(new BackdropActivity(this))
{
    // Qt does not clear the area before an opaque paint, so paintBackdrop has to cover every
    // pixel, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_video, &DuskVideoHost::changed, this, qOverload<>(&QWidget::update));
    connect(m_activity, &BackdropActivity::changed, this, &DuskPhotoBackdrop::sync);
    // The widget is still hidden here, so this creates no player; the Show event seen by the
    // activity does.
    sync();
}

DuskPhotoBackdrop::~DuskPhotoBackdrop()
{
    // The activity and the host are children and outlive this body, so the link to sync is cut
    // before the video is torn down.
    m_activity->disconnect(this);
    m_video->tearDown();
}

void DuskPhotoBackdrop::setScrim(double scrim)
{
    m_scrim = scrim;
    update();
}

void DuskPhotoBackdrop::sync()
{
    const QWidget *top = window();
    // A hidden view counts as outside a window, which puts off loading the video until it is first
    // shown.
    const bool inWindow = isVisible() && top;
    m_video->setWindowState(inWindow, m_activity->isOnScreen(), top && top->isMinimized());
    m_video->setWantsPlayback(m_activity->isAnimating());
}

QPixmap DuskPhotoBackdrop::filled(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage scaled =
        image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Crops the overflow evenly on both sides: a 1920 x 1080 picture for an 800 x 800 view scales
    // to 1422 x 800 and is cut from x = 311.
    const QPoint origin((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
    return QPixmap::fromImage(scaled.copy(QRect(origin, size)));
}

void DuskPhotoBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackdrop(painter);
}

void DuskPhotoBackdrop::paintBackdrop(QPainter &painter)
{
    const QRectF bounds = rect();
    painter.fillRect(bounds, GlassColor::night);
    // Smooth scaling is costly, so the result is kept until the size changes and video repaints
    // reuse it.
    if (m_photoScaled.size() != size())
        m_photoScaled = filled(m_photo, size());
    if (!m_photoScaled.isNull())
        painter.drawPixmap(0, 0, m_photoScaled);
    if (m_video->videoOpacity() > 0 && !m_video->frame().isNull()) {
        const QImage &frame = m_video->frame();
        // The same centred fill as the photograph, but scaled while drawing, as a cached copy
        // would be outdated by the next frame.
        const QSizeF fill =
            QSizeF(frame.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        painter.setOpacity(m_video->videoOpacity());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF((bounds.width() - fill.width()) / 2,
                                         (bounds.height() - fill.height()) / 2),
                                 fill),
                          frame);
        // The scrim and vignette must not take on the video's partial opacity.
        painter.setOpacity(1);
    }
    BackdropSupport::paintScrim(painter, bounds, scrimStops(m_scrim), GlassColor::night);
    if (m_vignette)
        BackdropSupport::paintVignette(
            painter, bounds, BackdropSupport::vignette(bounds.size(), vignetteOpacity(m_scrim)));
}
