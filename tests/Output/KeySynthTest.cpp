/*
 * Checks the path from a character to posted key events: KeyboardLayout turns 'v' or 'c' into a
 * key code, HeldModifierRelease deals with keys the user still holds, and KeySynth posts the Ctrl
 * chord. Most tests run on fakes that share one simulated keyboard, whose clock moves when it is
 * read, so time bounds pass without real waiting. Two tests use the real X server instead; they
 * change its layout, skip themselves without a display and set the us layout again at their end.
 */
#include "Output/KeySynth.h"
#include "Output/HeldModifierRelease.h"
#include "Output/KeyboardLayout.h"
#include "Output/TextOutput.h"
#include "Platform/Clipboard/QtClipboardPasteboard.h"
#include "Platform/Input/XTestKeyPoster.h"
#include "Platform/Input/XkbLayoutSource.h"

#include "support/Await.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

bool haveDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Changes the layout of the whole X server, not of this process alone. QProcess::execute gives a
// negative number when the program cannot be started or crashes, so that counts as failure as
// well.
bool setLayout(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("setxkbmap"), arguments) == 0;
}

// Ctrl pressed, `key` pressed and let go, Ctrl let go: as posted.
QList<std::pair<quint32, bool>> controlChord(quint32 key)
{
    return {{KeySynth::controlKeyCode, true},
            {key, true},
            {key, false},
            {KeySynth::controlKeyCode, false}};
}

// A layout whose name, keys and availability a test changes under a live KeyboardLayout. The
// resolve counter makes caching visible: a cached answer leaves it unchanged.
class FakeLayoutSource : public KeyboardLayoutSource
{
public:
    bool isAvailable() override { return available; }
    std::optional<QString> sourceID() override { return id; }
    std::optional<quint32> resolveKeyCode(char character) override
    {
        ++resolves;
        // A character missing from the table gives an empty optional, which is what makes
        // KeyboardLayout use the caller's fallback.
        return keys.value(character);
    }

    bool available = true;
    std::optional<QString> id = QStringLiteral("us#0");
    // 60 differs from the 55 that the real us layout gives for V, so the chords expected below
    // show that this source was asked.
    QHash<char, std::optional<quint32>> keys{{'v', 60}};
    int resolves = 0;
};

// Keeps the events in posting order, including one it reports as failed.
class RecordingPoster : public KeyEventPosting
{
public:
    bool post(quint32 keyCode, bool down) override
    {
        events.append({keyCode, down});
        // Counted from one, after the append: failAt = 2 records the second event and then reports
        // it as failed. The default of -1 never equals a list size, so nothing fails.
        return events.size() != failAt;
    }
    QList<std::pair<quint32, bool>> events;
    qsizetype failAt = -1;
};

// Key codes of the test server's us layout and the X11 modifier bits.
constexpr quint32 leftShift = 50, rightAlt = 108, rightControl = 105, keyP = 33;
constexpr quint32 shiftBit = 1 << 0, controlBit = 1 << 2, mod1Bit = 1 << 3;

// A keyboard whose keys the user lets go of after a number of readings;
// each reading advances its clock by one poll.
class FakeKeyboard : public KeyboardState
{
public:
    // Goes through heldKeys(), so it costs one reading and one poll of the clock like a direct
    // call. Keys absent from the map, such as P, have no modifier bits and are left out.
    QList<HeldKey> heldModifiers() override
    {
        QList<HeldKey> keys;
        for (const quint32 key : heldKeys()) {
            if (modifiersOf(key) != 0)
                keys.append({key, modifiersOf(key)});
        }
        return keys;
    }
    QList<quint32> heldKeys() override
    {
        now += poll;
        // With letGoAfter = 3, readings one to three still report the keys and the fourth finds
        // them gone. A negative value means the keys stay held until a release is posted for them.
        if (++reads > letGoAfter && letGoAfter >= 0)
            held.clear();
        return held;
    }
    quint32 modifiersOf(quint32 keyCode) override { return map.value(keyCode, 0); }

    static constexpr std::chrono::milliseconds poll{10};
    QHash<quint32, quint32> map{{KeySynth::controlKeyCode, controlBit},
                                {rightControl, controlBit},
                                {rightAlt, mod1Bit},
                                {leftShift, shiftBit}};
    QList<quint32> held;
    int letGoAfter = -1;
    int reads = 0;
    // Moves by 10 ms a reading and never by itself, so a bound of 100 ms is used up by about ten
    // readings, however fast the test runs.
    std::chrono::milliseconds now{0};
};

// Posted releases reach the fake keyboard as a real server's would.
class KeyboardPoster : public RecordingPoster
{
public:
    explicit KeyboardPoster(FakeKeyboard &keyboard)
        : m_keyboard(keyboard)
    {}
    bool post(quint32 keyCode, bool down) override
    {
        // Taken off the keyboard before the event is recorded, so the next reading no longer
        // reports a key that was released on the user's behalf.
        if (!down)
            m_keyboard.held.removeAll(keyCode);
        return RecordingPoster::post(keyCode, down);
    }

private:
    FakeKeyboard &m_keyboard;
};

} // namespace

TEST(KeyboardLayoutTest, CachesPerLayoutAndFallsBackForUnknownCharacters)
{
    FakeLayoutSource source;
    KeyboardLayout layout(source);

    EXPECT_EQ(layout.keyCode('v', KeyboardLayout::ansiV), 60u);
    EXPECT_EQ(layout.keyCode('v', KeyboardLayout::ansiV), 60u);
    // Two lookups, one resolve: the second answer came from the cache.
    EXPECT_EQ(source.resolves, 1);

    EXPECT_EQ(layout.keyCode('c', KeyboardLayout::ansiC), KeyboardLayout::ansiC);
    EXPECT_EQ(layout.keyCode('c', KeyboardLayout::ansiC), KeyboardLayout::ansiC);
    EXPECT_EQ(source.resolves, 2) << "a fallback is cached for the layout too";

    // The cache belongs to the layout name. With the name changed, the new code 55 must replace
    // the cached 60.
    source.id = QStringLiteral("pl#0");
    source.keys['v'] = 55;
    EXPECT_EQ(layout.keyCode('v', KeyboardLayout::ansiV), 55u);
    EXPECT_EQ(source.resolves, 3);

    source.id.reset();
    EXPECT_EQ(layout.keyCode('v', KeyboardLayout::ansiV), 55u);
    EXPECT_EQ(source.resolves, 4) << "an absent layout name differs from a present one";

    // Unavailability wins over the cache: 55 is already cached for this layout, yet the caller's 9
    // comes back.
    source.available = false;
    EXPECT_EQ(layout.keyCode('v', 9), 9u);
}

TEST(KeyboardLayoutTest, ResolvesVUnderRealLayouts)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display";
    struct Case
    {
        QStringList arguments;
        quint32 v;
        quint32 c;
    } cases[] = {
        {{QStringLiteral("us")}, 55, 54},
        {{QStringLiteral("pl")}, 55, 54},
        // Dvorak puts V on the US full-stop key and C on the US I key.
        {{QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-variant"),
          QStringLiteral("dvorak")},
         60,
         31},
    };
    // One source and one layout serve all the cases, so a change of the server's layout has to be
    // noticed by live objects, as it would be in a running program.
    XkbLayoutSource source;
    KeyboardLayout layout(source);
    for (const Case &c : cases) {
        ASSERT_TRUE(setLayout(c.arguments)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(layout.keyCode('v', KeyboardLayout::ansiV), c.v)
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(layout.keyCode('c', KeyboardLayout::ansiC), c.c)
            << c.arguments.join(' ').toStdString();
    }
    setLayout({QStringLiteral("us")});
}

TEST(KeySynthTest, PostsCtrlChordInOrderOnlyWhenTrusted)
{
    FakeLayoutSource source;
    KeyboardLayout layout(source);
    RecordingPoster poster;

    // Without trust the chord must not be started at all; a partly posted one could leave Ctrl
    // down.
    KeySynth untrusted(
        poster, layout, [] { return false; }, nullptr, 0ms);
    EXPECT_FALSE(QCoro::waitFor(untrusted.postPaste()));
    EXPECT_TRUE(poster.events.isEmpty());

    KeySynth trusted(
        poster, layout, [] { return true; }, nullptr, 0ms);
    EXPECT_TRUE(QCoro::waitFor(trusted.postPaste()));
    const QList<std::pair<quint32, bool>> chord = controlChord(60);
    EXPECT_EQ(poster.events, chord);
}

TEST(KeySynthTest, WaitsForHeldModifiersOrReleasesThemPastTheBound)
{
    using Outcome = HeldModifierRelease::Outcome;
    const QList<std::pair<quint32, bool>> chord = controlChord(60);
    // `before` lists the releases expected ahead of the chord. Right Ctrl has none, because it
    // carries the same modifier bit as the Ctrl the chord presses.
    const struct Case
    {
        const char *name;
        QList<quint32> held;
        int letGoAfter;
        Outcome outcome;
        QList<std::pair<quint32, bool>> before;
    } cases[] = {
        {"nothing held", {}, -1, Outcome::nothingHeld, {}},
        {"right Alt let go within the bound", {rightAlt}, 3, Outcome::letGo, {}},
        {"right Alt held past the bound", {rightAlt}, -1, Outcome::released, {{rightAlt, false}}},
        {"Shift held past the bound", {leftShift}, -1, Outcome::released, {{leftShift, false}}},
        {"right Ctrl held: the chord sets it anyway", {rightControl}, -1, Outcome::nothingHeld, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutSource source;
        KeyboardLayout layout(source);
        FakeKeyboard keyboard;
        keyboard.held = c.held;
        keyboard.letGoAfter = c.letGoAfter;
        KeyboardPoster poster(keyboard);
        // The bound is measured on the fake clock, which the lambda reads afresh at each call.
        HeldModifierRelease release(keyboard, poster, {100ms, 1ms},
                                    [&keyboard] { return keyboard.now; });

        EXPECT_EQ(TestAwait::run(release.clear({KeySynth::controlKeyCode, 60})), c.outcome);
        EXPECT_EQ(poster.events, c.before) << "released first, nothing pressed again";

        // The first run used up the keyboard: its keys are let go and its readings counted. Both
        // are set back so that postPaste() meets the same situation; the clock runs on, so the
        // bound has to count from the call.
        poster.events.clear();
        keyboard.held = c.held;
        keyboard.reads = 0;
        KeySynth synth(
            poster, layout, [] { return true; }, &release, 0ms);
        EXPECT_TRUE(TestAwait::run(synth.postPaste()));
        EXPECT_EQ(poster.events, c.before + chord);
        if (c.outcome == Outcome::letGo) {
            EXPECT_GT(keyboard.reads, c.letGoAfter) << "it waited for the release";
        }
    }
}

// The second event, the press of C, fails after Ctrl has gone down. The copy must report failure
// and still end with the release of Ctrl, or the user's next keys would act as shortcuts.
TEST(KeySynthTest, AFailedEventNeverLeavesCtrlHeld)
{
    FakeLayoutSource source;
    KeyboardLayout layout(source);
    RecordingPoster poster;
    poster.failAt = 2;
    KeySynth synth(
        poster, layout, [] { return true; }, nullptr, 0ms);

    EXPECT_FALSE(QCoro::waitFor(synth.postCopy()));
    // Stops the test here if nothing was posted, since last() needs a non-empty list.
    ASSERT_FALSE(poster.events.isEmpty());
    EXPECT_EQ(poster.events.last(), std::make_pair(KeySynth::controlKeyCode, false));
}

TEST(KeySynthTest, PastesIntoTheFocusedFieldAndRestoresTheClipboard)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display";
    setLayout({QStringLiteral("pl")});
    QLineEdit field;
    field.show();
    field.activateWindow();
    field.setFocus();
    // Focus is granted by the display some time after it is asked for; a chord posted sooner would
    // go to another window.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return field.hasFocus() && field.isActiveWindow(); }));

    QtClipboardPasteboard pasteboard;
    pasteboard.write({{{QStringLiteral("text/plain"), QByteArray("schowek użytkownika")}}});
    XkbLayoutSource source;
    KeyboardLayout layout(source);
    XTestKeyPoster poster;
    KeySynth synth(poster, layout, [&] { return poster.isAvailable(); });
    TextOutput output(pasteboard, [&] { return synth.postPaste(); });

    const OutputResult result =
        QCoro::waitFor(output.deliver(QStringLiteral(" Zażółć gęślą jaźń "), OutputSettings{}, {}));

    EXPECT_TRUE(result.isPasted());
    // The chord comes back through the X server as ordinary input, so the field changes only once
    // the event loop has handled it. The leading space is trimmed and one trailing space is added.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return field.text() == QStringLiteral("Zażółć gęślą jaźń ");
    })) << field.text().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !output.hasPendingRestore(); }, 10000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("schowek użytkownika"));
    setLayout({QStringLiteral("us")});
}

TEST(KeySynthTest, ACopyMayReleaseHeldModifiersSoonerThanAPaste)
{
    FakeLayoutSource source;
    // The fake knows only 'v' by default; without this entry the chord would carry the fallback
    // code instead of 54.
    source.keys.insert('c', 54);
    KeyboardLayout layout(source);
    FakeKeyboard keyboard;
    keyboard.held = {rightAlt};
    KeyboardPoster poster(keyboard);
    HeldModifierRelease release(keyboard, poster, {1000ms, 1ms},
                                [&keyboard] { return keyboard.now; });
    KeySynth synth(
        poster, layout, [] { return true; }, &release, 0ms);

    EXPECT_TRUE(TestAwait::run(synth.postCopy(600ms)));
    const QList<std::pair<quint32, bool>> released =
        QList<std::pair<quint32, bool>>{{rightAlt, false}} + controlChord(54);
    EXPECT_EQ(poster.events, released);
    // The clock moves 10 ms a reading, so the copy has read the keyboard at least 60 times before
    // releasing right Alt, and fewer than the 100 times that the usual bound would take.
    EXPECT_GE(keyboard.now, 600ms);
    EXPECT_LT(keyboard.now, 1000ms) << "the copy's own bound, not the usual one";
}

// The user's own Ctrl, let go in the middle of the copy's chord, would turn
// it into a bare "c" typed over the selection: the copy waits for Ctrl as
// for any other modifier, and past its bound releases it first.
TEST(KeySynthTest, ACopyWaitsForTheUsersOwnCtrlToo)
{
    FakeLayoutSource source;
    source.keys.insert('c', 54);
    KeyboardLayout layout(source);
    const QList<std::pair<quint32, bool>> chord = controlChord(54);
    // For a paste the same right Ctrl counts as nothing held and is not waited for; here it delays
    // the chord or is released first.
    const struct Case
    {
        const char *name;
        int letGoAfter;
        QList<std::pair<quint32, bool>> before;
    } cases[] = {
        {"let go within the bound", 3, {}},
        {"held past the bound", -1, {{rightControl, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboard keyboard;
        keyboard.held = {rightControl};
        keyboard.letGoAfter = c.letGoAfter;
        KeyboardPoster poster(keyboard);
        HeldModifierRelease release(keyboard, poster, {1000ms, 1ms},
                                    [&keyboard] { return keyboard.now; });
        KeySynth synth(
            poster, layout, [] { return true; }, &release, 0ms);

        EXPECT_TRUE(TestAwait::run(synth.postCopy(600ms)));
        EXPECT_EQ(poster.events, c.before + chord);
        // A single reading would mean the chord was posted at once.
        EXPECT_GT(keyboard.reads, 1) << "it waited for Ctrl";
    }
}

// Before the selection is read, every key of the shortcut is waited for,
// the ordinary one too, and nothing is posted for the user.
TEST(KeySynthTest, TheUsersKeysAreWaitedForWithinABound)
{
    // P has no modifier bits, so heldModifiers() would miss it; the wait has to look at all held
    // keys. With letGoAfter = 5 the sixth reading finds them gone, well within ten polls.
    const struct Case
    {
        const char *name;
        QList<quint32> held;
        int letGoAfter;
        bool letGo;
    } cases[] = {
        {"nothing held", {}, -1, true},
        {"the shortcut's P and Ctrl let go", {rightControl, keyP}, 5, true},
        {"P held past the bound", {keyP}, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboard keyboard;
        keyboard.held = c.held;
        keyboard.letGoAfter = c.letGoAfter;
        KeyboardPoster poster(keyboard);
        HeldModifierRelease release(keyboard, poster, {1000ms, 1ms},
                                    [&keyboard] { return keyboard.now; });

        EXPECT_EQ(TestAwait::run(release.waitForLetGo(100ms)), c.letGo);
        // Holds for the timed-out case too: giving up is reported by the result, not by a posted
        // release.
        EXPECT_TRUE(poster.events.isEmpty());
        if (!c.letGo) {
            EXPECT_GE(keyboard.now, 100ms);
            EXPECT_LT(keyboard.now, 200ms);
        }
    }
}
