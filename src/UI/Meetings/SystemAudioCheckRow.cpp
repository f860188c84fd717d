/*
 * Shows a row whose button runs a short listening check, with the result as a badge beside the
 * button and a status line beneath. A press goes through check(), which moves the phase to
 * checking and starts the coroutine runCheck(); its answer comes back through setPhase().
 * refresh() derives the display from the row's phase and the recorder's, and runs when either
 * changes. liveCheck() supplies the real check as a function, so the row itself handles no tap or
 * queue.
 */
#include "UI/Meetings/SystemAudioCheckRow.h"

#include "Audio/CoreAudioProcesses.h"
#include "Meetings/Audio/SystemAudioPermission.h"
#include "Meetings/Audio/SystemAudioTap.h"
#include "Support/SerialExecutor.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Main/Tools/ToolSpinner.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MeetingLiveState.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <unistd.h>

SystemAudioCheckRow::SystemAudioCheckRow(const MeetingLiveState &recorder, Check check,
                                         bool isDesignPreview,
                                         std::optional<SystemAudioCheck::Outcome> previewOutcome,
                                         QWidget *parent)
    : QWidget(parent)
    , m_recorder(recorder)
    , m_check(std::move(check))
    , m_isDesignPreview(isDesignPreview)
    , m_previewOutcome(std::move(previewOutcome))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    auto *trailing = new QWidget(this);
    m_trailing = new QHBoxLayout(trailing);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(10);
    m_button = new GlassButton(
        tr("Sprawdź"), GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), trailing);
    m_button->setAccessibleName(tr("Sprawdź dostęp do dźwięku systemu"));
    m_trailing->addWidget(m_button);
    m_column->addWidget(new GlassRow(tr("Dostęp do dźwięku systemu"),
                                     tr("Tak Velmora słyszy rozmówców. Puść coś (np. film) i "
                                        "sprawdź."),
                                     QStringLiteral("hifispeaker"), false, trailing, this));
    connect(m_button, &QAbstractButton::clicked, this, &SystemAudioCheckRow::check);
    connect(&m_recorder, &MeetingLiveState::changed, this, &SystemAudioCheckRow::refresh);
    // The signal reports only later changes, so this first call sets the button for a recorder
    // that may already be busy.
    refresh();
}

// The returned function holds a share of `server`, and each call builds its own tap, queue and
// process list.
SystemAudioCheckRow::Check SystemAudioCheckRow::liveCheck(std::shared_ptr<AudioServer> server)
{
    return [server]() -> QCoro::Task<SystemAudioCheck::Outcome> {
        // Made for this check alone, never a meeting's tap.
        auto tap = std::make_shared<SystemAudioTap>(server);
        auto queue =
            std::make_shared<SerialExecutor>(QStringLiteral("com.velmora.app.meeting.audio-check"));
        auto processes = std::make_shared<CoreAudioProcesses>(int(getpid()));
        // Named first: g++ 12 mishandles temporaries in a co_await.
        std::function<bool()> playing = [processes] { return processes->anyOtherProcessPlaying(); };
        QCoro::Task<SystemAudioCheck::Outcome> checking =
            SystemAudioCheck::run(*tap, listening, playing, *queue);
        const SystemAudioCheck::Outcome outcome = co_await checking;
        co_return outcome;
    };
}

void SystemAudioCheckRow::check()
{
    if (m_phase.kind == Phase::Kind::checking)
        return;
    if (m_recorder.phase().kind != MeetingRecorder::Phase::Kind::idle || m_isDesignPreview ||
        !m_check)
        return;
    // The phase has to change before the coroutine starts: a QCoro task runs at once up to its
    // first suspension, so a check that answers without suspending would set done and then be
    // overwritten by checking.
    setPhase({Phase::Kind::checking, {}});
    runCheck();
}

QCoro::Task<void> SystemAudioCheckRow::runCheck()
{
    // QPointer turns null if the row is destroyed while the check is suspended, so after the await
    // the row is reached only through it.
    QPointer<SystemAudioCheckRow> self(this);
    // The check owns what it runs on; a row gone meanwhile drops the result.
    Check check = m_check;
    // The local copy is called because a coroutine lambda reads its captures from the closure
    // object, not from its own frame; the closure has to outlast the await.
    QCoro::Task<SystemAudioCheck::Outcome> running = check();
    const SystemAudioCheck::Outcome outcome = co_await running;
    if (self)
        self->setPhase({Phase::Kind::done, outcome});
}

void SystemAudioCheckRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the outcome leaves the idle phase, so hiding and showing the row again doesn't
    // repeat this.
    if (m_isDesignPreview && m_phase.kind == Phase::Kind::idle && m_previewOutcome)
        setPhase({Phase::Kind::done, *m_previewOutcome});
}

void SystemAudioCheckRow::setPhase(Phase phase)
{
    m_phase = std::move(phase);
    refresh();
}

QString SystemAudioCheckRow::badgeText() const
{
    return m_badgeText;
}

QString SystemAudioCheckRow::statusText() const
{
    return m_statusText;
}

// A finished outcome stays on show while a meeting records; only the button is disabled then. The
// note about waiting for the recording to end appears in the idle phase alone.
void SystemAudioCheckRow::refresh()
{
    using Kind = SystemAudioCheck::Outcome::Kind;
    using Tone = InlineStatus::Tone;
    const bool recorderIdle = m_recorder.phase().kind == MeetingRecorder::Phase::Kind::idle;
    m_button->setEnabled(m_phase.kind != Phase::Kind::checking && recorderIdle);

    QString badge;
    QString status;
    Tone tone = Tone::neutral;
    bool offersSettings = false;
    switch (m_phase.kind) {
    case Phase::Kind::idle:
        if (!recorderIdle)
            status = tr("Sprawdzisz po zakończeniu nagrywania spotkania.");
        break;
    case Phase::Kind::checking:
        // A marker, not a text to show: the badge code below turns it into the spinner.
        badge = QStringLiteral("busy");
        status = tr("Słucham dźwięku systemu przez 2 sekundy...");
        break;
    case Phase::Kind::done:
        switch (m_phase.outcome.kind) {
        case Kind::works:
            badge = tr("Działa");
            status = tr("Velmora słyszy dźwięk innych aplikacji.");
            tone = Tone::success;
            break;
        case Kind::noAccess:
            badge = tr("Brak dostępu");
            status = tr("Coś gra, a Velmora słyszy ciszę. Zezwól na nagrywanie dźwięku systemu i "
                        "sprawdź ponownie.");
            tone = Tone::error;
            offersSettings = true;
            break;
        case Kind::nothingPlaying:
            status = tr("Puść coś na chwilę (np. film) i sprawdź ponownie.");
            break;
        case Kind::failed:
            // Shown as it comes; an empty message leaves the row without a status line.
            status = m_phase.outcome.message;
            tone = Tone::error;
            break;
        }
        break;
    }

    // The badge is replaced only when its text differs, so a recorder signal during a check leaves
    // the running spinner in place. A repeated success goes "Działa", "busy", "Działa" and so gets
    // a new badge.
    if (badge != m_badgeText) {
        delete m_badge;
        m_badge = nullptr;
        m_badgeText = badge;
        // Only works and noAccess set a badge title, so the second choice below stands for
        // noAccess.
        if (badge == QLatin1String("busy"))
            m_badge = new ToolSpinner(14, m_button->parentWidget());
        else if (!badge.isEmpty())
            m_badge = m_phase.outcome.kind == Kind::works
                          ? new GlassBadge(badge, QStringLiteral("checkmark"),
                                           GlassBadge::Tone::success, m_button->parentWidget())
                          : new GlassBadge(badge, QStringLiteral("speaker.slash"),
                                           GlassBadge::Tone::warning, m_button->parentWidget());
        if (m_badge)
            m_trailing->insertWidget(0, m_badge, 0, Qt::AlignVCenter);
    }

    // Unlike the badge, the status line is built anew at each refresh. The pointer is cleared
    // because the early return below would otherwise leave statusLine() handing out a deleted
    // widget.
    delete m_status;
    m_status = nullptr;
    m_statusText = status;
    if (status.isEmpty() && !offersSettings)
        return;
    m_status = new QWidget(this);
    auto *line = new QHBoxLayout(m_status);
    // Under the row's text, and ending where its trailing controls end.
    line->setContentsMargins(44, 0, 4, 4);
    line->setSpacing(10);
    // The text runs the row's width, up to the button it may offer.
    line->addWidget(new ToolStatusLine(status, tone, m_status), 1);
    if (offersSettings) {
        auto *open = new GlassButton(
            tr("Otwórz Ustawienia systemowe"),
            GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), m_status);
        open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(open, &QAbstractButton::clicked, this,
                [] { SystemAudioPermission::openSettings(); });
        line->addWidget(open, 0, Qt::AlignVCenter);
    }
    m_column->addWidget(m_status);
}
