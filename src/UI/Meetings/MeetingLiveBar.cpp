/*
 * Draws the strip shown while a meeting is recorded or being finished, with a pulsing dot, a
 * running clock, a level bar per track and a stack of notices. Control comes from the
 * MeetingLiveState: its changed signal runs refresh(), which picks the strip, starts or stops the
 * one-second clock timer and rebuilds the notices only when their list differs. The level bars do
 * not wait for that signal; they poll the same state on their own timer while shown. The dot
 * likewise animates only between its show and hide events. User actions leave through callbacks,
 * and the strip itself changes only once the state reports a new phase.
 */
#include "UI/Meetings/MeetingLiveBar.h"

#include "Meetings/Audio/SystemAudioPermission.h"
#include "Meetings/MeetingTime.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Main/Tools/ToolSpinner.h"
#include "UI/Meetings/MeetingLiveState.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// The glow reaches dotGlow beyond the rim of the disc on every side, so the widget has to be
// larger than the dot itself.
constexpr double dotDiameter = 9;
constexpr double dotGlow = 6;

} // namespace

MeetingRecordDot::MeetingRecordDot(QWidget *parent)
    : QWidget(parent)
    , m_pulse(new QVariantAnimation(this))
{
    // One swell and its way back: 0.6 s each, eased, forever.
    m_pulse->setDuration(1200);
    // The raw value runs 0, 1, 0 over one loop. Start and end are equal, so the endless repetition
    // has no jump.
    m_pulse->setStartValue(0.0);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setEndValue(0.0);
    // Kept linear because pulseProgress() eases the value afterwards. A curve set here would bend
    // the whole 1.2 s loop instead of each half.
    m_pulse->setEasingCurve(QEasingCurve::Linear);
    m_pulse->setLoopCount(-1);
    // The new value is not passed on; the signal only asks for a repaint, and paintEvent() reads
    // the animation's current value itself.
    connect(m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

bool MeetingRecordDot::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

// Eased position in the pulse, from 0 at rest to 1 at the peak. 150 ms into a loop the raw value
// is 0.25, which InOutSine turns into about 0.15. A stopped animation counts as 0 whatever value
// it last held, so the dot then draws at plain size and full opacity.
static double pulseProgress(const QVariantAnimation &pulse)
{
    if (pulse.state() != QAbstractAnimation::Running)
        return 0;
    return QEasingCurve(QEasingCurve::InOutSine).valueForProgress(pulse.currentValue().toDouble());
}

double MeetingRecordDot::scale() const
{
    return 1 + 0.25 * pulseProgress(*m_pulse);
}

double MeetingRecordDot::opacity() const
{
    // Moves against scale(): at the peak the dot is 1.25 times as large and 0.75 opaque.
    return 1 - 0.25 * pulseProgress(*m_pulse);
}

QSize MeetingRecordDot::sizeHint() const
{
    // Sized for the peak of the pulse so that the glow is never clipped: 9 * 1.25 + 2 * 6 = 23.25,
    // rounded up to 24. A larger swell in scale() needs the same factor here.
    const int side = int(std::ceil(dotDiameter * 1.25 + 2 * dotGlow));
    return {side, side};
}

void MeetingRecordDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QPointF centre = QRectF(rect()).center();
    const double radius = dotDiameter / 2 * scale();
    QRadialGradient glow(centre, radius + dotGlow);
    // The first stop sits on the rim of the disc, at rest 4.5 / 10.5, or about 0.43 of the
    // gradient's radius, so the fade to transparent happens entirely outside the disc.
    glow.setColorAt(radius / (radius + dotGlow), withOpacity(GlassColor::destructive, 0.8));
    glow.setColorAt(1, withOpacity(GlassColor::destructive, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius + dotGlow, radius + dotGlow);
    // Painted after the glow, which also fills the middle, so that the disc covers it with the
    // solid colour.
    painter.setBrush(GlassColor::destructive);
    painter.drawEllipse(centre, radius, radius);
}

void MeetingRecordDot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setting is read at each show. With reduced motion the animation never starts and the dot
    // stays in its resting look.
    if (!GlassEnvironment::of(this).reduceMotion())
        m_pulse->start();
}

void MeetingRecordDot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A dot that comes back starts a fresh pulse.
    m_pulse->stop();
    update();
}

MeetingLevelMeter::MeetingLevelMeter(const MeetingLiveState &state, MeetingTrack track,
                                     QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_track(track)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MeetingLevelMeter::poll);
    setFixedSize(sizeHint());
}

// Maps a level of 0 to 1 onto the bar's width, with anything outside that range clamped. The
// result never drops below minimumFill, so a silent track still shows a sliver.
double MeetingLevelMeter::fillWidth(float level)
{
    // NaN fails both comparisons and reads as silence.
    const double clamped = level > 1 ? 1.0 : (level > 0 ? double(level) : 0.0);
    return std::max(clamped * width, minimumFill);
}

QSize MeetingLevelMeter::sizeHint() const
{
    // `width` is the meter's own constant here, which hides QWidget::width().
    return {int(width), 4};
}

void MeetingLevelMeter::poll()
{
    const double fill = fillWidth(m_state.level(m_track));
    // Repaints only when the bar would look different. Levels too low to exceed minimumFill all
    // give the same fill, so near silence costs no painting.
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void MeetingLevelMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double height = this->height();
    painter.setBrush(whiteAt(0.18));
    painter.drawRoundedRect(QRectF(0, 0, width, height), height / 2, height / 2);
    painter.setBrush(m_track == MeetingTrack::me ? GlassColor::textPrimary : GlassColor::highlight);
    painter.drawRoundedRect(QRectF(0, 0, m_fill, height), height / 2, height / 2);
}

void MeetingLevelMeter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reads the level at once; otherwise the bar would show an old fill until the timer first
    // fires.
    poll();
    m_timer.start();
}

void MeetingLevelMeter::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

// The bar and its meters keep a reference to `state`, so it has to outlive them. Either callback
// may be empty, in which case its button does nothing.
MeetingLiveBar::MeetingLiveBar(MeetingLiveState &state, std::function<void()> onOpenModels,
                               std::function<void()> onStop, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_onOpenModels(std::move(onOpenModels))
    , m_onStop(std::move(onStop))
    , m_openSystemSettings([] { SystemAudioPermission::openSettings(); })
    , m_now([] { return QDateTime::currentDateTime(); })
    , m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(8);
    m_recording = buildRecordingStrip();
    m_finishing = buildFinishingStrip();
    m_stack->addWidget(m_recording);
    m_stack->addWidget(m_finishing);
    m_seconds.setInterval(1000);
    connect(&m_seconds, &QTimer::timeout, this, &MeetingLiveBar::tick);
    connect(&m_state, &MeetingLiveState::changed, this, &MeetingLiveBar::refresh);
    // Has to come after both strips are built: refresh() toggles their visibility, and tick()
    // writes to the clock label that buildRecordingStrip() creates.
    refresh();
}

// The delegated constructor needs a state before this object can be anyone's parent, so the
// adapter starts out under `parent` and is moved over in the body.
MeetingLiveBar::MeetingLiveBar(MeetingRecorder &recorder, std::function<void()> onOpenModels,
                               std::function<void()> onStop, QWidget *parent)
    : MeetingLiveBar(*new RecorderLiveState(recorder, parent), std::move(onOpenModels),
                     std::move(onStop), parent)
{
    // The adapter lives exactly as long as the bar.
    m_state.setParent(this);
}

// Zero outside the recording phase or without a valid start time. A system clock set back before
// the start would give a negative span, which is held at zero.
double MeetingLiveBar::elapsedSeconds(const MeetingRecorder::Phase &phase, const QDateTime &now)
{
    if (phase.kind != MeetingRecorder::Phase::Kind::recording || !phase.startedAt.isValid())
        return 0;
    return std::max(0.0, phase.startedAt.msecsTo(now) / 1000.0);
}

// Each source adds one notice at most, in a fixed order: transcription, system audio, microphone
// error, speakers. refresh() compares whole lists, so the order is part of what counts as a
// change.
QList<MeetingLiveNotice> MeetingLiveBar::notices(const MeetingLiveState &state)
{
    using Tone = MainBanner::Tone;
    using Action = MeetingLiveNotice::Action;
    QList<MeetingLiveNotice> list;
    if (const auto problem = state.transcriptionProblem()) {
        if (*problem == MeetingLiveUpdate::Problem::speechDetector)
            list.append({QStringLiteral("waveform.badge.exclamationmark"), Tone::warning,
                         tr("Nie udało się wczytać wykrywania mowy, więc transkrypt nie powstaje. "
                            "Za pierwszym razem potrzebny jest internet. Dźwięk dalej się "
                            "nagrywa, próbuję ponownie."),
                         Action::none});
        else
            list.append({QStringLiteral("text.badge.xmark"), Tone::danger,
                         tr("Model mowy nie działa, więc transkrypt nie powstaje. Dźwięk dalej "
                            "się nagrywa. Sprawdź model w zakładce Modele."),
                         Action::openModels});
    }
    if (const auto issue = state.systemAudioIssue()) {
        using Kind = MeetingRecorder::SystemAudioIssue::Kind;
        switch (issue->kind) {
        case Kind::noAccess:
            list.append({QStringLiteral("speaker.slash"), Tone::warning,
                         tr("Na razie nie słyszę rozmówców. Jeśli ktoś już mówi, Velmora "
                            "potrzebuje dostępu do dźwięku systemu."),
                         Action::openSystemSettings});
            break;
        case Kind::silent:
            list.append({QStringLiteral("waveform.slash"), Tone::warning,
                         tr("Od ponad minuty nie słyszę rozmówców. Jeśli ktoś mówi, nagranie "
                            "może ich pomijać."),
                         Action::none});
            break;
        case Kind::unavailable:
            list.append({QStringLiteral("speaker.slash"), Tone::warning,
                         tr("Nagrywam tylko Twój mikrofon: %1").arg(issue->text), Action::none});
            break;
        }
    }
    if (const auto error = state.lastError())
        list.append({QStringLiteral("mic.slash"), Tone::danger,
                     tr("Nagrywam tylko rozmówców. %1").arg(*error), Action::none});
    // Having no tone makes buildNotice() draw this as a plain hint line instead of a banner.
    if (state.usesBuiltInSpeakers())
        list.append({QStringLiteral("headphones"), std::nullopt,
                     tr("Bez słuchawek rozmówcy nagrają się też przez mikrofon. Słuchawki dają "
                        "czystszy transkrypt."),
                     Action::none});
    return list;
}

// `now` must be callable, as every tick calls it. The clock text is redone at once, without
// waiting for the next second.
void MeetingLiveBar::setClock(Clock now)
{
    m_now = std::move(now);
    tick();
}

void MeetingLiveBar::setSystemSettingsOpener(std::function<void()> open)
{
    // Banners already on screen use the new opener too, because their button reads this member
    // when clicked. It must be callable.
    m_openSystemSettings = std::move(open);
}

bool MeetingLiveBar::showsRecordingStrip() const
{
    // Asks for the strip's own hidden flag, not isVisible(), which would be false as long as the
    // bar itself is not on screen.
    return !m_recording->isHidden();
}

QString MeetingLiveBar::clockText() const
{
    return m_clock->text();
}

MeetingLevelMeter *MeetingLiveBar::meter(MeetingTrack track) const
{
    return m_meters[track == MeetingTrack::me ? 0 : 1];
}

void MeetingLiveBar::tick()
{
    // Computed anew from the start time instead of counting ticks, so late or missed timer events
    // add no drift.
    m_clock->setText(MeetingTime::clock(elapsedSeconds(m_state.phase(), m_now())));
}

QWidget *MeetingLiveBar::buildRecordingStrip()
{
    auto *strip = new GlassSurfaceWidget(GlassSurfaceKind::raised, GlassShape::roundedRectangle(18),
                                         withOpacity(GlassColor::destructive, 0.6), false, this);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(14);

    auto *group = new QWidget(strip);
    auto *groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(10);
    m_dot = new MeetingRecordDot(group);
    groupRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(1);
    auto *title = new GlassLabel(tr("Nagrywam spotkanie"), GlassFont::ui(12, QFont::Medium),
                                 GlassColor::textSecondary, group);
    title->setSingleLine(Qt::ElideNone);
    // Tabular digits share one width, so the text does not shift as the seconds change.
    m_clock = new GlassLabel(
        MeetingTime::clock(0),
        GlassFont::tabularDigits(GlassFont::face(QStringLiteral("Manrope-Bold"), 17)),
        GlassColor::textPrimary, group);
    m_clock->setSingleLine(Qt::ElideNone);
    column->addWidget(title);
    column->addWidget(m_clock);
    groupRow->addLayout(column);
    group->setAccessibleName(tr("Nagrywam spotkanie"));
    row->addWidget(group, 0, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto *meters = new QVBoxLayout;
    meters->setSpacing(5);
    const std::pair<MeetingTrack, QString> tracks[] = {{MeetingTrack::me, tr("Ja")},
                                                       {MeetingTrack::them, tr("Rozmówcy")}};
    for (const auto &[track, caption] : tracks) {
        auto *meterRow = new QHBoxLayout;
        meterRow->setSpacing(8);
        auto *label = new GlassLabel(caption, GlassFont::ui(11, QFont::Medium),
                                     GlassColor::textSecondary, strip);
        label->setSingleLine(Qt::ElideNone);
        auto *meter = new MeetingLevelMeter(m_state, track, strip);
        meter->setAccessibleName(caption);
        // The stretch pushes caption and meter to the right, which lines up the two bars although
        // their captions differ in length.
        meterRow->addStretch(1);
        meterRow->addWidget(label, 0, Qt::AlignVCenter);
        meterRow->addWidget(meter, 0, Qt::AlignVCenter);
        meters->addLayout(meterRow);
        // The index must match the one meter() uses: 0 for `me`, 1 for the other track.
        m_meters[track == MeetingTrack::me ? 0 : 1] = meter;
    }
    row->addLayout(meters);

    m_stop =
        new GlassButton(tr("Zakończ"), QStringLiteral("stop.fill"),
                        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::destructive), strip);
    m_stop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (m_onStop)
            m_onStop();
    });
    row->addWidget(m_stop, 0, Qt::AlignVCenter);
    return strip;
}

QWidget *MeetingLiveBar::buildFinishingStrip()
{
    auto *strip = new GlassSurfaceWidget(GlassSurfaceKind::raised, GlassShape::roundedRectangle(18),
                                         std::nullopt, false, this);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(new ToolSpinner(14, strip), 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *title =
        new GlassLabel(tr("Kończę spotkanie"), GlassFont::face(QStringLiteral("Inter-Medium"), 14),
                       GlassColor::textPrimary, strip);
    title->setSingleLine(Qt::ElideRight);
    auto *detail = new GlassLabel(tr("Zapisuję ostatnie wypowiedzi."),
                                  GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                  GlassColor::textSecondary, strip);
    detail->setWrapping();
    column->addWidget(title);
    column->addWidget(detail);
    row->addLayout(column, 1);
    strip->setAccessibleName(tr("Kończę spotkanie"));
    return strip;
}

// Builds one notice as a child of the bar. The caller adds it to the stack and records it in
// m_noticeWidgets, through which it is later deleted.
QWidget *MeetingLiveBar::buildNotice(const MeetingLiveNotice &notice)
{
    if (!notice.tone) {
        auto *hint = new QWidget(this);
        auto *row = new QHBoxLayout(hint);
        row->setContentsMargins(6, 0, 6, 0);
        row->setSpacing(6);
        row->addWidget(new GlassSymbolView(notice.symbol, 11, GlassColor::textSecondary, hint), 0,
                       Qt::AlignTop);
        auto *text =
            new GlassLabel(notice.text, GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                           GlassColor::textSecondary, hint);
        text->setWrapping();
        row->addWidget(text, 1);
        hint->setAccessibleName(notice.text);
        return hint;
    }
    QList<GlassButton *> actions;
    if (notice.action == MeetingLiveNotice::Action::openModels) {
        GlassButton *open = MainBanner::button(tr("Otwórz Modele"));
        connect(open, &QAbstractButton::clicked, this, [this] {
            if (m_onOpenModels)
                m_onOpenModels();
        });
        actions.append(open);
    } else if (notice.action == MeetingLiveNotice::Action::openSystemSettings) {
        GlassButton *open = MainBanner::button(tr("Otwórz Ustawienia systemowe"));
        connect(open, &QAbstractButton::clicked, this, [this] { m_openSystemSettings(); });
        actions.append(open);
    }
    return new MainBanner(notice.symbol, *notice.tone, notice.text, GlassSurfaceKind::raised,
                          actions, this);
}

void MeetingLiveBar::refresh()
{
    const bool recording = m_state.phase().kind == MeetingRecorder::Phase::Kind::recording;
    m_recording->setVisible(recording);
    m_finishing->setVisible(!recording);
    // Started only when idle: start() on a running timer restarts its interval, so state changes
    // arriving faster than once a second would keep holding the tick back.
    if (recording && !m_seconds.isActive())
        m_seconds.start();
    else if (!recording)
        m_seconds.stop();
    tick();

    // Only the recording branch lists problems.
    const QList<MeetingLiveNotice> wanted =
        recording ? notices(m_state) : QList<MeetingLiveNotice>{};
    // Unchanged notices keep their widgets, so a state change that does not affect them leaves the
    // banners and their buttons alone.
    if (wanted == m_shown)
        return;
    // Deleting a widget also takes it out of the layout, so the new notices again follow directly
    // below the strips.
    qDeleteAll(m_noticeWidgets);
    m_noticeWidgets.clear();
    m_shown = wanted;
    for (const MeetingLiveNotice &notice : m_shown) {
        QWidget *widget = buildNotice(notice);
        m_stack->addWidget(widget);
        m_noticeWidgets.append(widget);
    }
}
