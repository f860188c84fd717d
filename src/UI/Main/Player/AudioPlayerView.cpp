/*
 * Shows one recording's player as a bar whose buttons and scrubber send their input to the model.
 * The answer comes back through the model's `changed`, on which one refresh rewrites the whole
 * bar, so a model shared with another page stays in step with it. Showing the bar loads its file
 * and hiding it stops playback, apart from shows and hides that come from the window system. The
 * error text is a label in the parent widget, under the bar, so it has to be placed, hidden and
 * deleted separately.
 */
#include "UI/Main/Player/AudioPlayerView.h"

#include "Meetings/MeetingTime.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Player/GlassScrubber.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>

namespace {

// The round accent button with the play or pause symbol, or a spinner in
// its place while the sound is being decoded.
class PlayButton : public QAbstractButton
{
public:
    static constexpr int side = 30;

    explicit PlayButton(QWidget *parent)
        : QAbstractButton(parent)
        , m_spinner(new ToolSpinner(14, this))
    {
        // 4 px around the 30 px disc leave room for the glow.
        setFixedSize(side + 8, side + 8);
        setCursor(Qt::PointingHandCursor);
        const QSize spinner = m_spinner->sizeHint();
        // Centred on the disc, which sits 1 px above the middle of the widget; painting and hit
        // testing use the same offset.
        m_spinner->setGeometry((width() - spinner.width()) / 2,
                               (height() - spinner.height()) / 2 - 1, spinner.width(),
                               spinner.height());
        m_spinner->hide();
    }

    void setBusy(bool busy)
    {
        // Asks whether the spinner is switched on, not whether it is on screen. With `isVisible`,
        // a call to end the busy state in a hidden bar would return early and leave the spinner
        // on.
        if (m_spinner->isVisibleTo(this) == busy)
            return;
        m_spinner->setVisible(busy);
        update();
    }
    ToolSpinner *spinner() const { return m_spinner; }

    void setPlaying(bool playing)
    {
        if (m_playing == playing)
            return;
        m_playing = playing;
        // The name tells what a press will do, so it is the opposite of the current state.
        setAccessibleName(playing ? AudioPlayerView::tr("Pauza") : AudioPlayerView::tr("Odtwórz"));
        update();
    }
    bool isPlaying() const { return m_playing; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.45);
        const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0 - 1, side, side);
        if (isEnabled()) {
            // The accent glow below the disc, radius 8, 2 down.
            QRadialGradient glow(circle.center() + QPointF(0, 2), side / 2.0 + 4);
            // Drawn before the disc, so just the part outside it shows. The colour fades to
            // nothing at 15 + 4 = 19 px, the radius of the ellipse below.
            glow.setColorAt(0.6, withOpacity(GlassColor::accent, 0.55));
            glow.setColorAt(1, withOpacity(GlassColor::accent, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(circle.adjusted(-4, -2, 4, 6));
        }
        QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
        fill.setColorAt(0, GlassColor::accent);
        fill.setColorAt(1, GlassColor::accentDeep);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        const RimGradient rim = GlassColor::rim(0.45, 0.06);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(rim.gradient(circle)), 1));
        // Half a pixel inwards, so that the 1 px line stays within the disc's edge.
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        // The spinner is a child widget and paints itself over the disc, so the symbol is left
        // out.
        if (m_spinner->isVisibleTo(this))
            return;
        const QString symbol =
            m_playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
        GlassSymbols::paint(painter, symbol, circle, 12, Qt::white);
    }
    bool hitButton(const QPoint &pos) const override
    {
        const QPointF centre(width() / 2.0, height() / 2.0 - 1);
        const QPointF d = QPointF(pos) - centre;
        // Compares squared distances: 30 * 30 / 4 = 225, a radius of 15 px. The corners and the
        // glow take no clicks.
        return d.x() * d.x() + d.y() * d.y() <= side * side / 4.0;
    }

private:
    // Starts true so that the bar's first `setPlaying(false)` counts as a change and sets the
    // accessible name.
    bool m_playing = true;
    ToolSpinner *m_spinner;
};

// The speed title on a small track capsule.
class RateButton : public QAbstractButton
{
public:
    explicit RateButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(AudioPlayerView::tr("Prędkość odtwarzania"));
    }

    // The width follows the title, "1.5x" being wider than "1x", so a new title needs a new layout
    // pass.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 18)), 24};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.45);
        // Looked up on each paint, so a changed tone or transparency setting shows at the next
        // repaint.
        const GlassEnvironment &environment = GlassEnvironment::of(this);
        GlassSurfaceInputs inputs;
        inputs.kind = GlassSurfaceKind::track;
        inputs.reduceTransparency = environment.reduceTransparency();
        inputs.tone = environment.windowTone();
        const GlassLook look = GlassSurface::look(inputs);
        const QRectF box(rect());
        GlassSurface::paintBackground(painter, box, GlassShape::capsule(), look);
        GlassSurface::paintRim(painter, box, GlassShape::capsule(), look.rim);
        painter.setFont(font());
        painter.setPen(GlassColor::textPrimary);
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

} // namespace

// A model passed in is not made a child, so others can share it. Without one the bar creates its
// own, which is deleted with it.
AudioPlayerView::AudioPlayerView(const QString &path, AudioPlayerModel *model, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::control, GlassShape::capsule(), std::nullopt, false,
                         parent)
    , m_path(path)
    , m_model(model ? model : new AudioPlayerModel(AudioPlayback::makeDefault, this))
{
    setFixedHeight(barHeight);
    setMaximumWidth(maximumWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    // The play button's box reaches 4 px beyond its disc, so a margin of 1 puts the disc itself 5
    // px from the edge.
    row->setContentsMargins(5 - 4, 0, 7, 0);
    row->setSpacing(12 - 4);

    auto *play = new PlayButton(this);
    play->setPlaying(false);
    m_play = play;
    m_scrubber = new GlassScrubber(this);
    m_time = new GlassLabel(QString(), GlassFont::ui(12, QFont::Normal), GlassColor::textSecondary,
                            this);
    m_time->setSingleLine(Qt::ElideNone);
    m_time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_rate = new RateButton(this);
    m_rate->setFont(GlassFont::ui(11, QFont::DemiBold));
    m_rate->setFixedHeight(24);

    row->addWidget(m_play);
    row->addSpacing(4);
    // The one item with a stretch factor: it takes the width the others leave.
    row->addWidget(m_scrubber, 1);
    row->addSpacing(4);
    row->addWidget(m_time);
    row->addSpacing(4);
    row->addWidget(m_rate);

    connect(m_play, &QAbstractButton::clicked, m_model, &AudioPlayerModel::togglePlayback);
    connect(m_rate, &QAbstractButton::clicked, m_model, &AudioPlayerModel::cycleRate);
    connect(m_scrubber, &GlassScrubber::progressWritten, m_model, &AudioPlayerModel::seek);
    connect(m_model, &AudioPlayerModel::changed, this, &AudioPlayerView::refresh);
    // A shared model may already be loaded or playing, and would not signal that again.
    refresh();
}

AudioPlayerView::~AudioPlayerView()
{
    // The label is a child of the parent widget, so it would otherwise stay there after the bar is
    // gone.
    delete m_error;
}

ToolSpinner *AudioPlayerView::playSpinner() const
{
    // The constructor stores a PlayButton in `m_play`, which is what makes this cast valid.
    return static_cast<PlayButton *>(m_play)->spinner();
}

void AudioPlayerView::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    // A hidden bar just notes the path; the next show loads it.
    if (isVisible())
        m_model->load(m_path);
}

void AudioPlayerView::showEvent(QShowEvent *event)
{
    GlassSurfaceWidget::showEvent(event);
    // A spontaneous show, such as a window restored from minimized, did not stop the player
    // before, so there is nothing to load again.
    if (!event->spontaneous())
        m_model->load(m_path);
    placeError();
}

void AudioPlayerView::hideEvent(QHideEvent *event)
{
    GlassSurfaceWidget::hideEvent(event);
    // Minimizing the window lets the sound go on, and so does a hide while `m_moving` is set.
    if (!event->spontaneous() && !m_moving)
        m_model->stop();
    // Not being a child of the bar, the label does not disappear with it.
    if (m_error)
        m_error->hide();
}

void AudioPlayerView::moveEvent(QMoveEvent *event)
{
    GlassSurfaceWidget::moveEvent(event);
    placeError();
}

void AudioPlayerView::resizeEvent(QResizeEvent *event)
{
    GlassSurfaceWidget::resizeEvent(event);
    placeError();
}

void AudioPlayerView::refresh()
{
    const AudioPlayerModel &model = *m_model;
    const bool loaded = model.isLoaded();
    auto *play = static_cast<PlayButton *>(m_play);
    play->setPlaying(model.isPlaying());
    play->setBusy(model.isBuffering());
    m_play->setEnabled(loaded);
    m_scrubber->setEnabled(loaded);
    m_rate->setEnabled(loaded);
    m_scrubber->setDuration(model.duration());
    // During a drag the user's hand sets the place; writing the playing position would pull the
    // thumb back.
    if (!m_scrubber->isDragging())
        m_scrubber->setProgress(model.progress());
    m_time->setText(MeetingTime::clock(model.currentTime()) + QStringLiteral(" / ") +
                    MeetingTime::clock(model.duration()));
    // Refresh runs at up to every poll while playing, so the layout is redone only for a new
    // title.
    if (m_rate->text() != model.rateTitle()) {
        m_rate->setText(model.rateTitle());
        m_rate->updateGeometry();
    }
    placeError();
}

void AudioPlayerView::placeError()
{
    const std::optional<QString> text = m_model->errorText();
    QWidget *host = parentWidget();
    if (!text || !host) {
        if (m_error)
            m_error->hide();
        return;
    }
    // After the bar moves to another parent, the old label would stay behind in the old one, so it
    // is replaced.
    if (!m_error || m_error->parentWidget() != host) {
        delete m_error;
        // The caption 2 text style: 11 points.
        m_error =
            new GlassLabel(*text, GlassFont::ui(11, QFont::Normal), GlassColor::destructive, host);
        m_error->setSingleLine(Qt::ElideRight);
        // The label lies outside the bar, over whatever the parent shows there, and lets clicks
        // through to it.
        m_error->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_error->setText(*text);
    const QSize size = m_error->sizeHint();
    const QPoint bottomLeft = mapTo(host, rect().bottomLeft()) + QPoint(14, 18);
    // The point is the label's bottom row, 18 px below the bar's. If the bar ends at row 40, a
    // label 14 px high fills rows 45 to 58. The width stops at the parent's right edge, where the
    // text is elided.
    m_error->setGeometry(bottomLeft.x(), bottomLeft.y() - size.height() + 1,
                         std::min(size.width(), host->width() - bottomLeft.x()), size.height());
    // An error can arrive or remain while the bar is hidden; the label then waits for the next
    // show.
    m_error->setVisible(isVisible());
    m_error->raise();
}
