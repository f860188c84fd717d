/*
 * Checks how command-line arguments become at most one debug command. A table of named cases runs
 * through one parameterised test, which puts a program path in front and compares the result with
 * the expected command. No value means that no switch was recognised, while Malformed means that a
 * switch was found but its operands could not be used. Small helpers build the expected commands,
 * and separate tests cover the empty list, equality and file names that are not valid UTF-8.
 */
#include "App/Debug/DebugCommand.h"
#include "Support/FileName.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using DC = DebugCommand;

// Commands hold files as URLs, so an expected path must already be absolute and free of a tilde to
// compare equal.
QUrl file(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// A relative operand is resolved against the working folder, so a.wav is expected as that folder
// followed by /a.wav.
QString cwd(const QString &name)
{
    return QDir::current().absoluteFilePath(name);
}

struct ParseCase
{
    const char *name;
    // Operands beyond those a command takes are ignored: with three files, --meeting-from-files
    // keeps the first two.
    QStringList arguments; // after the program path
    // Operands are matched differently from command to command. Section names ignore case and
    // accents, so módele gives modele, but only the Polish names count and settings is malformed.
    // A widget state must match exactly, so Enhancing is refused. A preview name is lower-cased,
    // and leaving it out gives an empty name instead of an error.
    std::optional<DebugCommand> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing case would be shown as raw bytes instead of by its name.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

// Needs no state of its own; it exists so that each table row runs and fails as a separate test.
class DebugCommandParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(DebugCommandParse, GivesTheSelectedCommandOrNothing)
{
    const ParseCase &c = GetParam();
    // The parser treats the first element as the program path, so one is added here and the table
    // lists only what follows it.
    const QStringList arguments = QStringList{QStringLiteral("/usr/bin/velmora")} + c.arguments;
    EXPECT_EQ(DebugCommand::parse(arguments), c.expected) << c.arguments.join(' ').toStdString();
}

const std::optional<DebugCommand> nothing;

// Carries the switch whose command failed, not the operand at fault: a bad --engine value after
// --transcribe is reported as --transcribe.
DC malformed(const char *switchName)
{
    return DC{DC::Malformed{QString::fromLatin1(switchName)}};
}

// The defaults describe a command given only a file. An absent language or engine means that the
// option was not passed, which differs from any named value. Engine names ignore case, and more
// than one name may select the same engine.
DC transcribe(const QString &path, bool ai = false, std::optional<QString> language = {},
              std::optional<STTEngine> engine = {})
{
    return DC{DC::Transcribe{file(path), ai, language, engine}};
}

// The first recognised switch picks the command and later ones cannot replace it, but options are
// still read past them: --transcribe /a.wav --check --ai transcribes with AI on. An option's value
// may not look like a switch, so --language --ai spoils the whole command instead of naming a
// language. When an option is repeated the last value wins, so de followed by pl gives pl.
// Switches must match exactly, which is why --CHECK and --show-widget=recording select nothing.
// Text to paste is kept as it is, even with --ai inside it.
INSTANTIATE_TEST_SUITE_P(
    Table, DebugCommandParse,
    ::testing::Values(
        ParseCase{"no switch", {}, nothing},
        ParseCase{"plain arguments", {"a.wav", "--verbose"}, nothing},
        ParseCase{"first switch wins", {"--check", "--transcribe", "/a.wav"}, DC{DC::Check{}}},
        ParseCase{
            "later switch ignored", {"--transcribe", "/a.wav", "--check"}, transcribe("/a.wav")},
        ParseCase{"options read past switches",
                  {"--transcribe", "/a.wav", "--check", "--ai"},
                  transcribe("/a.wav", true)},
        ParseCase{"file looks like switch", {"--transcribe", "--ai"}, malformed("--transcribe")},
        ParseCase{"empty file", {"--transcribe", ""}, malformed("--transcribe")},
        ParseCase{"no file", {"--transcribe"}, malformed("--transcribe")},
        ParseCase{
            "language last", {"--transcribe", "/a.wav", "--language"}, malformed("--transcribe")},
        ParseCase{"language then switch",
                  {"--transcribe", "/a.wav", "--language", "--ai"},
                  malformed("--transcribe")},
        ParseCase{"all options, repeated language",
                  {"--transcribe", "/a.wav", "--language", "de", "--engine", "CLOUD", "--language",
                   "pl", "--ai"},
                  transcribe("/a.wav", true, "pl", STTEngine::elevenLabs)},
        ParseCase{"engine names",
                  {"--transcribe", "/a.wav", "--engine", "Whisper"},
                  transcribe("/a.wav", false, {}, STTEngine::local)},
        ParseCase{"engine parakeet",
                  {"--transcribe", "/a.wav", "--engine", "parakeet"},
                  transcribe("/a.wav", false, {}, STTEngine::local)},
        ParseCase{"engine elevenlabs",
                  {"--transcribe", "/a.wav", "--engine", "ElevenLabs"},
                  transcribe("/a.wav", false, {}, STTEngine::elevenLabs)},
        ParseCase{"unknown engine",
                  {"--transcribe", "/a.wav", "--engine", "google"},
                  malformed("--transcribe")},
        ParseCase{
            "engine missing", {"--transcribe", "/a.wav", "--engine"}, malformed("--transcribe")},
        ParseCase{"value consumed",
                  {"--transcribe", "/a.wav", "--language", "--ai"},
                  malformed("--transcribe")},
        ParseCase{"tilde path",
                  {"--transcribe", "~/rec/a.wav"},
                  transcribe(QDir::homePath() + "/rec/a.wav")},
        ParseCase{"relative path", {"--transcribe", "a.wav"}, transcribe(cwd("a.wav"))},
        ParseCase{"widget alone", {"--show-widget"}, malformed("--show-widget")},
        ParseCase{"widget capitalised", {"--show-widget", "Enhancing"}, malformed("--show-widget")},
        ParseCase{"widget state",
                  {"--show-widget", "enhancing"},
                  DC{DC::ShowWidget{WidgetDebugState::enhancing}}},
        ParseCase{"section folded",
                  {"--open-section", "Ustawienia"},
                  DC{DC::OpenSection{MainSection::ustawienia}}},
        ParseCase{"section with Polish letter",
                  {"--open-section", "SŁOWNIK"},
                  DC{DC::OpenSection{MainSection::slownik}}},
        ParseCase{"section with accent",
                  {"--open-section", "módele"},
                  DC{DC::OpenSection{MainSection::modele}}},
        ParseCase{"English section", {"--open-section", "settings"}, malformed("--open-section")},
        ParseCase{"section missing", {"--open-section"}, malformed("--open-section")},
        ParseCase{"preview alone", {"--design-preview"}, DC{DC::DesignPreview{""}}},
        ParseCase{"preview then switch", {"--design-preview", "--x"}, DC{DC::DesignPreview{""}}},
        ParseCase{"preview lower-cased",
                  {"--design-preview", "Dashboard"},
                  DC{DC::DesignPreview{"dashboard"}}},
        ParseCase{"probe with text later",
                  {"--ax-probe", "x", "--check", "--show-text"},
                  DC{DC::AxProbe{true}}},
        ParseCase{"probe without text", {"--ax-probe", "x"}, DC{DC::AxProbe{false}}},
        ParseCase{"paste text verbatim",
                  {"--watch-paste", "Dzień dobry --ai"},
                  DC{DC::WatchPaste{"Dzień dobry --ai"}}},
        ParseCase{"paste switch", {"--watch-paste", "--x"}, malformed("--watch-paste")},
        ParseCase{"paste empty", {"--watch-paste", ""}, malformed("--watch-paste")},
        ParseCase{"meeting one file",
                  {"--meeting-from-files", "/me.wav"},
                  malformed("--meeting-from-files")},
        ParseCase{"meeting second is switch",
                  {"--meeting-from-files", "/me.wav", "--x"},
                  malformed("--meeting-from-files")},
        ParseCase{"meeting three files",
                  {"--meeting-from-files", "/me.wav", "/them.wav", "/third.wav"},
                  DC{DC::MeetingFromFiles{file("/me.wav"), file("/them.wav")}}},
        ParseCase{"benchmark trailing reference",
                  {"--benchmark", "/a.wav", "--reference"},
                  malformed("--benchmark")},
        ParseCase{"benchmark language then switch",
                  {"--benchmark", "/a.wav", "--language", "--reference"},
                  malformed("--benchmark")},
        ParseCase{"benchmark all",
                  {"--benchmark", "/a.wav", "--reference", "/ref.txt", "--ai", "--language", "pl"},
                  DC{DC::Benchmark{file("/a.wav"), file("/ref.txt"), "pl"}}},
        ParseCase{"benchmark defaults",
                  {"--benchmark", "/a.wav"},
                  DC{DC::Benchmark{file("/a.wav"), std::nullopt, std::nullopt}}},
        ParseCase{"mcp before check", {"--mcp", "--check"}, DC{DC::Mcp{}}},
        ParseCase{"check before mcp", {"--check", "--mcp"}, DC{DC::Check{}}},
        ParseCase{"reset", {"--reset-onboarding", "x"}, DC{DC::ResetOnboarding{}}},
        ParseCase{"rebuild", {"--rebuild-search-index"}, DC{DC::RebuildSearchIndex{}}},
        ParseCase{"upper-case switch", {"--CHECK"}, nothing},
        ParseCase{"glued value", {"--show-widget=recording"}, nothing},
        ParseCase{
            "transcribe then help", {"--transcribe", "/a.wav", "--help"}, transcribe("/a.wav")}));

TEST(DebugCommandParseTest, EmptyListGivesNothingAndProgramPathNeverMatches)
{
    // An empty list lacks even the program path, so the parser may not count on a first element.
    // In the second list --check sits in the place of that path and is skipped.
    EXPECT_EQ(DebugCommand::parse({}), std::nullopt);
    EXPECT_EQ(DebugCommand::parse({QStringLiteral("--check")}), std::nullopt);
}

// The table relies on this: if equality left out an operand, a row with a wrong value there would
// still pass. The last check compares two commands that have no operands and differ only in kind.
TEST(DebugCommandTest, EqualityComparesEveryOperand)
{
    EXPECT_NE(transcribe("/a.wav", true), transcribe("/a.wav", false));
    EXPECT_NE(transcribe("/a.wav", false, "pl"), transcribe("/a.wav", false, "en"));
    EXPECT_NE(DC{DC::AxProbe{true}}, DC{DC::AxProbe{false}});
    EXPECT_NE(DC{DC::Check{}}, DC{DC::Mcp{}});
}

} // namespace

// An old archive's Latin-2 name, as main() hands it on: the file operand
// names the very same bytes, absolute or relative.
TEST(DebugCommandFileNames, BytesThatAreNotUtf8ReachTheFileUnchanged)
{
    // The literal is split because d is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    const QByteArray name = "nagranie-\xb3\xf3"
                            "d\xbc.wav";
    const QByteArray absolute = "/archiwum/" + name;
    // Decoding goes through FileName because a plain UTF-8 conversion would replace the invalid
    // bytes, and the name could no longer be turned back into the one on disk.
    const auto parsed =
        DebugCommand::parse({QStringLiteral("velmora"), QStringLiteral("--meeting-from-files"),
                             FileName::decode(absolute), FileName::decode(name)});
    ASSERT_TRUE(parsed);
    // Gives null when the parser chose another kind of command, such as Malformed, so the pointer
    // is checked before it is used.
    const auto *command = std::get_if<DebugCommand::MeetingFromFiles>(&parsed->value);
    ASSERT_NE(command, nullptr);
    // Compared as bytes after the trip through text and URL, since the bytes are what the file
    // system matches.
    EXPECT_EQ(FileName::encode(command->me.toLocalFile()), absolute);
    // The relative name gains the working folder in front, and its own bytes must come through
    // that joining unchanged.
    EXPECT_EQ(FileName::encode(command->them.toLocalFile()),
              FileName::encode(QDir::currentPath()) + '/' + name);
}
