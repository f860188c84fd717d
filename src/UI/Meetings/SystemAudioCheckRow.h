#pragma once

#include "Meetings/Audio/SystemAudioCheck.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AudioServer;
class GlassButton;
class MeetingLiveState;
class QHBoxLayout;
class QVBoxLayout;

// "Dostęp do dźwięku systemu": a press of "Sprawdź" listens to the other
// programs' sound for two seconds and shows what it heard. Not while a
// meeting records or finishes.
class SystemAudioCheckRow : public QWidget
{
    Q_OBJECT

public:
    struct Phase
    {
        enum class Kind { idle, checking, done };
        Kind kind = Kind::idle;
        SystemAudioCheck::Outcome outcome;
        bool operator==(const Phase &) const = default;
    };
    using Check = std::function<QCoro::Task<SystemAudioCheck::Outcome>()>;

    static constexpr std::chrono::seconds listening{2};

    // `recorder` outlives the row. In the design preview `previewOutcome`
    // is shown and no check ever runs.
    SystemAudioCheckRow(const MeetingLiveState &recorder, Check check, bool isDesignPreview,
                        std::optional<SystemAudioCheck::Outcome> previewOutcome,
                        QWidget *parent = nullptr);

    // The check on the desktop's sound server: a tap of its own for two
    // seconds, expecting sound while another program plays.
    static Check liveCheck(std::shared_ptr<AudioServer> server);

    void check();
    const Phase &phase() const { return m_phase; }
    GlassButton *checkButton() const { return m_button; }
    // The badge's title ("Działa", "Brak dostępu"), "busy" for the
    // indicator, empty for none; and the status line's text.
    QString badgeText() const;
    QString statusText() const;
    QWidget *statusLine() const { return m_status; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> runCheck();
    void setPhase(Phase phase);
    void refresh();

    const MeetingLiveState &m_recorder;
    Check m_check;
    bool m_isDesignPreview;
    std::optional<SystemAudioCheck::Outcome> m_previewOutcome;
    Phase m_phase;
    QHBoxLayout *m_trailing;
    GlassButton *m_button;
    QWidget *m_badge = nullptr;
    QString m_badgeText;
    QVBoxLayout *m_column;
    QWidget *m_status = nullptr;
    QString m_statusText;
    std::function<void()> m_openSettings;
};
