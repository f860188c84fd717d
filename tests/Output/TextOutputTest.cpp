/*
 * Checks delivery of text through the clipboard: the text is trimmed and written, a paste action
 * is run, and the user's earlier clipboard comes back after a delay unless someone has copied
 * since. The fixture tests use the real X clipboard with a paste action that records what it finds
 * there instead of posting keys. The fault tests use an in-memory clipboard that can refuse
 * writes. The last tests bring in other X clients, as the rules about change counts and ownership
 * depend on how the server treats them.
 */
#include "Output/TextOutput.h"
#include "Platform/Clipboard/QtClipboardPasteboard.h"

#include "support/TestSupport.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace std::chrono_literals;
using TestSupport::waitUntil;

namespace {

bool haveDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Two types and no plain text: a restore that kept one type only, or left the delivered text
// beside them, would show. The length is given explicitly, so the array does not depend on finding
// a terminator.
PasteboardSnapshot::Item imageItem()
{
    return {{QStringLiteral("image/png"), QByteArray("\x89PNG fake", 9)},
            {QStringLiteral("text/html"), QByteArray("<img src=x>")}};
}

QByteArray clipboardData(const QString &type)
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // With no clipboard data at all, the type reads as empty instead of a null pointer being
    // followed.
    return mime ? mime->data(type) : QByteArray();
}

bool clipboardHas(const QString &type)
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(type);
}

// Windows by number: 1 and 2 are other programs', 7 and 8 are ours.
class FakeWindowFocus : public WindowFocus
{
public:
    std::optional<WindowId> activeWindow() override { return active; }
    bool isOwnWindow(WindowId window) override { return window >= 7; }
    void requestActivation(WindowId window) override
    {
        // Recorded even when the request is not granted, so a test can tell "never asked" from
        // "asked in vain".
        requests.append(window);
        if (grants)
            active = window;
    }
    // An empty `active` equals no window, so with nothing active this is false for any number.
    bool hasInputFocus(WindowId window) override { return active == window; }

    std::optional<WindowId> active;
    bool grants = true;
    QList<WindowId> requests;
};

class TextOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running at all.
        if (!haveDisplay())
            GTEST_SKIP() << "needs an X display";
        // The clipboard belongs to the display and outlives each test. Without this, one test's
        // contents would be the next one's "user clipboard", and the test of an empty clipboard
        // would have nothing to start from.
        pasteboard.clear();
    }

    // Records what the clipboard held when the chord would have been posted.
    TextOutput::PasteAction recordingPaste(bool result)
    {
        // `result` is captured by value, as the parameter is gone by the time the action runs. A
        // coroutine lambda reaches its captures through the lambda object, so that object must
        // live for as long as the coroutine runs.
        return [this, result]() -> QCoro::Task<bool> {
            ++pastes;
            seenAtPaste = clipboardData(QString::fromLatin1(TextOutput::plainTextType));
            transientAtPaste = clipboardHas(QString::fromLatin1(TextOutput::transientType));
            co_return result;
        };
    }

    OutputResult deliver(TextOutput &output, const QString &text, OutputSettings settings)
    {
        // Waiting runs the event loop, so timers and clipboard events are handled meanwhile. The
        // empty target means no window was noted at the start.
        return QCoro::waitFor(output.deliver(text, settings, {}));
    }

    // A delay short enough to wait out in a test. Tests that need the restore to stay pending set
    // a longer one.
    static OutputSettings quickRestore()
    {
        OutputSettings settings;
        settings.restoreDelay = 20ms;
        return settings;
    }

    QtClipboardPasteboard pasteboard;
    TextOutput::Timing fast{0ms, 0ms};
    int pastes = 0;
    QByteArray seenAtPaste;
    bool transientAtPaste = false;
};

} // namespace

// The order is trim, then space, then suffix, so "a" with a space and "." gives "a ." and not "a.
// ". Text that is blank after trimming still gets its suffix.
TEST(TextOutputTextTest, TrimsThenAppendsSpaceAndSuffix)
{
    struct Case
    {
        QString text;
        bool trailingSpace;
        QString suffix;
        QString expected;
    } cases[] = {
        {QStringLiteral("  hello \n"), true, {}, QStringLiteral("hello ")},
        {QStringLiteral("  hello \n"), false, {}, QStringLiteral("hello")},
        {QStringLiteral("a"), true, QStringLiteral("."), QStringLiteral("a .")},
        {QStringLiteral("\n\n"), false, QStringLiteral("!"), QStringLiteral("!")},
    };
    for (const Case &c : cases) {
        OutputSettings settings;
        settings.trailingSpace = c.trailingSpace;
        settings.suffix = c.suffix;
        EXPECT_EQ(TextOutput::deliveredText(c.text, settings), c.expected) << c.text.toStdString();
    }
}

TEST_F(TextOutputTest, PastesTransientlyAndRestoresEveryTypeAfterTheDefaultDelay)
{
    pasteboard.write({imageItem()});
    TextOutput output(pasteboard, recordingPaste(true), fast);

    // Default settings on purpose: this covers the real restore delay, hence the longer limit of
    // ten seconds on the wait below.
    const OutputResult result = deliver(output, QStringLiteral(" dzień dobry "), OutputSettings{});

    EXPECT_TRUE(result.isPasted());
    EXPECT_EQ(seenAtPaste, QStringLiteral("dzień dobry ").toUtf8());
    EXPECT_TRUE(transientAtPaste);
    EXPECT_TRUE(output.hasPendingRestore());
    ASSERT_TRUE(waitUntil([&] { return !output.hasPendingRestore(); }, 10000));
    EXPECT_EQ(clipboardData(QStringLiteral("image/png")), imageItem()[0].data);
    EXPECT_EQ(clipboardData(QStringLiteral("text/html")), imageItem()[1].data);
    // The restore replaces the clipboard as a whole; the delivered text must not remain beside the
    // image.
    EXPECT_FALSE(clipboardHas(QString::fromLatin1(TextOutput::plainTextType)));
}

TEST_F(TextOutputTest, ACopyMadeDuringTheDelayIsNotOverwritten)
{
    pasteboard.write({imageItem()});
    TextOutput output(pasteboard, recordingPaste(true), fast);
    OutputSettings settings = quickRestore();
    // Long enough for the copy below to land between the paste and the restore.
    settings.restoreDelay = 300ms;

    deliver(output, QStringLiteral("tekst"), settings);
    QGuiApplication::clipboard()->setText(QStringLiteral("skopiowane przez użytkownika"));

    ASSERT_TRUE(waitUntil([&] { return !output.hasPendingRestore(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("skopiowane przez użytkownika"));
}

// The first restore is still pending when the second delivery begins, and the clipboard then holds
// "pierwszy ". The second must carry over the snapshot with the image instead of taking a new one,
// and its 20 ms must replace the first 5 s.
TEST_F(TextOutputTest, SecondDeliveryRestoresTheClipboardFromBeforeTheFirst)
{
    pasteboard.write({imageItem()});
    TextOutput output(pasteboard, recordingPaste(true), fast);
    OutputSettings settings = quickRestore();
    settings.restoreDelay = 5s;

    deliver(output, QStringLiteral("pierwszy"), settings);
    deliver(output, QStringLiteral("drugi"), quickRestore());

    ASSERT_TRUE(waitUntil([&] { return !output.hasPendingRestore(); }));
    EXPECT_EQ(clipboardData(QStringLiteral("image/png")), imageItem()[0].data);
}

TEST_F(TextOutputTest, AnEmptyClipboardIsEmptyAgain)
{
    TextOutput output(pasteboard, recordingPaste(true), fast);
    deliver(output, QStringLiteral("x"), quickRestore());
    ASSERT_TRUE(waitUntil([&] { return !output.hasPendingRestore(); }));
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // An empty clipboard may appear as no data object or as one without formats; both are
    // accepted.
    EXPECT_TRUE(!mime || mime->formats().isEmpty());
}

// Nothing is going to be put back, so the text is an ordinary copy: it carries no transient mark
// and stays on the clipboard.
TEST_F(TextOutputTest, WithoutRestoreWritesAPlainCopyAndSchedulesNothing)
{
    pasteboard.write({imageItem()});
    TextOutput output(pasteboard, recordingPaste(true), fast);
    OutputSettings settings;
    settings.restoreClipboard = false;

    EXPECT_TRUE(deliver(output, QStringLiteral("x"), settings).isPasted());
    EXPECT_FALSE(transientAtPaste);
    EXPECT_FALSE(output.hasPendingRestore());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x "));
}

// When the chord could not be posted, the user has to paste by hand. The text therefore stays,
// without the transient mark it would carry for a short visit but with the mark of its source, and
// the old contents are not brought back over it.
TEST_F(TextOutputTest, AFailedPasteLeavesThePlainTextAndRestoresNothing)
{
    pasteboard.write({imageItem()});
    TextOutput output(pasteboard, recordingPaste(false), fast);

    const OutputResult result = deliver(output, QStringLiteral("tekst"), quickRestore());

    EXPECT_EQ(result.failure, QStringLiteral("Brak uprawnienia Dostępność"));
    EXPECT_FALSE(output.hasPendingRestore());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("tekst "));
    EXPECT_FALSE(clipboardHas(QString::fromLatin1(TextOutput::transientType)));
    EXPECT_TRUE(clipboardHas(QString::fromLatin1(TextOutput::sourceType)));
}

TEST_F(TextOutputTest, QuitRestoresAtOnceUnlessSomethingWasCopied)
{
    for (const bool userCopied : {false, true}) {
        pasteboard.write({imageItem()});
        TextOutput output(pasteboard, recordingPaste(true), fast);
        OutputSettings settings;
        // Far beyond the length of the test, so whatever is restored was restored by the flush and
        // not by the timer.
        settings.restoreDelay = 60s;
        deliver(output, QStringLiteral("tekst"), settings);
        if (userCopied)
            QGuiApplication::clipboard()->setText(QStringLiteral("nowe"));

        output.flushPendingRestore();

        EXPECT_FALSE(output.hasPendingRestore());
        // The flush settles the pending restore in both rounds, but writes only in the first: when
        // the user has copied, the image stays away.
        EXPECT_EQ(clipboardHas(QStringLiteral("image/png")), !userCopied) << userCopied;
    }
}

TEST_F(TextOutputTest, CopyCancelsThePendingRestore)
{
    pasteboard.write({imageItem()});
    TextOutput output(pasteboard, recordingPaste(true), fast);
    deliver(output, QStringLiteral("tekst"), quickRestore());
    output.copy(QStringLiteral(" skopiowane "));
    EXPECT_FALSE(output.hasPendingRestore());
    // Five times the 20 ms delay: a restore timer that was still alive would have fired by now and
    // replaced the text. The copied text also keeps its spaces, as copy() does not trim.
    QTest::qWait(100);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(" skopiowane "));
}

TEST_F(TextOutputTest, TakeOverReturnsTheUsersClipboardNotOurDelivery)
{
    pasteboard.write({imageItem()});
    TextOutput output(pasteboard, recordingPaste(true), fast);
    OutputSettings settings;
    settings.restoreDelay = 60s;
    deliver(output, QStringLiteral("tekst"), settings);

    // Taking over hands the pending snapshot to the caller and ends the restore. A plain read of
    // the clipboard would give "tekst " here, and the user's image would be lost.
    const PasteboardSnapshot snapshot = output.takeOverClipboard();

    EXPECT_FALSE(output.hasPendingRestore());
    ASSERT_EQ(snapshot.items.size(), 1);
    EXPECT_TRUE(snapshot.items[0].contains(imageItem()[0]));
}

namespace {

// A clipboard that refuses a chosen number of writes.
class RefusingPasteboard : public Pasteboard
{
public:
    qint64 changeCount() const override { return count; }
    PasteboardSnapshot read() const override { return contents; }
    void clear() override
    {
        // The count moves on clear() and on each write(), refused ones included, so it cannot by
        // itself tell whether the contents changed.
        ++count;
        contents = {};
    }
    bool write(const QList<PasteboardSnapshot::Item> &items) override
    {
        ++count;
        // A refused write leaves the contents as they were and uses up one refusal; once they are
        // gone, writes succeed again.
        if (refusals > 0) {
            --refusals;
            return false;
        }
        contents.items = items;
        return true;
    }

    qint64 count = 0;
    int refusals = 0;
    PasteboardSnapshot contents;
};

} // namespace

TEST(TextOutputRestoreFaultTest, ARefusedRestoreIsRetriedAndKeptUntilItSucceeds)
{
    RefusingPasteboard pasteboard;
    pasteboard.contents.items = {imageItem()};
    TextOutput output(
        pasteboard, []() -> QCoro::Task<bool> { co_return true; }, TextOutput::Timing{0ms, 0ms});
    OutputSettings settings;
    settings.restoreDelay = 10ms;
    QCoro::waitFor(output.deliver(QStringLiteral("tekst"), settings, {}));
    // Set after the delivery, whose own write would otherwise use up a refusal.
    pasteboard.refusals = 2; // the restore and its immediate retry

    ASSERT_TRUE(TestSupport::waitUntil([&] { return pasteboard.refusals == 0; }));
    // Both attempts have failed, and the snapshot is now the sole copy of the user's data, so it
    // must still be held. The flush is the third attempt, the first to be accepted.
    EXPECT_TRUE(output.hasPendingRestore());
    output.flushPendingRestore();

    EXPECT_FALSE(output.hasPendingRestore());
    EXPECT_EQ(pasteboard.contents.items, QList<PasteboardSnapshot::Item>{imageItem()});
}

// The change count also moves for late notices of our own writes: the
// clipboard's contents decide whether anyone copied since the paste.
TEST(TextOutputRestoreFaultTest, TheRestoreGoesByWhatTheClipboardHolds)
{
    // The same text as the delivery, but without the transient mark that our write carries. That
    // difference is what shows it to be someone else's copy.
    const PasteboardSnapshot::Item othersCopy{
        {QString::fromLatin1(TextOutput::plainTextType), "tekst "},
        {QStringLiteral("text/plain"), "tekst "}};
    const struct
    {
        const char *name;
        std::function<void(RefusingPasteboard &)> meanwhile;
        bool restored;
    } cases[] = {
        {"only the count moved", [](RefusingPasteboard &board) { ++board.count; }, true},
        {"the same text copied by another program",
         [othersCopy](RefusingPasteboard &board) {
             ++board.count;
             board.contents.items = {othersCopy};
         },
         false},
        {"something else copied",
         [](RefusingPasteboard &board) {
             ++board.count;
             board.contents.items = {{{QStringLiteral("text/plain"), "nowe"}}};
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RefusingPasteboard pasteboard;
        pasteboard.contents.items = {imageItem()};
        TextOutput output(
            pasteboard, []() -> QCoro::Task<bool> { co_return true; },
            TextOutput::Timing{0ms, 0ms});
        OutputSettings settings;
        settings.restoreDelay = 10ms;
        QCoro::waitFor(output.deliver(QStringLiteral("tekst"), settings, {}));
        // A copy taken before anything else happens; the last check of the loop uses it to show
        // that the delivery did replace the image. Without that, the "restored" case could pass
        // with no restore at all.
        const PasteboardSnapshot afterPaste = pasteboard.contents;
        c.meanwhile(pasteboard);
        const PasteboardSnapshot meanwhile = pasteboard.contents;

        ASSERT_TRUE(TestSupport::waitUntil([&] { return !output.hasPendingRestore(); }));
        if (c.restored)
            EXPECT_EQ(pasteboard.contents.items, QList<PasteboardSnapshot::Item>{imageItem()});
        else
            EXPECT_EQ(pasteboard.contents, meanwhile);
        EXPECT_NE(afterPaste.items, QList<PasteboardSnapshot::Item>{imageItem()});
    }
}

// A snapshot marked incomplete does not hold all that the user had. Writing it back would wipe the
// delivered text and give nothing in return, so the restore is dropped and "tekst " stays.
TEST(TextOutputRestoreFaultTest, AnUnreadableSnapshotDoesNotWipeTheClipboard)
{
    RefusingPasteboard pasteboard;
    pasteboard.contents.items = {{}};
    pasteboard.contents.complete = false;
    TextOutput output(
        pasteboard, []() -> QCoro::Task<bool> { co_return true; }, TextOutput::Timing{0ms, 0ms});
    OutputSettings settings;
    settings.restoreDelay = 10ms;
    QCoro::waitFor(output.deliver(QStringLiteral("tekst"), settings, {}));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return !output.hasPendingRestore(); }));
    ASSERT_EQ(pasteboard.contents.items.size(), 1);
    EXPECT_TRUE(pasteboard.contents.items[0].contains(
        PasteboardSnapshot::Entry{QString::fromLatin1(TextOutput::plainTextType), "tekst "}));
}

// Where the session cannot hand the focus back (a Wayland session, the
// rule `none`), a paste waits for the take's own window and is kept on the
// clipboard when it stays away.
TEST_F(TextOutputTest, PastesOnlyWhereTheTakeBeganOnceOurOwnWindowTookTheFocus)
{
    using Rule = TextOutput::FocusRule;
    // Under the default rule a paste is held up only when one of our windows took the focus: from
    // 1 to 7 it asks for window 1 once, while from 1 to 2 it pastes into 2. Under Rule::none
    // nothing is ever asked for, and any change away from the take's window leads to waiting. A
    // take without a window pastes under Rule::none but not from under our own window.
    const struct Case
    {
        const char *name;
        std::optional<quint64> atStart;
        std::optional<quint64> atPaste;
        bool grants;
        bool pasted;
        QList<quint64> requests;
        Rule rule = Rule::notOurs;
        // The window active a moment after the paste began to wait.
        std::optional<quint64> later = std::nullopt;
    } cases[] = {
        {"the same window", 1, 1, true, true, {}},
        {"another program took the focus: the user moved on", 1, 2, true, true, {}},
        {"no window is active", 1, std::nullopt, true, true, {}},
        {"our window took the focus and gives it back", 1, 7, true, true, {1}},
        {"our window took it and the take's window stays away", 1, 7, false, false, {1}},
        {"the take began in our own window", 8, 8, true, true, {}},
        {"our window took the focus and the take had none", std::nullopt, 7, true, false, {}},
        {"only the take's: it kept the focus", 1, 1, true, true, {}, Rule::none},
        {"only the take's: another program took the focus", 1, 2, true, false, {}, Rule::none},
        {"only the take's: no window is active", 1, std::nullopt, true, false, {}, Rule::none},
        {"only the take's: the take had none", std::nullopt, 2, true, true, {}, Rule::none},
        {"only the take's: it is back within the wait", 1, 2, true, true, {}, Rule::none, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.clear();
        pastes = 0;
        FakeWindowFocus focus;
        focus.grants = c.grants;
        // The third time is how long a paste waits for the take's window; 100 ms leaves room for
        // the return after 30 ms in the last case.
        TextOutput output(pasteboard, recordingPaste(true), {0ms, 0ms, 100ms});
        output.setWindowFocus(&focus, c.rule);
        focus.active = c.atStart;
        // Reads the active window now, so it has to come before `active` changes to what the paste
        // will find.
        const PasteTarget target = output.pasteTarget();
        EXPECT_EQ(target.window, c.atStart);
        focus.active = c.atPaste;
        // Fires inside deliver(), whose wait runs the event loop. The references to this round's
        // locals hold because that wait is longer than 30 ms.
        if (c.later)
            QTimer::singleShot(30ms, [&focus, &c] { focus.active = c.later; });

        const OutputResult result =
            QCoro::waitFor(output.deliver(QStringLiteral("tekst"), quickRestore(), target));

        EXPECT_EQ(result.isPasted(), c.pasted);
        // No chord may be posted when the window is lost: it would type into whichever window has
        // the focus.
        EXPECT_EQ(pastes, c.pasted ? 1 : 0);
        EXPECT_EQ(focus.requests, c.requests);
        if (!c.pasted) {
            EXPECT_TRUE(result.focusLost);
            EXPECT_EQ(result.failure, QStringLiteral("Skopiowano - naciśnij Ctrl+V"));
            // Left as an ordinary copy the user can paste by hand.
            EXPECT_EQ(clipboardData(QString::fromLatin1(TextOutput::plainTextType)), "tekst ");
            EXPECT_FALSE(clipboardHas(QString::fromLatin1(TextOutput::transientType)));
            EXPECT_FALSE(output.hasPendingRestore());
        }
    }
}

TEST_F(TextOutputTest, AClipboardPutAsideEarlyIsGivenBackUnlessSomeoneCopiedSince)
{
    for (const bool copiedMeanwhile : {false, true}) {
        SCOPED_TRACE(copiedMeanwhile ? "copied meanwhile" : "untouched");
        pasteboard.write({imageItem()});
        TextOutput output(pasteboard, recordingPaste(true), fast);
        // Sets the user's clipboard aside before the text exists. The delivery may use that
        // snapshot only if nobody has copied since; otherwise it would bring back the image over
        // the newer "skopiowane".
        output.prepareDelivery(); // while the engine works
        const PasteboardSnapshot::Item copied{{QStringLiteral("text/plain"), "skopiowane"}};
        if (copiedMeanwhile)
            pasteboard.write({copied});

        EXPECT_TRUE(deliver(output, QStringLiteral("tekst"), quickRestore()).isPasted());

        ASSERT_TRUE(waitUntil([&] { return !output.hasPendingRestore(); }, 10000));
        if (copiedMeanwhile) {
            EXPECT_EQ(clipboardData(QStringLiteral("text/plain")), "skopiowane");
            EXPECT_FALSE(clipboardHas(QStringLiteral("image/png")));
        } else {
            EXPECT_EQ(clipboardData(QStringLiteral("image/png")), imageItem()[0].data);
        }
    }
}

// Another application's copy moves the change count too, whether the
// clipboard was empty or held what we wrote: the owner changes without any
// write of ours, and a check for "copied elsewhere since" reads only the count.
TEST_F(TextOutputTest, AnotherApplicationsCopyMovesTheChangeCount)
{
    // Starts from an empty clipboard, then from one we own. In the second round ownership passes
    // from us to the other program, which reaches this process by a different route.
    for (const bool ours : {false, true}) {
        SCOPED_TRACE(ours ? "the clipboard held our text" : "the clipboard was empty");
        if (ours)
            pasteboard.write({{{QStringLiteral("text/plain"), QByteArray("nasze")}}});
        // What the writes before still have the display report comes in first.
        QTest::qWait(300);
        // Read after the wait, so that a late notice of our own write cannot pass for the other
        // program's copy.
        const qint64 before = pasteboard.changeCount();
        QProcess copier;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        copier.setProcessEnvironment(environment);
        // X clipboard contents are served by the program that owns them, so the helper has to keep
        // its main loop running after the copy. Its own limit of ten seconds outlasts the eight
        // allowed for the text to arrive and ends it if it is never killed.
        copier.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import gi\n"
                                     "gi.require_version('Gtk', '3.0')\n"
                                     "gi.require_version('Gdk', '3.0')\n"
                                     "from gi.repository import Gdk, GLib, Gtk\n"
                                     "Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text("
                                     "'z innej aplikacji', -1)\n"
                                     "GLib.timeout_add(10000, Gtk.main_quit)\n"
                                     "Gtk.main()\n")});
        ASSERT_TRUE(copier.waitForStarted());
        const auto copied = [] {
            return QGuiApplication::clipboard()->text() == QStringLiteral("z innej aplikacji");
        };
        ASSERT_TRUE(waitUntil(copied, 8000));
        // The owner's change reaches us as its own event, maybe after the text.
        EXPECT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }, 3000));
        copier.kill();
        // Waits for the process to end, since a QProcess must not be destroyed while its program
        // runs.
        copier.waitForFinished();
    }
}

// Another program's copy made after the last event this process saw: the X
// server turns away a write stamped with that older time, and the write must
// say so instead of counting the clipboard as ours.
TEST_F(TextOutputTest, AWriteTheDisplayTurnsAwayIsReportedAsFailed)
{
    // A second connection makes the server see a separate client, though it lives in this process.
    // Its requests do not pass through Qt, so Qt learns no newer time from them.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t window = xcb_generate_id(other);
    // The window is never shown; it exists because a selection must be owned by a window.
    xcb_create_window(other, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    const xcb_atom_t clipboard = atom->atom;
    free(atom);
    // Asks the server itself instead of trusting what this process remembers. Waiting for the
    // reply also ensures that requests sent earlier on this connection have been handled. Replies
    // are allocated by xcb and freed by the caller; freeing a null one is harmless.
    const auto owner = [&] {
        xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
            other, xcb_get_selection_owner(other, clipboard), nullptr);
        const xcb_window_t found = reply ? reply->owner : XCB_NONE;
        free(reply);
        return found;
    };
    // Whether the server turns the write away depends on the last time this
    // process saw, so the write's answer is compared with who owns the
    // clipboard afterwards, over several tries until one was turned away.
    int turnedAway = 0;
    for (int attempt = 0; attempt < 10 && turnedAway < 3; ++attempt) {
        QThread::msleep(20); // the server's time moves past ours
        // XCB_CURRENT_TIME makes the server stamp the ownership with its own present time. A later
        // request stamped with an older time is ignored, without any error being sent.
        xcb_set_selection_owner(other, window, clipboard, XCB_CURRENT_TIME);
        ASSERT_EQ(owner(), window);
        const bool written =
            pasteboard.write({{{QStringLiteral("text/plain"), QByteArray("nasze")}}});
        const bool stillTheOthers = owner() == window;
        // Either outcome is accepted as long as the answer matches it: true when the window has
        // lost the clipboard, false when it still owns it.
        EXPECT_EQ(written, !stillTheOthers) << "attempt " << attempt;
        turnedAway += stillTheOthers ? 1 : 0;
    }
    // Without one refused write the loop would have checked just the easy half, so that counts as
    // a failure.
    EXPECT_GT(turnedAway, 0) << "the server never turned a write away";

    xcb_disconnect(other);
    // With the other owner gone, a write takes again.
    EXPECT_TRUE(waitUntil([&] {
        // Repeated because the server handles the disconnect in its own time; closing the
        // connection destroys the window and with it the ownership.
        return pasteboard.write({{{QStringLiteral("text/plain"), QByteArray("nasze")}}});
    }));
}
