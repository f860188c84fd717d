/*
 * Feeds key events with chosen times to a HotkeyController and checks which calls reach a fake
 * coordinator and which hints reach fake toasts. Time is a plain number the tests advance, so no
 * test sleeps. Requests run as coroutines: settle() waits for them to finish, while tests that
 * look into the middle of one hold it at the released signal, process events by hand and then emit
 * the signal.
 */
#include "Hotkeys/HotkeyController.h"
#include "Dictation/RecorderCoordinator.h"
#include "Dictation/ToastPresenting.h"

#include "support/TestSupport.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A coordinator whose start can be held open to show that a stop waits.
class FakeCoordinator : public QObject, public RecorderCoordinator
{
    Q_OBJECT
public:
    DictationPhase phase() const override { return current; }
    // Logs "start" before the point where it can be held and "started" after it, so the order of
    // the log shows whether another request got in between.
    QCoro::Task<> start(TakeDestination) override
    {
        if (onStart)
            onStart();
        // Like the real controller: recording as soon as capture is asked.
        calls.append(QStringLiteral("start"));
        current = DictationPhase::recording;
        // Suspends here until released is emitted; by then the phase already reads recording, so a
        // press made meanwhile meets a running take.
        if (holdStart)
            co_await qCoro(this, &FakeCoordinator::released);
        calls.append(QStringLiteral("started"));
    }
    QCoro::Task<> stop() override
    {
        calls.append(QStringLiteral("stop"));
        // Set before the wait, so a press that comes while the stop is still held finds the phase
        // idle and asks for a new start.
        current = DictationPhase::idle;
        if (holdStop)
            co_await qCoro(this, &FakeCoordinator::released);
    }
    QCoro::Task<> cancel() override
    {
        calls.append(QStringLiteral("cancel"));
        current = DictationPhase::idle;
        co_return;
    }
    void togglePause() override {}

    DictationPhase current = DictationPhase::idle;
    bool holdStart = false;
    bool holdStop = false;
    // Runs first in every start, as the missing-model road opens a page.
    std::function<void()> onStart;
    QStringList calls;
Q_SIGNALS:
    void released();
};

class FakeToasts : public ToastPresenting
{
public:
    void show(Toast toast) override { infos.append(toast.message); }
    void showInfo(const QString &message) override { infos.append(message); }
    void showErrorMessage(const QString &) override {}
    void showAction(const QString &, const QString &, std::optional<double>,
                    std::function<void()>) override
    {}
    QStringList infos;
};

// The controller refers to the fakes and reads the clock through a lambda, so it is declared last:
// it is built after them and destroyed before them.
struct Fixture
{
    FakeCoordinator coordinator;
    FakeToasts toasts;
    double now = 100;
    bool widgetVisible = false;
    HotkeyController controller{coordinator, toasts, [this] { return widgetVisible; },
                                [this] { return now; }};

    // Runs the event loop until the controller's requests are done. Tests that hold a start or
    // stop emit released first.
    void settle() { QCoro::waitFor(controller.settled()); }
};

struct Event
{
    char kind; // d = down, u = up, i = interrupted, e = escape
    double at;
};

struct Case
{
    const char *name;
    // The coordinator's phase before the first event; later phases follow from the calls made.
    DictationPhase phase;
    std::vector<Event> events;
    QStringList calls;
};

// Times are seconds from the start of the case. A release after 0.2 s leaves the take running, one
// after 0.8 s stops it. The gap between presses is counted from press to press: the one at 0.3 is
// accepted although the last release was only 0.2 s earlier. In the interrupted case the release
// at 0.9 comes late enough to count as a hold, yet adds no stop, because the take was already
// cancelled.
const Case cases[] = {
    {"a short tap starts a take that keeps running",
     DictationPhase::idle,
     {{'d', 0}, {'u', 0.2}},
     {"start"}},
    {"the next press stops the toggled take; its release does nothing",
     DictationPhase::idle,
     {{'d', 0}, {'u', 0.2}, {'d', 3}, {'u', 4}},
     {"start", "stop"}},
    {"holding starts and the release stops",
     DictationPhase::idle,
     {{'d', 0}, {'u', 0.8}},
     {"start", "stop"}},
    {"a press 0.25 s after the last one is dropped",
     DictationPhase::idle,
     {{'d', 0}, {'u', 0.1}, {'d', 0.25}},
     {"start"}},
    {"a press 0.3 s after the last one is accepted",
     DictationPhase::idle,
     {{'d', 0}, {'u', 0.1}, {'d', 0.3}},
     {"start", "stop"}},
    {"a press while transcribing is dropped, its release too",
     DictationPhase::transcribing,
     {{'d', 0}, {'u', 1}},
     {}},
    {"a letter right after the press cancels the accidental start",
     DictationPhase::idle,
     {{'d', 0}, {'i', 0.4}, {'u', 0.9}},
     {"start", "cancel"}},
    {"an interruption that overtook its press drops that press",
     DictationPhase::idle,
     {{'i', 0}, {'d', 0.05}, {'u', 0.3}},
     {}},
    {"a press 1.5 s after such an interruption is accepted",
     DictationPhase::idle,
     {{'i', 0}, {'d', 1.5}},
     {"start"}},
    {"two Escapes within 1.5 s cancel",
     DictationPhase::recording,
     {{'e', 0}, {'e', 1.2}},
     {"cancel"}},
    {"two Escapes 2 s apart only hint twice", DictationPhase::recording, {{'e', 0}, {'e', 2}}, {}},
};

} // namespace

TEST(HotkeyControllerTest, TurnsEventsIntoRequests)
{
    for (const Case &c : cases) {
        Fixture f;
        f.coordinator.current = c.phase;
        // With a base of 100 the sum 100.3 rounds so that taking 100 away gives slightly less than
        // 0.3, and the press that should just be accepted would fall inside the window.
        const double base = 0; // exact binary fractions at the window edges
        for (const Event &event : c.events) {
            f.now = base + event.at;
            switch (event.kind) {
            case 'd':
                f.controller.handleDown(f.now);
                break;
            case 'u':
                f.controller.handleUp(f.now, true);
                break;
            case 'i':
                f.controller.handleInterrupted();
                break;
            case 'e':
                f.controller.handleEscape();
                break;
            }
            // Finishes the request of this event before the next one, so each event sees the phase
            // the previous one left.
            f.settle();
        }
        // The table lists requests only, and the end of a start is not one.
        f.coordinator.calls.removeAll(QStringLiteral("started"));
        EXPECT_EQ(f.coordinator.calls, c.calls) << c.name;
    }
}

TEST(HotkeyControllerTest, EscapeHintIsShownForEveryFirstEscape)
{
    Fixture f;
    f.coordinator.current = DictationPhase::recording;
    f.controller.handleEscape();
    // Past the 1.5 s in which a second Escape cancels, so the next one counts as a first again and
    // shows the hint anew.
    f.now += 2;
    f.controller.handleEscape();
    EXPECT_EQ(f.toasts.infos,
              QStringList(2, QStringLiteral("Naciśnij Esc ponownie, aby anulować")));
}

TEST(HotkeyControllerTest, AStopWaitsForTheStartItAnswers)
{
    Fixture f;
    // Keeps the start unfinished: the tap at 100 begins a take, and the press at 101 asks for its
    // stop while that start still hangs.
    f.coordinator.holdStart = true;
    f.controller.handleDown(f.now);
    f.controller.handleUp(f.now + 0.1, true);
    f.now += 1;
    f.controller.handleDown(f.now);
    // settle() waits for the held start, so pending work is run directly instead. The log must
    // still hold nothing but "start".
    QCoreApplication::processEvents();
    EXPECT_EQ(f.coordinator.calls, QStringList{QStringLiteral("start")});
    Q_EMIT f.coordinator.released();
    f.settle();
    EXPECT_EQ(f.coordinator.calls, (QStringList{QStringLiteral("start"), QStringLiteral("started"),
                                                QStringLiteral("stop")}));
}

namespace {

struct PressCase
{
    const char *name;
    // Stops of a take before the press still run when its start is asked.
    bool startWaitsForAStop;
    bool releasedAlone;
    // Page opened: after the down, after the up, after everything settled.
    int afterDown, afterUp, settled;
};

const PressCase pressCases[] = {
    {"a press alone opens at its release, not before", false, true, 0, 1, 1},
    {"a press with another key opens nothing", false, false, 0, 0, 0},
    {"a start that runs after its press was released alone opens at once", true, true, 0, 0, 1},
    {"a start that runs after a press with another key opens nothing", true, false, 0, 0, 0},
};

} // namespace

// A window a start asks for on the press's behalf waits for the press.
TEST(HotkeyControllerTest, WindowRequestsOfAStartWaitForItsPress)
{
    for (const PressCase &c : pressCases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        PressedKeyContext presses;
        f.controller.setKeyPresses(&presses);
        int opened = 0;
        int direct = 0;
        // Stands for a start that wants to open a window: it hands the opening to the current
        // press if there is one. direct counts starts that found none and must stay 0.
        f.coordinator.onStart = [&] {
            if (const std::shared_ptr<PressedKey> press = presses.current())
                press->whenReleasedAlone([&] { ++opened; });
            else
                ++direct;
        };
        // Leaves a stop hanging: the press during a recording asks for it and holdStop keeps it
        // from ending. The next press, a second later, then has its start queued behind it, so its
        // key is already up when that start runs.
        if (c.startWaitsForAStop) {
            f.coordinator.current = DictationPhase::recording;
            f.coordinator.holdStop = true;
            f.controller.handleDown(f.now);
            f.controller.handleUp(f.now + 0.1, true);
            f.now += 1;
        }
        f.controller.handleDown(f.now);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.afterDown);
        f.controller.handleUp(f.now + 0.2, c.releasedAlone);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.afterUp);
        // Ends the held stop and lets the queued start run. If the press was released alone,
        // opened goes from 0 to 1 at once; otherwise it stays 0. Without a held stop nothing is
        // waiting for this signal.
        Q_EMIT f.coordinator.released();
        f.settle();
        EXPECT_EQ(opened, c.settled);
        EXPECT_EQ(direct, 0);
        EXPECT_EQ(presses.current(), nullptr) << "the press is current only while the start runs";
        // Without this, the cases that expect 0 would also pass if no start had run.
        EXPECT_TRUE(f.coordinator.calls.contains(QStringLiteral("start")));
    }
}

TEST(HotkeyControllerTest, WithoutPressesAStartAsksOnItsOwn)
{
    Fixture f;
    PressedKeyContext presses;
    // Begins as true so that the test fails if the start never runs. The controller is never given
    // presses, so the context must look empty from inside the start.
    bool sawPress = true;
    f.coordinator.onStart = [&] { sawPress = presses.current() != nullptr; };
    f.controller.handleDown(f.now);
    f.settle();
    EXPECT_FALSE(sawPress);
}

#include "HotkeyControllerTest.moc"
