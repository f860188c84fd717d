/*
 * Checks that the dictation shortcut is written to GNOME's custom shortcuts, changed, read back
 * and removed without touching the user's own. Each test gets a settings store in a temporary
 * folder, reached through environment variables that are put back afterwards. The class under test
 * does the writing, and the gsettings tool looks at the result from outside. The last test needs
 * no store: it checks the reading and writing of string lists as text.
 */
#include "Platform/Desktop/GnomeCustomShortcut.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GNOME's media-keys keys as its settings daemon declares them.
constexpr char schemas[] = R"(<schemalist>
  <schema id="org.gnome.settings-daemon.plugins.media-keys"
          path="/org/gnome/settings-daemon/plugins/media-keys/">
    <key name="custom-keybindings" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys.custom-keybinding">
    <key name="name" type="s"><default>''</default></key>
    <key name="command" type="s"><default>''</default></key>
    <key name="binding" type="s"><default>''</default></key>
  </schema>
</schemalist>
)";

const QString mediaKeys = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
// Stands for a shortcut the user made, which has to survive both installing and removing.
const QString theirs =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

// A settings store of its own: the keyfile backend and the schemas in a
// temporary folder.
class GnomeCustomShortcutTest : public ::testing::Test
{
protected:
    // The schemas are compiled before the environment points at them, since settings are looked up
    // in the compiled file and not in the XML.
    void SetUp() override
    {
        QFile file(dir.filePath(QStringLiteral("media-keys.gschema.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(schemas);
        file.close();
        ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {dir.path()}), 0);
        for (const auto &[name, value] :
             {std::pair{"GSETTINGS_SCHEMA_DIR", dir.path()},
              std::pair{"GSETTINGS_BACKEND", QStringLiteral("keyfile")},
              std::pair{"XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config"))},
              // Only these schemas: where GNOME is installed its own are
              // found in the system's data folders.
              std::pair{"XDG_DATA_DIRS", dir.filePath(QStringLiteral("data"))}}) {
            // The old value is kept before it is overwritten. An unset variable gives a null value
            // and an empty one does not, so TearDown can tell which to unset and which to set
            // again.
            saved.append({name, qgetenv(name)});
            qputenv(name, value.toUtf8());
        }
    }
    void TearDown() override
    {
        for (const auto &[name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    // Runs in a process of its own, which inherits the variables set in SetUp and so opens the
    // same store. The closing newline is trimmed so that results compare as plain text.
    static QString gsettings(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("gsettings"), arguments);
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir dir;
    QList<std::pair<const char *, QByteArray>> saved;
    // Constructed before SetUp changes the environment, so it has to find the settings when it is
    // called, not when it is created.
    GnomeCustomShortcut shortcut;
};

TEST_F(GnomeCustomShortcutTest, InstallsBesideTheUsersOwnAndRemovesOnlyItself)
{
    ASSERT_TRUE(shortcut.isAvailable());
    gsettings({QStringLiteral("set"), mediaKeys, QStringLiteral("custom-keybindings"),
               QStringLiteral("['%1']").arg(theirs)});
    // A list that holds only the user's shortcut must not be mistaken for an installed one.
    EXPECT_FALSE(shortcut.current());

    const GnomeCustomShortcut::Entry entry{
        QStringLiteral("Velmora: dyktowanie"),
        GnomeCustomShortcut::dictationCommand(QStringLiteral("/usr/bin/velmora")),
        QStringLiteral("<Control><Alt>d")};
    ASSERT_TRUE(shortcut.install(entry));
    EXPECT_EQ(shortcut.current(), entry);
    // The new path goes after the user's, whose place in the list doesn't change.
    const QString both =
        QStringLiteral("['%1', '%2']").arg(theirs, QLatin1String(GnomeCustomShortcut::path));
    EXPECT_EQ(gsettings({QStringLiteral("get"), mediaKeys, QStringLiteral("custom-keybindings")}),
              both);

    // Installing again replaces the values under the same path; a second listing of that path
    // would show up in the comparison with the earlier list.
    GnomeCustomShortcut::Entry changed = entry;
    changed.binding = QStringLiteral("<Super>F9");
    ASSERT_TRUE(shortcut.install(changed));
    EXPECT_EQ(shortcut.current(), changed);
    EXPECT_EQ(gsettings({QStringLiteral("get"), mediaKeys, QStringLiteral("custom-keybindings")}),
              both)
        << "listed once";

    ASSERT_TRUE(shortcut.remove());
    EXPECT_FALSE(shortcut.current());
    EXPECT_EQ(gsettings({QStringLiteral("get"), mediaKeys, QStringLiteral("custom-keybindings")}),
              QStringLiteral("['%1']").arg(theirs));
}

TEST_F(GnomeCustomShortcutTest, QuotesInTheValuesStayTextNotSyntax)
{
    // The quote and the backslash have meaning in the settings' text form, and the quote and the
    // blank in the shell. Each value must come back exactly as it was given.
    const GnomeCustomShortcut::Entry entry{
        QStringLiteral("it's \\ 'quoted'"),
        GnomeCustomShortcut::dictationCommand(QStringLiteral("/opt/o'neil's apps/velmora")),
        QStringLiteral("<Control>minus")};
    ASSERT_TRUE(shortcut.install(entry));
    EXPECT_EQ(shortcut.current(), entry);
    // The desktop splits the command as a shell would.
    QProcess shell;
    // Prints each word in brackets, so a wrong split is visible. The path holds a blank and a
    // quote and must still arrive as one word, followed by --dictation and toggle.
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("for a in %1; do echo \"[$a]\"; done").arg(entry.command)});
    shell.waitForFinished();
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()),
              QStringLiteral("[/opt/o'neil's apps/velmora]\n[--dictation]\n[toggle]\n"));
}

TEST_F(GnomeCustomShortcutTest, UnavailableWithoutGnomesKeys)
{
    // Points at a folder with no compiled schemas. TearDown still restores the first value,
    // because SetUp saved it.
    qputenv("GSETTINGS_SCHEMA_DIR", dir.filePath(QStringLiteral("config")).toUtf8());
    EXPECT_FALSE(shortcut.isAvailable());
    EXPECT_FALSE(
        shortcut.install({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("<Alt>z")}));
}

TEST(GnomeVariantTextTest, ReadsAndWritesStringLists)
{
    // An empty list and a failed parse are different results: "@as []" is the typed form of an
    // empty list and gives a list without items, while broken text gives no list at all.
    const std::pair<const char *, std::optional<QStringList>> cases[] = {
        {"@as []", QStringList{}},
        {"['/a/', '/b/']", QStringList{QStringLiteral("/a/"), QStringLiteral("/b/")}},
        {R"(['it\'s', "dq"])", QStringList{QStringLiteral("it's"), QStringLiteral("dq")}},
        {"['unterminated]", std::nullopt},
        {"not a list", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto parsed = GnomeCustomShortcut::parseStringList(QString::fromUtf8(text));
        EXPECT_EQ(parsed, expected);
        // Only text that parsed can make the round trip: written out and read again, the list must
        // be the same.
        if (expected) {
            EXPECT_EQ(GnomeCustomShortcut::parseStringList(
                          GnomeCustomShortcut::variantStringList(*expected)),
                      expected);
        }
    }
}

} // namespace
