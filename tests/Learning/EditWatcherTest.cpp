/*
 * Runs an EditWatcher against a fake accessibility field and a simulated clock, and checks which
 * text it reports, for which app and at what simulated time. Each sleep the watcher asks for moves
 * the clock and then calls the test's `onSleep`, so scheduled edits and focus changes land just
 * before the poll that should see them. A paste runs as `willPaste`, a change of the field, then
 * `didPaste`, and the outcome collects in a recording CorrectionLearning. The plain tests at the
 * end call EditSpan directly, with no fixture, to pin how a pasted span is found again after
 * edits.
 */
#include "Learning/EditWatcher.h"
#include "FakeAccessibility.h"
#include "support/Await.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// Decodes as UTF-8 because the texts hold Polish letters, an emoji and a combining mark. Offsets
// and lengths in the tests count the resulting QString's UTF-16 units, not bytes: "firmą" counts
// five.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Member order matters: `learn` fills this by position. `at` is simulated time, not wall time.
struct Report
{
    QString delivered;
    QString corrected;
    std::optional<QString> app;
    Ms at{};
};

// Records what the watcher reports, and when on the test clock.
struct RecordingLearning : CorrectionLearning
{
    // Fixed at true; tests turn learning off through the fixture's `enabled`, which the watcher
    // reads by its own callback.
    bool isEnabled() const override { return true; }
    void learn(const QString &delivered, const QString &corrected,
               const std::optional<QString> &app) override
    {
        // The time is copied from the fixture's clock at the moment of the call, which lets tests
        // check when a watch ended and not just what it said.
        reports.append({delivered, corrected, app, *clock});
    }
    // Kept apart from `reports`, so a field that could not be read is told from a paste that was
    // reported unchanged.
    void noteUnreadable(const std::optional<QString> &app) override { unreadable.append(app); }
    void learn(const QList<SpellingDetector::Spelled> &) override {}
    LearningPromptContext promptContext() const override { return {}; }

    // Borrowed from the fixture, whose constructor sets it before the watcher exists; `learn`
    // dereferences it, so it must be set before the first report.
    Ms *clock = nullptr;
    QList<Report> reports;
    QList<std::optional<QString>> unreadable;
};

// Nine units long, so a paste appended to it starts at 9. This text is also the prefix by which
// the watcher finds the paste again.
const QString before = u8("Notatka: ");
const QString delivered = u8("Spotkanie z firmą akme jutro");

// A watcher on the fake field with a clock that moves only when it sleeps;
// `onSleep` lets a test edit the field at given times.
class EditWatcherTest : public ::testing::Test
{
protected:
    // The callbacks capture the fixture and read its fields at each call, so a test changes the
    // front application, the switch or the exclusions simply by assigning to them, even while a
    // watch runs.
    EditWatcherTest()
    {
        learning.clock = &clock;
        ax.edit([](FakeAccessibility::Field &field) { field.value = before; });
        EditWatcher::Environment env;
        env.accessibility = &ax;
        env.isTrusted = [] { return true; };
        env.frontApp = [this]() -> std::optional<FrontApp> { return front; };
        // Differs from 4242 and 77, the process numbers the tests put in front, so neither is
        // taken for the watcher's own application.
        env.ownPid = 1;
        env.sleep = [this](Ms interval) { return fakeSleep(this, m_alive, interval); };
        env.now = [this] { return clock; };
        watcher = std::make_unique<EditWatcher>(
            learning, [this] { return enabled; }, [this] { return excluded; }, env);
    }

    // The watcher's sleep: the clock moves by the interval, unless frozen. A
    // sleep still pending when the test ends touches nothing of the fixture;
    // the coroutine holds its own copies, not the closure's.
    static QCoro::Task<> fakeSleep(EditWatcherTest *test, std::weak_ptr<bool> alive, Ms interval)
    {
        // The freeze is checked before a sleep moves the clock, so a sleep already past this check
        // completes its whole interval: from 900 ms, a 500 ms sleep would reach 1400 ms despite a
        // freeze at 1000 ms. `alive` is tested first because `test` may dangle once it has
        // expired.
        while (!alive.expired() && test->frozenAt && test->clock >= *test->frozenAt)
            co_await QCoro::sleepFor(5ms);
        // The loop ends either because the test thawed the clock or because the fixture is gone;
        // only the first case may go on to use `test`.
        if (alive.expired())
            co_return;
        test->sleeps.append(interval);
        test->clock += interval;
        // Called after the clock has moved and before the watcher wakes, so an edit made at 2000
        // ms is already in the field for the poll at 2000 ms.
        if (test->onSleep)
            test->onSleep(test->clock);
        // Gives the event loop a turn, so the test's waiting conditions get checked between polls.
        // Nothing of the fixture is used after this point, as it may be destroyed meanwhile.
        co_await QCoro::sleepFor(0ms);
    }

    // willPaste, the paste landing in the field, didPaste.
    void paste(const QString &text = delivered)
    {
        // Must finish before the field changes: what the watcher captures here is the text without
        // the paste, against which the paste is later located.
        TestAwait::run(watcher->willPaste());
        ax.edit([&](FakeAccessibility::Field &field) {
            // With no selection the text goes at the end. With one it replaces the selected range
            // and leaves an empty selection behind it: "Acme" over {27, 4} leaves {31, 0}.
            const qsizetype at = field.selection ? field.selection->location : field.value.size();
            const qsizetype length = field.selection ? field.selection->length : 0;
            field.value.replace(at, length, text);
            if (field.selection)
                field.selection = TextRange{at + text.size(), 0};
        });
        watcher->didPaste(text);
    }
    // The limit is real waiting time, unrelated to the simulated clock; even a watch of 600
    // simulated seconds has to finish within it.
    bool waitForReport(int count = 1)
    {
        return TestSupport::waitUntil([&] { return learning.reports.size() >= count; }, 60000);
    }
    // Freeze the clock before pasting when a test needs a running watch, or the watch may run
    // through its simulated time and end before the test acts on it.
    bool waitForWatch()
    {
        return TestSupport::waitUntil([&] { return watcher->isWatching(); }, 20000);
    }
    // Replaces each occurrence in the whole field, including text outside the paste, so `from` has
    // to be unique there for a single edit.
    void replaceInField(const QString &from, const QString &to)
    {
        ax.edit([&](FakeAccessibility::Field &field) { field.value.replace(from, to); });
    }

    Ms clock{0};
    // The intervals the watcher asked for, in order; the polling tests read its pace from them.
    QList<Ms> sleeps;
    // Tests compare the time with ==, so a chosen time must be one the clock lands on: 500 ms
    // after the paste, then steps of 100 ms while there is activity and 500 ms later on.
    std::function<void(Ms)> onSleep;
    // The clock stops here until the test lets it go on.
    std::optional<Ms> frozenAt;
    FakeAccessibility ax;
    RecordingLearning learning;
    std::optional<FrontApp> front = FrontApp{4242, QStringLiteral("org.gnome.TextEditor"), {}, {}};
    bool enabled = true;
    QStringList excluded;
    // The single owner of the flag. Pending sleeps hold weak references to it, so destroying the
    // fixture is what tells them to stop.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Declared last so that it is destroyed first, while the fields its callbacks refer to still
    // exist.
    std::unique_ptr<EditWatcher> watcher;
};

} // namespace

// The report names the application that was in front at the paste, not the one the user switched
// to.
TEST_F(EditWatcherTest, AnEditedNameIsReportedWhenTheUserSwitchesAway)
{
    onSleep = [this](Ms now) {
        if (now == 2000ms)
            replaceInField(u8("akme"), u8("Acme"));
        if (now == 4000ms)
            front = FrontApp{77, QStringLiteral("org.kde.kate"), {}, {}};
    };
    paste();
    ASSERT_TRUE(waitForReport());
    ASSERT_EQ(learning.reports.size(), 1);
    EXPECT_EQ(learning.reports[0].delivered, delivered);
    EXPECT_EQ(learning.reports[0].corrected, u8("Spotkanie z firmą Acme jutro"));
    EXPECT_EQ(learning.reports[0].app, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_FALSE(watcher->isWatching());
}

// However the user leaves the field, the watch ends soon after with the
// edit: the window manager's active window and the bus's focus and window
// states each tell, not only another application in front.
TEST_F(EditWatcherTest, TheWatchEndsWhicheverWayTheUserLeaves)
{
    constexpr quint64 fieldWindow = 11;
    // Changes both sources at once: no application is active any more, and the field neither
    // answers nor holds the focus. The edit can then come only from what an earlier poll read.
    const auto closeWindow = [this] {
        front.reset();
        ax.edit([](FakeAccessibility::Field &field) {
            field.readable = false;
            field.focused = false;
        });
    };
    const struct
    {
        const char *name;
        std::function<void()> leave;
        // When the edit shows in the field; the user leaves at 3 s.
        Ms edited = 1000ms;
    } cases[] = {
        {"a window of another application clicked",
         [this] {
             front = FrontApp{77, QStringLiteral("org.kde.kate"), {}, 31};
         }},
        {"another window of the same application clicked", [this] { front->window = 12; }},
        // The application is still there but busy with the click: the
        // report does not wait for its answer.
        {"another window clicked, the field no longer answering",
         [this] {
             front->window = 12;
             ax.edit([](FakeAccessibility::Field &field) { field.readable = false; });
         }},
        {"the field's window closed, nothing active after it", closeWindow},
        {"the field's window closed right after the last key", closeWindow, 2900ms},
        {"the focus moved to another field of the window",
         [this] { ax.edit([](FakeAccessibility::Field &field) { field.focused = false; }); }},
        {"the bus tells the field's window is no longer active",
         [this] { ax.edit([](FakeAccessibility::Field &field) { field.windowActive = false; }); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Ends whatever the previous case left running before the reports are cleared, so that a
        // late report cannot be counted for this case.
        watcher->flush();
        learning.reports.clear();
        clock = 0ms;
        front = FrontApp{4242, QStringLiteral("org.gnome.TextEditor"), {}, fieldWindow};
        // Starts from a fresh field, since the cases change `readable`, `focused` and
        // `windowActive` as well as the text.
        ax.edit([](FakeAccessibility::Field &field) {
            field = FakeAccessibility::Field{};
            field.value = before;
        });
        // In the case edited at 2900 ms a single 100 ms poll step lies between the edit and the
        // leaving, so one poll must be enough to pick the edit up.
        onSleep = [&](Ms now) {
            if (now == c.edited)
                replaceInField(u8("akme"), u8("Acme"));
            if (now == 3000ms)
                c.leave();
        };
        paste();
        ASSERT_TRUE(waitForReport());
        // The callback refers to this iteration's case, so it is dropped before the next one
        // begins.
        onSleep = nullptr;
        ASSERT_EQ(learning.reports.size(), 1);
        EXPECT_EQ(learning.reports[0].corrected, u8("Spotkanie z firmą Acme jutro"));
        // Three seconds after the leaving at most, far below the 90 s after which an idle watch
        // ends by itself.
        EXPECT_LE(learning.reports[0].at, 3000ms + 3000ms);
    }
}

TEST_F(EditWatcherTest, PollingSlowsDownExactlyThreeSecondsAfterTheLastActivity)
{
    // Ends the watch well after the slowdown: fast polls reach 3500 ms, and five slow ones then
    // land on 6000 ms exactly.
    onSleep = [this](Ms now) {
        if (now == 6000ms)
            front.reset();
    };
    paste();
    ASSERT_TRUE(waitForReport());
    // One settling sleep, thirty fast polls and at least one slow poll are needed for the indexes
    // below.
    ASSERT_GE(sleeps.size(), 32);
    EXPECT_EQ(sleeps[0], EditWatcher::firstSettle);
    // The watch began at 500 ms: fast polls while less than 3 s have passed.
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(sleeps[i], 100ms) << i;
    // Sleep 30 starts at 3400 ms, 2.9 s into the watch, and is still fast. This one starts at 3500
    // ms, when exactly 3 s have passed, so the limit itself already counts as slow.
    EXPECT_EQ(sleeps[31], 500ms);
}

// A paste left alone is still reported, with the corrected text equal to the delivered one.
TEST_F(EditWatcherTest, AnUneditedPasteIsReportedAtTheFirstPollPastNinetySeconds)
{
    paste();
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(learning.reports[0].corrected, delivered);
    // Started at 500 ms: at 90.5 s exactly 90 s have passed, which is not yet too long.
    EXPECT_EQ(learning.reports[0].at, 91000ms);
}

TEST_F(EditWatcherTest, AWatchEndsAfterSixHundredSecondsEvenWhileEdited)
{
    bool mark = false;
    // An edit every 10 s keeps the watch from ending as idle. The text alternates between "jutro"
    // and "jutro!", so it changes each time without growing.
    onSleep = [&](Ms now) {
        if (now.count() % 10000 == 0) {
            mark = !mark;
            replaceInField(mark ? u8("jutro") : u8("jutro!"), mark ? u8("jutro!") : u8("jutro"));
        }
    };
    paste();
    ASSERT_TRUE(waitForReport());
    // The watch started at 500 ms, so 600500 ms is exactly 600 s and not yet over the limit. The
    // upper bound leaves room for one slow poll of 500 ms.
    EXPECT_GT(learning.reports[0].at, 600500ms);
    EXPECT_LE(learning.reports[0].at, 601000ms);
}

TEST_F(EditWatcherTest, ANewTakeReportsTheRunningWatchAtOnce)
{
    onSleep = [this](Ms now) {
        if (now == 1000ms)
            replaceInField(u8("akme"), u8("Acme"));
    };
    // Holds the watch in mid-sleep with the edit of 1000 ms already seen, so the report below can
    // come from the flush alone.
    frozenAt = 2000ms;
    paste();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return clock == 2000ms; }, 20000));
    watcher->flush();
    // Checked without waiting: `flush` has to deliver the report before it returns.
    ASSERT_EQ(learning.reports.size(), 1);
    EXPECT_EQ(learning.reports[0].corrected, u8("Spotkanie z firmą Acme jutro"));
    EXPECT_FALSE(watcher->isWatching());
    const qsizetype sleepsAtStop = sleeps.size();
    frozenAt.reset();
    // The condition cannot hold, so this simply lets 200 ms pass, in which a watch that survived
    // the flush would add further sleeps.
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_LE(sleeps.size(), sleepsAtStop + 1)
        << "the sleep in flight may end; the stopped watch starts no other";
}

TEST_F(EditWatcherTest, DeletingThePrefixEndsWithTheValueSeenBefore)
{
    // The text before the paste marks where the span starts. Once it is deleted the span cannot be
    // located, and the value read after the edit at 1000 ms is what remains to report.
    onSleep = [this](Ms now) {
        if (now == 1000ms)
            replaceInField(u8("akme"), u8("Acme"));
        if (now == 2000ms)
            replaceInField(u8("Notatka: "), u8(""));
    };
    paste();
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(learning.reports[0].corrected, u8("Spotkanie z firmą Acme jutro"));
    // Once it has stayed gone for the grace: typing over it passes such states.
    EXPECT_EQ(learning.reports[0].at, 2000ms + EditWatcher::goneGrace);
}

// The states a text passes through while a person types are never what is
// reported: the watch follows the edit until it settles, whatever the
// field shows for a moment, and reads the field once more when it ends.
TEST_F(EditWatcherTest, OnlyTheSettledEditIsReported)
{
    using Step = std::pair<Ms, std::function<void(FakeAccessibility::Field &)>>;
    // Sets the whole field with the prefix intact, so only the pasted part changes. The lambda
    // keeps just the pointer, which is enough because the callers pass string literals.
    const auto value = [](const char *text) {
        return [text](FakeAccessibility::Field &field) { field.value = before + u8(text); };
    };
    const auto focus = [](bool focused) {
        return [focused](FakeAccessibility::Field &field) { field.focused = focused; };
    };
    // Expected texts follow what stood, not what showed last: a paste deleted down to nothing
    // reports the delivered text, and an edit that stood for two seconds outlives the rewriting
    // after it.
    const struct
    {
        const char *name;
        QList<Step> steps;
        QString corrected;
    } cases[] = {
        {"letters typed over a selection, the field left at the last one",
         {{1000ms, value("Spotkanie z firmą  jutro")},
          {1100ms, value("Spotkanie z firmą A jutro")},
          {1200ms, value("Spotkanie z firmą Acme jutro")},
          {1200ms, focus(false)}},
         u8("Spotkanie z firmą Acme jutro")},
        {"the focus state dropped for one read while typing",
         {{1000ms, value("Spotkanie z firmą A jutro")},
          {1100ms, focus(false)},
          {1200ms, focus(true)},
          {1300ms, value("Spotkanie z firmą Acme jutro")},
          {3000ms, focus(false)}},
         u8("Spotkanie z firmą Acme jutro")},
        {"the whole paste deleted and typed again",
         {{1000ms, value("")},
          {1500ms, value("Spotkanie z firmą Acme jutro")},
          {3000ms, focus(false)}},
         u8("Spotkanie z firmą Acme jutro")},
        {"deleted letter by letter and left deleted",
         {{1000ms, value("Spotkanie z firmą akme jutr")},
          {1100ms, value("Spotkanie z")},
          {1200ms, value("Spot")},
          {1300ms, value("")},
          {6000ms, focus(false)}},
         delivered},
        {"an edit that stood, then the text rewritten",
         {{1000ms, value("Spotkanie z firmą Acme jutro")},
          {3000ms, value("Coś")},
          {3100ms, value("Coś całkiem innego")}},
         u8("Spotkanie z firmą Acme jutro")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        watcher->flush();
        learning.reports.clear();
        clock = 0ms;
        // Resets the two properties the steps change, so a case that ended with the focus lost
        // does not stop the next one.
        ax.edit([](FakeAccessibility::Field &field) {
            field.value = before;
            field.focused = true;
        });
        onSleep = [&](Ms now) {
            // Steps sharing a time run in list order before the same poll: in the first case the
            // last letters and the lost focus at 1200 ms are seen together, and the finished word
            // must still be reported.
            for (const Step &step : c.steps) {
                if (now == step.first)
                    ax.edit(step.second);
            }
        };
        paste();
        ASSERT_TRUE(waitForReport());
        onSleep = nullptr;
        ASSERT_EQ(learning.reports.size(), 1);
        EXPECT_EQ(learning.reports[0].corrected, c.corrected);
    }
}

TEST_F(EditWatcherTest, EmojiAndCombiningMarksBeforeThePasteStillLocateIt)
{
    // The emoji takes two UTF-16 units and the accented o is a letter plus a combining mark, so
    // the paste starts at unit 11 although a reader sees nine characters before it. Counting
    // characters would misplace the span.
    ax.edit([](FakeAccessibility::Field &field) { field.value = u8("😀 Zo\u0301sia: "); });
    onSleep = [this](Ms now) {
        if (now == 1000ms)
            replaceInField(u8("akme"), u8("Acme"));
        if (now == 2000ms)
            front.reset();
    };
    paste();
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(learning.reports[0].corrected, u8("Spotkanie z firmą Acme jutro"));
}

TEST_F(EditWatcherTest, ExcludedAppsAreNeitherCapturedNorReported)
{
    // The user's list matches identifiers exactly, letter case included, so "org.kde.Kate" is
    // still watched. An application without an identifier matches no entry and is watched too.
    const struct
    {
        const char *name;
        std::optional<QString> app;
        QStringList userList;
        bool watched;
    } cases[] = {
        {"built-in terminal", QStringLiteral("org.gnome.Terminal"), {}, false},
        {"user list", QStringLiteral("org.kde.kate"), {QStringLiteral("org.kde.kate")}, false},
        {"user list in another case",
         QStringLiteral("org.kde.Kate"),
         {QStringLiteral("org.kde.kate")},
         true},
        {"no identifier", std::nullopt, {QStringLiteral("org.kde.kate")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        watcher->flush();
        learning.reports.clear();
        learning.unreadable.clear();
        front = FrontApp{4242, c.app, {}, {}};
        excluded = c.userList;
        // The counter runs on across cases, so each case compares it with its own starting value.
        // Any read during `willPaste` means the field was captured.
        const int reads = ax.reads();
        TestAwait::run(watcher->willPaste());
        EXPECT_EQ(ax.reads() > reads, c.watched);
        // An exclusion stays silent: it must not be noted as a field that could not be read.
        EXPECT_TRUE(learning.unreadable.isEmpty());
    }
}

TEST_F(EditWatcherTest, AFailedCaptureIsNotedAsUnreadable)
{
    // Without the focus there is no field to capture, though the application itself is neither
    // excluded nor missing.
    ax.edit([](FakeAccessibility::Field &field) { field.focused = false; });
    TestAwait::run(watcher->willPaste());
    // Asked again until the capture's bound.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !learning.unreadable.isEmpty(); }, 20000));
    // One fast poll of slack, because the last attempt may fall just before the bound.
    EXPECT_GE(clock, EditWatcher::captureBound - EditWatcher::fastPoll);
    EXPECT_EQ(learning.unreadable,
              (QList<std::optional<QString>>{QStringLiteral("org.gnome.TextEditor")}));
}

TEST_F(EditWatcherTest, APasswordFieldIsNeverRead)
{
    ax.edit([](FakeAccessibility::Field &field) { field.secure = true; });
    paste(u8("tajne"));
    // An absence cannot be waited for, so a fixed 300 ms gives an unwanted read, watch or report
    // time to appear.
    TestSupport::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(ax.valueRead());
    EXPECT_FALSE(watcher->isWatching());
    EXPECT_TRUE(learning.reports.isEmpty());
    // Refusing a password field differs from failing to read one, so nothing is noted for the
    // application either.
    EXPECT_TRUE(learning.unreadable.isEmpty());
}

TEST_F(EditWatcherTest, ATextThatNeverShowsUpIsUnreadableAfterTheSettleBound)
{
    ax.edit([](FakeAccessibility::Field &field) { field.readable = false; });
    paste();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !learning.unreadable.isEmpty(); }, 20000));
    // Looked for again every 1.2 s until the bound.
    QList<Ms> expected{EditWatcher::firstSettle};
    // Rebuilds the schedule from the watcher's constants: a first look at 0.5 s, then 1.7 s, 2.9 s
    // and so on, as long as the next look still falls within the bound.
    for (Ms at = EditWatcher::firstSettle;
         at + EditWatcher::secondSettle <= EditWatcher::settleBound;
         at += EditWatcher::secondSettle)
        expected.append(EditWatcher::secondSettle);
    EXPECT_EQ(sleeps, expected);
    // Guards the constants themselves: twenty looks need a bound of at least 500 + 19 × 1200 =
    // 23300 ms.
    EXPECT_GE(expected.size(), 20) << "a busy toolkit has room to insert and answer";
    EXPECT_TRUE(learning.reports.isEmpty());
}

TEST_F(EditWatcherTest, WithLearningOffTheWatchEndsWithoutAReport)
{
    frozenAt = 1000ms;
    paste();
    ASSERT_TRUE(waitForWatch());
    // Switched off after the watch began, which shows that the setting is asked again at the end
    // and not just at the paste.
    enabled = false;
    watcher->flush();
    EXPECT_TRUE(learning.reports.isEmpty());
}

TEST_F(EditWatcherTest, VoiceFixWithinHundredTwentySeconds)
{
    // `after` runs from the end of the first watch to the second paste. The limit excludes 120 s
    // itself, three words are the most allowed, and "Notatka: Spotkanie" fails despite its two
    // words because it starts before the paste.
    const struct
    {
        const char *name;
        Ms after;
        QString selected;
        bool armed;
    } cases[] = {
        {"one word just in time", 119900ms, u8("akme"), true},
        {"at 120 s", 120000ms, u8("akme"), false},
        {"three words", 1000ms, u8("firmą akme jutro"), true},
        {"four words", 1000ms, u8("z firmą akme jutro"), false},
        {"reaching outside the paste", 1000ms, u8("Notatka: Spotkanie"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        learning.reports.clear();
        ax.edit([](FakeAccessibility::Field &field) {
            field.value = before;
            field.selection.reset();
        });
        // The clock carries on from the previous case, so the freeze is set relative to it: the
        // paste settles after 500 ms and the watch then runs until it is held at 1000 ms.
        frozenAt = clock + 1000ms;
        paste();
        ASSERT_TRUE(waitForWatch());
        watcher->flush();
        // Drops the first watch's own report, so that whatever is found below comes from the
        // second paste.
        learning.reports.clear();
        const Ms ended = clock;
        clock = ended + c.after;
        // Freezing at the new time holds the second paste at its first sleep; its own watch cannot
        // start and add a report of its own.
        frozenAt = clock;
        ax.edit([&](FakeAccessibility::Field &field) {
            // Selects the words as a user would before dictating over them; "akme" lies at 27 with
            // length 4, and the next `paste` replaces exactly that range.
            field.selection = TextRange{field.value.indexOf(c.selected), c.selected.size()};
        });
        paste(u8("Acme"));
        if (c.armed) {
            ASSERT_FALSE(learning.reports.isEmpty());
            // The pair consists of the selected words and their replacement, not of the whole
            // earlier paste.
            EXPECT_EQ(learning.reports[0].delivered, c.selected);
            EXPECT_EQ(learning.reports[0].corrected, u8("Acme"));
        } else {
            EXPECT_TRUE(learning.reports.isEmpty());
        }
        // Ends the second paste while the clock still stands, so it does not run on into the next
        // case once thawed.
        watcher->flush();
        frozenAt.reset();
    }
}

TEST(EditSpanTest, InsertedAndLocated)
{
    // The shared start "Hello " is counted first, which puts the insertion "big " at 6. Counting
    // the shared end first would give " big" at 5.
    EXPECT_EQ(EditSpan::inserted(u8("Hello world"), u8("Hello big world")), (TextRange{6, 4}));
    // The range covers the searched text alone, three units, without the space that was inserted
    // along with it.
    EXPECT_EQ(EditSpan::locate(u8("big"), u8("Hello world"), u8("Hello big world")),
              (TextRange{6, 3}));
    // Matching respects letter case, so a field that altered the text yields no span.
    EXPECT_EQ(EditSpan::locate(u8("big"), u8("Hello world"), u8("Hello BIG world")), std::nullopt);
    // Two occurrences: the nearer to the changed region, the earlier on a tie.
    EXPECT_EQ(EditSpan::locate(u8("ab"), u8("ab xx ab"), u8("ab xX ab")), (TextRange{6, 2}));
    // The changed letter is at 3, three units from both starts, 0 and 6, so the earlier occurrence
    // wins.
    EXPECT_EQ(EditSpan::locate(u8("ab"), u8("ab xy ab"), u8("ab Xy ab")), (TextRange{0, 2}));
    // The change is at 7, nearer to the occurrence at 3 than to the one at 0.
    EXPECT_EQ(EditSpan::locate(u8("ab"), u8("ab ab xy"), u8("ab ab xY")), (TextRange{3, 2}));
    // Text made of spaces alone is not located, even though exactly those two spaces were added.
    EXPECT_EQ(EditSpan::locate(u8("  "), u8("a"), u8("a  ")), std::nullopt);
}

TEST(EditSpanTest, AnchorsAtTheEdgesOfTheField)
{
    const QString value = u8("Spotkanie jutro");
    // A span at the start of the field has no prefix, so extraction begins at the field's first
    // character and is bounded by the suffix " jutro" alone.
    const EditSpan::Anchor start = EditSpan::anchor(value, {0, 9});
    EXPECT_TRUE(start.prefix.isEmpty());
    EXPECT_EQ(EditSpan::extract(u8("Zebranie jutro"), start), u8("Zebranie"));
    // A span at the end has no suffix and runs to the end of the field, so the added "!" belongs
    // to it.
    const EditSpan::Anchor end = EditSpan::anchor(value, {10, 5});
    EXPECT_TRUE(end.suffix.isEmpty());
    EXPECT_EQ(EditSpan::extract(u8("Spotkanie pojutrze!"), end), u8("pojutrze!"));
    // The prefix "Spotkanie " no longer occurs, so there is no place to start from and no guess is
    // made.
    EXPECT_EQ(EditSpan::extract(u8("Zebranie pojutrze"), end), std::nullopt);
    const EditSpan::Anchor longPrefix =
        EditSpan::anchor(QString(50, QLatin1Char('x')) + u8("ab"), {50, 2});
    // Only the 40 units nearest the span are kept of the 50 before it, so edits further away do
    // not affect the anchor.
    EXPECT_EQ(longPrefix.prefix.size(), 40);
}

// A suffix that recurs inside the pasted words (the trailing space the
// paste itself left) ends the span where the paste ended, not at its first
// word, however the user edits inside it.
TEST(EditSpanTest, ARecurringSuffixEndsTheSpanWhereThePasteEnded)
{
    struct Case
    {
        const char *name;
        QString field;
        TextRange paste;
        QString edited;
        std::optional<QString> span;
    };
    // In the first case the suffix is a single space, which also stands between the pasted words;
    // stopping at its first occurrence would yield just "Spotkanie". When the suffix is gone
    // altogether, as in "ab_cd", there is no span.
    const Case cases[] = {
        {"a word retyped in a paste that fills the field",
         u8("Spotkanie z firmą akme jutro "),
         {0, 28},
         u8("Spotkanie z firmą Acme jutro "),
         u8("Spotkanie z firmą Acme jutro")},
        {"words deleted inside it",
         u8("Spotkanie z firmą akme jutro "),
         {0, 28},
         u8("Spotkanie akme jutro "),
         u8("Spotkanie akme jutro")},
        {"a paste after text, words added inside it",
         u8("Notatka: Spotkanie z firmą jutro. Koniec"),
         {9, 23},
         u8("Notatka: Spotkanie z firmą Acme jutro. Koniec"),
         u8("Spotkanie z firmą Acme jutro")},
        {"the suffix gone", u8("ab cd "), {0, 5}, u8("ab_cd"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditSpan::Anchor anchor = EditSpan::anchor(c.field, c.paste);
        // An unedited field must give back exactly the pasted range, which confirms the anchor
        // before any edit is tried on it.
        EXPECT_EQ(EditSpan::extract(c.field, anchor),
                  c.field.mid(c.paste.location, c.paste.length));
        EXPECT_EQ(EditSpan::extract(c.edited, anchor), c.span);
    }
}
