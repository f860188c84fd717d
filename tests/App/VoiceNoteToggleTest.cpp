/*
 * Checks what one voice-note toggle does in each phase listed in the test's table. A fake
 * coordinator reports the phase picked by the test and records the calls made on it, while a fake
 * toast presenter collects message texts. The test runs the toggle once per row and compares both
 * records with the expected ones. The fake's calls never change its phase, so a row sees a single
 * decision.
 */
#include "App/AppState.h"
#include "Dictation/RecorderCoordinator.h"
#include "Dictation/ToastPresenting.h"

#include <gtest/gtest.h>

namespace {

class RecordingCoordinator : public RecorderCoordinator
{
public:
    DictationPhase phase() const override { return current; }
    // QCoro tasks start running when called, and this body awaits nothing. The call is therefore
    // recorded before the toggle returns, and the test needs no event loop.
    QCoro::Task<> start(TakeDestination destination) override
    {
        calls.append(QStringLiteral("start"));
        started = destination;
        co_return;
    }
    QCoro::Task<> stop() override
    {
        calls.append(QStringLiteral("stop"));
        co_return;
    }
    QCoro::Task<> cancel() override
    {
        calls.append(QStringLiteral("cancel"));
        co_return;
    }
    void togglePause() override { calls.append(QStringLiteral("pause")); }

    DictationPhase current = DictationPhase::idle;
    QStringList calls;
    std::optional<TakeDestination> started;
};

class RecordedToasts : public ToastPresenting
{
public:
    void show(Toast toast) override { infos.append(toast.message); }
    void showInfo(const QString &message) override { infos.append(message); }
    void showErrorMessage(const QString &message) override { errors.append(message); }
    // An action toast lands among the errors, so the test's check for an empty error list rejects
    // it too.
    void showAction(const QString &message, const QString &, std::optional<double>,
                    std::function<void()>) override
    {
        errors.append(message);
    }
    QStringList infos;
    QStringList errors;
};

} // namespace

TEST(VoiceNoteToggleTest, StartsANoteStopsATakeOrExplainsWhyNot)
{
    const QString busy =
        QStringLiteral("Velmora jeszcze przepisuje poprzednie nagranie. Spróbuj za chwilę.");
    struct Case
    {
        DictationPhase phase;
        QStringList calls;
        QStringList infos;
    };
    const Case cases[] = {
        {DictationPhase::idle, {QStringLiteral("start")}, {}},
        {DictationPhase::recording, {QStringLiteral("stop")}, {}},
        {DictationPhase::paused, {QStringLiteral("stop")}, {}},
        {DictationPhase::transcribing, {}, {busy}},
        {DictationPhase::enhancing, {}, {busy}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(dictationPhaseName(c.phase).toStdString());
        RecordingCoordinator coordinator;
        coordinator.current = c.phase;
        RecordedToasts toasts;
        AppState::toggleVoiceNote(coordinator, toasts);
        EXPECT_EQ(coordinator.calls, c.calls);
        EXPECT_EQ(toasts.infos, c.infos);
        EXPECT_TRUE(toasts.errors.isEmpty());
        // Only the idle row starts a take. In the other rows the destination stays empty.
        if (c.phase == DictationPhase::idle) {
            EXPECT_EQ(coordinator.started, TakeDestination::newNote());
        }
    }
}
