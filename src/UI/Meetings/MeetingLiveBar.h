#pragma once

#include "Meetings/Base/MeetingTrack.h"
#include "Meetings/MeetingRecorder.h"
#include "UI/Main/MainBanners.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class GlassButton;
class GlassLabel;
class MeetingLiveState;
class QVariantAnimation;
class QVBoxLayout;

// One problem of the running recording as the bar lists it.
struct MeetingLiveNotice
{
    enum class Action { none, openModels, openSystemSettings };

    QString symbol;
    // None: the quiet headphones hint rather than a banner.
    std::optional<MainBanner::Tone> tone;
    QString text;
    Action action = Action::none;

    bool operator==(const MeetingLiveNotice &) const = default;
};

// The red dot before "Nagrywam spotkanie": swells and fades endlessly while
// shown, unless motion is reduced. Decorative.
class MeetingRecordDot : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingRecordDot(QWidget *parent = nullptr);

    bool isPulsing() const;
    // Where the pulse stands now: 1 and 1 at rest.
    double scale() const;
    double opacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_pulse;
};

// One track's level as a 64 pt capsule, polled from the recorder.
class MeetingLevelMeter : public QWidget
{
    Q_OBJECT

public:
    static constexpr double width = 64;
    static constexpr double minimumFill = 3;
    static constexpr int intervalMs = 80;

    MeetingLevelMeter(const MeetingLiveState &state, MeetingTrack track, QWidget *parent = nullptr);

    // The filled width for a level: a silent track keeps a 3 pt stub.
    static double fillWidth(float level);
    double shownFill() const { return m_fill; }
    MeetingTrack track() const { return m_track; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void poll();

    const MeetingLiveState &m_state;
    MeetingTrack m_track;
    double m_fill = minimumFill;
    QTimer m_timer;
};

// The strip over a meeting being recorded: the clock, the two level meters,
// "Zakończ" and the recording's problems; a calm closing strip once the
// recording is being closed. Reads the recorder, never changes it.
class MeetingLiveBar : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // `state` outlives the bar.
    MeetingLiveBar(MeetingLiveState &state, std::function<void()> onOpenModels,
                   std::function<void()> onStop, QWidget *parent = nullptr);
    // Over the application's recorder, which outlives the bar.
    MeetingLiveBar(MeetingRecorder &recorder, std::function<void()> onOpenModels,
                   std::function<void()> onStop, QWidget *parent = nullptr);

    // Seconds the clock shows: from `startedAt` while recording, never
    // negative; 0 in any other phase.
    static double elapsedSeconds(const MeetingRecorder::Phase &phase, const QDateTime &now);
    // The notices of a state, in the order they stand.
    static QList<MeetingLiveNotice> notices(const MeetingLiveState &state);

    // Tests and the design preview set the time; the system clock by default.
    void setClock(Clock now);
    // What "Otwórz Ustawienia systemowe" opens; the desktop's sound page by default.
    void setSystemSettingsOpener(std::function<void()> open);

    bool showsRecordingStrip() const;
    QString clockText() const;
    const QList<MeetingLiveNotice> &shownNotices() const { return m_shown; }
    const QList<QWidget *> &noticeWidgets() const { return m_noticeWidgets; }
    GlassButton *stopButton() const { return m_stop; }
    MeetingLevelMeter *meter(MeetingTrack track) const;
    MeetingRecordDot *dot() const { return m_dot; }
    // Redraws the clock now (the bar does so every second).
    void tick();

private:
    QWidget *buildRecordingStrip();
    QWidget *buildFinishingStrip();
    QWidget *buildNotice(const MeetingLiveNotice &notice);
    void refresh();

    MeetingLiveState &m_state;
    std::function<void()> m_onOpenModels;
    std::function<void()> m_onStop;
    std::function<void()> m_openSystemSettings;
    Clock m_now;
    QVBoxLayout *m_stack;
    QWidget *m_recording;
    QWidget *m_finishing;
    GlassLabel *m_clock = nullptr;
    GlassButton *m_stop = nullptr;
    MeetingRecordDot *m_dot = nullptr;
    MeetingLevelMeter *m_meters[2] = {nullptr, nullptr};
    QTimer m_seconds;
    QList<MeetingLiveNotice> m_shown;
    QList<QWidget *> m_noticeWidgets;
};
