/*
 * Runs the clipboard, typing, probing and focus code against a live sway session and skips where
 * there is none. Results are checked from the outside: WaylandClipboard copies and pastes as
 * another program would, and WaylandField is a window whose text can be read back. What other
 * programs do arrives through the compositor with a delay, so such checks poll instead of looking
 * once.
 */
#include "Output/KeySynth.h"
#include "Output/KeyboardLayout.h"
#include "Output/TextOutput.h"
#include "Platform/Session/NoTyping.h"
#include "Platform/Session/SessionProbe.h"
#include "Platform/Wayland/SwayFrontProgram.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WlrDataControlPasteboard.h"
#include "Platform/Wayland/WlrWays.h"

#include "support/TestSupport.h"
#include "support/WaylandField.h"

#include <QCoroTask>
#include <QFile>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using TestSupport::waitUntil;

namespace {

const QString plainText = QString::fromLatin1(TextOutput::plainTextType);

// Asked in each test or SetUp() itself, because GTEST_SKIP() returns only from the function it
// stands in.
bool haveSway()
{
    // Only whether the variable is set counts; its value isn't looked at.
    return qEnvironmentVariableIsSet("VELMORA_TEST_SWAY");
}

std::unique_ptr<WlrDataControlPasteboard> openClipboard()
{
    return std::make_unique<WlrDataControlPasteboard>(
        WaylandConnection::open(qEnvironmentVariable("WAYLAND_DISPLAY")));
}

class WaylandClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveSway())
            GTEST_SKIP() << "needs scripts/with-test-services --sway";
        pasteboard = openClipboard();
        ASSERT_TRUE(pasteboard->isAvailable());
    }

    std::unique_ptr<WlrDataControlPasteboard> pasteboard;
};

TEST_F(WaylandClipboardTest, WriteReachesOtherProgramsWithEveryType)
{
    const qint64 before = pasteboard->changeCount();
    ASSERT_TRUE(
        pasteboard->write({{{plainText, QStringLiteral("Zażółć gęślą").toUtf8()},
                            {QStringLiteral("org.nspasteboard.source"), "com.velmora.app"}}}));
    // The store's own write counts at once and exactly once, so nothing is polled here.
    EXPECT_EQ(pasteboard->changeCount(), before + 1);
    EXPECT_EQ(WaylandClipboard::paste(plainText), QStringLiteral("Zażółć gęślą").toUtf8());
    // Programs that ask for plain text by an older name get it too.
    EXPECT_EQ(WaylandClipboard::paste(QStringLiteral("text/plain")),
              QStringLiteral("Zażółć gęślą").toUtf8());
    EXPECT_TRUE(WaylandClipboard::types().contains(QStringLiteral("org.nspasteboard.source")));
}

TEST_F(WaylandClipboardTest, AnotherProgramsCopyMovesTheCountAndIsReadWhole)
{
    const qint64 before = pasteboard->changeCount();
    ASSERT_TRUE(WaylandClipboard::copy("<b>pogrubione</b>", QStringLiteral("text/html")));
    // The other program's copy is announced by the compositor, so the count may move a little
    // later.
    ASSERT_TRUE(waitUntil([&] { return pasteboard->changeCount() > before; }));
    const PasteboardSnapshot snapshot = pasteboard->read();
    ASSERT_EQ(snapshot.items.size(), 1);
    EXPECT_TRUE(snapshot.complete);
    EXPECT_TRUE(snapshot.items[0].contains(
        PasteboardSnapshot::Entry{QStringLiteral("text/html"), "<b>pogrubione</b>"}));
}

TEST_F(WaylandClipboardTest, SnapshotOfAnotherProgramComesBackAfterOurWrite)
{
    // 20 bytes, the literal's closing NUL among them, so a zero byte has to survive the round trip
    // too.
    const QByteArray image("\x89PNG\r\n\x1a\n fake image", 20);
    ASSERT_TRUE(WaylandClipboard::copy(image, QStringLiteral("image/png")));
    // Read before the wait, so the image may or may not be counted yet. That is why the check
    // below asks for more than `before` and not for `before + 1`.
    const qint64 before = pasteboard->changeCount();
    // Waits for the image itself, since a snapshot taken too early would hold the previous
    // content. value(0) gives an empty item when there are none.
    ASSERT_TRUE(waitUntil([&] {
        return pasteboard->read().items.value(0).contains(
            PasteboardSnapshot::Entry{QStringLiteral("image/png"), image});
    }));
    const PasteboardSnapshot snapshot = pasteboard->read();
    // Takes the clipboard away from the other program, so the image can now come back only from
    // the snapshot's own bytes.
    ASSERT_TRUE(pasteboard->write({{{plainText, "dyktowany tekst"}}}));
    EXPECT_GT(pasteboard->changeCount(), before);
    ASSERT_TRUE(snapshot.restore(*pasteboard));
    EXPECT_EQ(WaylandClipboard::paste(QStringLiteral("image/png")), image);
}

// A paste into another program's native Wayland field, typed through the
// compositor's virtual keyboard in the keymap of the user's layout.
struct LayoutCase
{
    // Used as the end of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char *name;
    const char *layout;
    const char *variant;
};

class WaylandPasteTest : public ::testing::TestWithParam<LayoutCase>
{
protected:
    void SetUp() override
    {
        if (!haveSway())
            GTEST_SKIP() << "needs scripts/with-test-services --sway";
        // libxkbcommon takes its default layout from these variables, so they are set before the
        // field starts and before the test calls makeTyping().
        qputenv("XKB_DEFAULT_LAYOUT", GetParam().layout);
        qputenv("XKB_DEFAULT_VARIANT", GetParam().variant);
        pasteboard = openClipboard();
        ASSERT_TRUE(field.start());
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown() even after SetUp() skipped or failed; unsetting variables
        // that were not set does no harm.
        qunsetenv("XKB_DEFAULT_LAYOUT");
        qunsetenv("XKB_DEFAULT_VARIANT");
    }

    static OutputSettings settings()
    {
        OutputSettings settings;
        // Well under the 3000 ms that the test waits for the user's clipboard to come back.
        settings.restoreDelay = 300ms;
        return settings;
    }

    std::unique_ptr<WlrDataControlPasteboard> pasteboard;
    WaylandField field;
};

TEST_P(WaylandPasteTest, TextLandsInTheFieldAndTheUsersClipboardComesBack)
{
    ASSERT_TRUE(WaylandClipboard::copy(QStringLiteral("schowek użytkownika").toUtf8()));
    TypingParts typing = WlrWays::makeTyping();
    ASSERT_EQ(typing.poster->availability(), KeyEventPosting::Availability::ready);
    KeyboardLayout layout(*typing.layout);
    // The paste action below refers to `synth`, which in turn is given the poster and the layout.
    // Keep this order of declarations, so that `output` is destroyed first.
    KeySynth synth(*typing.poster, layout, [] { return true; });
    TextOutput output(*pasteboard, [&synth] { return synth.postPaste(); },
                      {std::chrono::milliseconds(100), std::chrono::milliseconds(250), 1500ms});
    output.setTyping(typing.poster.get());

    const OutputResult result =
        QCoro::waitFor(output.deliver(QStringLiteral(" Dzień dobry, świecie "), settings(), {}));

    EXPECT_TRUE(result.isPasted()) << result.failure->toStdString();
    // The leading space passed to deliver() is gone and a single one is left at the end.
    EXPECT_TRUE(field.waitForText(QStringLiteral("Dzień dobry, świecie ")))
        << field.text().toStdString();
    // The user's text may return only after deliver() is done, so this polls.
    EXPECT_TRUE(waitUntil(
        [] { return WaylandClipboard::paste() == QStringLiteral("schowek użytkownika").toUtf8(); },
        3000));
}

const LayoutCase layouts[] = {
    {"us", "us", ""},
    {"polish", "pl", ""},
    // "v" is not on the US key: a fixed key code would paste nothing.
    {"dvorak", "us", "dvorak"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, WaylandPasteTest, ::testing::ValuesIn(layouts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WaylandNoTypingTest, TextStaysOnTheClipboardWithTheMessage)
{
    if (!haveSway())
        GTEST_SKIP() << "needs scripts/with-test-services --sway";
    WaylandField field;
    // Starts with text in the field, so that a stray key or paste would show as a change at the
    // end.
    ASSERT_TRUE(field.start(QStringLiteral("bez zmian")));
    const std::unique_ptr<WlrDataControlPasteboard> pasteboard = openClipboard();
    TypingParts typing = NoTyping::make();
    bool pasteActionRan = false;
    // Only records that it was called: with no way to type, deliver() has to stop before the paste
    // action.
    TextOutput output(*pasteboard, [&]() -> QCoro::Task<bool> {
        pasteActionRan = true;
        co_return false;
    });
    output.setTyping(typing.poster.get());

    // The text is passed without a space at the end; the clipboard check below expects the one
    // that deliver() adds.
    const OutputResult result =
        QCoro::waitFor(output.deliver(QStringLiteral("zostaje w schowku"), OutputSettings{}, {}));

    EXPECT_TRUE(result.noWayToType);
    EXPECT_EQ(result.failure, QStringLiteral("Skopiowano - naciśnij Ctrl+V"));
    EXPECT_FALSE(pasteActionRan);
    // A plain copy, for the user's Ctrl+V: not marked as passing through.
    EXPECT_EQ(WaylandClipboard::paste(), QByteArray("zostaje w schowku "));
    EXPECT_FALSE(
        WaylandClipboard::types().contains(QString::fromLatin1(TextOutput::transientType)));
    EXPECT_EQ(field.text(), QStringLiteral("bez zmian"));
}

TEST(WaylandProbeTest, GnomesSettingsAreNotAskedOutsideGnome)
{
    if (!haveSway())
        GTEST_SKIP() << "needs scripts/with-test-services --sway";
    // A settings tool that says it has GNOME's custom shortcuts, and notes
    // that it ran.
    const TestSupport::ScratchDir scratch;
    const QString ran = scratch.file(QStringLiteral("ran"));
    QFile tool(scratch.file(QStringLiteral("gsettings")));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\necho \"$*\" >>'" + QFile::encodeName(ran) +
               "'\necho custom-keybindings\n");
    // Closed before the probe runs, because Linux refuses to execute a file that is still open for
    // writing.
    tool.close();
    // Without the execute bit the tool would be passed over on PATH, and the test would succeed
    // without showing anything.
    tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // In front, so it is found before a real gsettings; the rest of PATH stays for other programs.
    qputenv("PATH", QFile::encodeName(scratch.path()) + ':' + path);
    const SessionOffer offer = SessionProbe::probe();
    // Put back before the checks, so that no failure can leave the changed PATH to later tests.
    qputenv("PATH", path);

    EXPECT_TRUE(offer.wayland);
    EXPECT_FALSE(offer.gnomeCustomShortcuts);
    EXPECT_FALSE(QFile::exists(ran)) << "sway's session ran the GNOME settings tool";
}

} // namespace

// The compositor names the program whose window has the focus, whether
// the accessibility bus knows it or not.
TEST(SwayFrontProgramTest, NamesTheProgramWhoseWindowHasTheFocus)
{
    if (!haveSway())
        GTEST_SKIP() << "needs scripts/with-test-services --sway";
    SwayFrontProgram front(qEnvironmentVariable("SWAYSOCK"));
    const auto inFront = [&front](const WaylandField &field) {
        return waitUntil(
            [&] {
                // Asked again on each try, since a new window gets the focus only some time after
                // its program starts.
                const std::optional<FrontApp> app = front.current();
                return app && app->pid == field.pid();
            },
            10000);
    };
    WaylandField first;
    // Started without the accessibility bus, so the answer can't have come from there.
    ASSERT_TRUE(first.start({}, WaylandField::Bus::off));
    EXPECT_TRUE(inFront(first));
    WaylandField second;
    // The first window is still open, so the answer has to follow the focus and not just name a
    // running program.
    ASSERT_TRUE(second.start());
    EXPECT_TRUE(inFront(second));
    // With no socket to connect to, the answer is empty.
    EXPECT_EQ(SwayFrontProgram("/nonexistent/sway-ipc.sock").current(), std::nullopt);
}
