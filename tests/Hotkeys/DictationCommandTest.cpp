/*
 * Checks how a dictation command, given whether a take is running, turns into hotkey events, and
 * that command names convert both ways. The table pairs each command and state with the exact
 * event list expected; an empty list means the command leaves the dictation key alone.
 */
#include "Hotkeys/DictationCommand.h"

#include <gtest/gtest.h>

namespace {

using namespace HotkeyEvents;

struct CommandCase
{
    const char *name;
    DictationCommand command;
    bool takeRunning;
    QList<HotkeyEvent> events;
};

class DictationCommandTest : public ::testing::TestWithParam<CommandCase>
{};

// A start never stops a running take and a stop never starts one; the
// bind's press and release are the key's own events.
TEST_P(DictationCommandTest, StandsForTheShortcutsEvents)
{
    EXPECT_EQ(DictationCommands::events(GetParam().command, GetParam().takeRunning, 7.5),
              GetParam().events);
}

// Both events carry the 7.5 handed to events(), so a time taken from anywhere else would fail the
// comparison.
const QList<HotkeyEvent> tap{Down{7.5}, Up{7.5, true}};

const CommandCase commands[] = {
    {"startWhileIdle", DictationCommand::start, false, tap},
    {"startWhileRunning", DictationCommand::start, true, {}},
    {"stopWhileRunning", DictationCommand::stop, true, tap},
    {"stopWhileIdle", DictationCommand::stop, false, {}},
    {"toggleWhileIdle", DictationCommand::toggle, false, tap},
    {"toggleWhileRunning", DictationCommand::toggle, true, tap},
    {"press", DictationCommand::press, false, {Down{7.5}}},
    {"release", DictationCommand::release, true, {Up{7.5, true}}},
    // A chord's command is the chord's action, no event of the dictation key.
    {"note", DictationCommand::note, false, {}},
    {"correctionWhileRunning", DictationCommand::correction, true, {}},
    {"meeting", DictationCommand::meeting, false, {}},
};

// The row's name becomes the test's suffix, which GoogleTest limits to letters, digits and
// underscores, each name used once.
INSTANTIATE_TEST_SUITE_P(Commands, DictationCommandTest, ::testing::ValuesIn(commands),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DictationCommandNamesTest, EveryNameReadsBackAndOthersAreRefused)
{
    for (const QString &name : DictationCommands::names().split(QLatin1Char('|'))) {
        const std::optional<DictationCommand> command = DictationCommands::fromName(name);
        // An assertion rather than an expectation, because the next line dereferences the
        // optional.
        ASSERT_TRUE(command) << name.toStdString();
        EXPECT_EQ(DictationCommands::name(*command), name);
    }
    // Matching is case-sensitive and takes the whole string: a valid name with text after it is
    // refused, as is a null string.
    EXPECT_FALSE(DictationCommands::fromName(QStringLiteral("Start")));
    EXPECT_FALSE(DictationCommands::fromName(QStringLiteral("start;rm")));
    EXPECT_FALSE(DictationCommands::fromName(QString()));
}

} // namespace
