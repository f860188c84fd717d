/*
 * Exercises the list of AI modes that AppSettings keeps in a UserDefaults store: how it is first
 * built, then edited, reordered, deleted from and restored. Each test runs on a fixture with its
 * own settings file and reads the result back through AppSettings or straight from the store. Two
 * keys carry the state, ai.modes for the list and ai.activeModeID for the choice. As long as
 * ai.modes is absent, the list is worked out from the built-ins plus a possible legacy prompt
 * under ai.prompt, and the first real edit stores it. Expected names are Polish, except where a
 * test installs a translator.
 */
#include "Enhancement/AIModeList.h"
#include "App/Settings/AppSettings.h"
#include "Enhancement/BuiltInAIModes.h"
#include "Support/Settings/UserDefaults.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTranslator>

#include <limits>

namespace {

// GoogleTest builds a new fixture object for each test, so no edit carries over from one test to
// the next.
class AIModeListTest : public ::testing::Test
{
protected:
    // The order of these three members matters: defaults needs the path from dir, and settings is
    // built on defaults. Destruction runs in reverse, so the directory goes last.
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file(QStringLiteral("settings.json")));
    AppSettings settings{defaults};

    // Asks settings again on each call and keeps no copy, so a list taken before an edit can be
    // compared with one taken after it.
    QList<AIMode> modes() const { return settings.aiModes(); }
    QList<QUuid> ids() const
    {
        QList<QUuid> result;
        for (const AIMode &m : modes()) {
            result.append(m.id);
        }
        return result;
    }
    // Writes the old single prompt straight to the store, past AppSettings, to set up a state in
    // which no list has been stored yet.
    void setLegacy(const QString &text) { defaults.set(QStringLiteral("ai.prompt"), text); }
    AIMode active() const { return settings.activeMode(); }
};

// A legacy prompt becomes a sixth mode, and the active one, only when it holds text of its own. An
// absent prompt, a blank one, or the clean-up prompt with extra white space around it gives just
// the five built-ins.
TEST_F(AIModeListTest, LegacyPromptMigration)
{
    const QString cleanup = BuiltInAIModes::cleanupPrompt();
    const struct
    {
        std::optional<QString> legacy;
        bool migrates;
    } cases[] = {
        {std::nullopt, false},
        {QStringLiteral(" \n\t\n "), false},
        {QStringLiteral("\n\n") + cleanup + QStringLiteral("\n\n  "), false},
        {QStringLiteral("  Pisz wierszem.\n"), true},
        {cleanup + QStringLiteral(" Bądź zwięzły."), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.legacy.value_or(QStringLiteral("<absent>")).left(30).toStdString());
        // The cases share one store, so it is emptied first; a prompt left from the case before
        // would otherwise decide the result.
        defaults.removeAll();
        if (c.legacy) {
            setLegacy(*c.legacy);
        }
        const QList<AIMode> list = modes();
        // This has to be an ASSERT, because list[5] is read below and exists only when the size is
        // 6.
        ASSERT_EQ(list.size(), c.migrates ? 6 : 5);
        EXPECT_EQ(list.mid(0, 5), BuiltInAIModes::all());
        const QUuid expectedActive =
            c.migrates ? BuiltInAIModes::migratedPromptID() : BuiltInAIModes::cleanupID();
        EXPECT_EQ(active().id, expectedActive);
        if (c.migrates) {
            EXPECT_EQ(list[5].name, QStringLiteral("Mój prompt"));
            // Trimming only decides whether to migrate. The text itself keeps its outer white
            // space: "  Pisz wierszem.\n" comes back with both spaces and the newline.
            EXPECT_EQ(list[5].prompt, *c.legacy);
        }
        // Reading writes nothing back.
        EXPECT_FALSE(defaults.contains(QStringLiteral("ai.modes")));
        EXPECT_FALSE(defaults.contains(QStringLiteral("ai.activeModeID")));
    }
}

// An empty array, a record with a wrongly typed name and broken JSON all read as the five
// built-ins, so the list does not come back empty and there is a mode to make active.
TEST_F(AIModeListTest, UnreadableOrEmptyStoredListReadsAsInitialList)
{
    for (const QByteArray &stored :
         {QByteArray("[]"), QByteArray(R"([{"name":5}])"), QByteArray("{broken")}) {
        defaults.set(QStringLiteral("ai.modes"), stored);
        EXPECT_EQ(modes(), BuiltInAIModes::all()) << stored.constData();
    }
    // The text is not a UUID, so the choice falls back to the clean-up mode. The broken list from
    // the last round is still stored here.
    defaults.set(QStringLiteral("ai.activeModeID"), QStringLiteral("nonsense"));
    EXPECT_EQ(settings.aiActiveModeID(), BuiltInAIModes::cleanupID());
}

// Adding brings the deadline into the range from 1 to 20 seconds: 0.2 becomes 1, 45 becomes 20 and
// 7.5 stays. Infinity and NaN are not clamped but replaced by 3.
TEST_F(AIModeListTest, AddClampsDeadlineAndDropsBuiltInKey)
{
    const struct
    {
        double given;
        double stored;
    } cases[] = {{0.2, 1},
                 {45, 20},
                 {std::numeric_limits<double>::infinity(), 3},
                 {std::nan(""), 3},
                 {7.5, 7.5}};
    QSignalSpy modesChanged(&settings, &AppSettings::aiModesChanged);
    for (const auto &c : cases) {
        // The mode passed in carries the id and key of a built-in that is already in the list. The
        // added one must get a new id and lose the key, or two entries would claim to be the same
        // built-in.
        AIMode mode = BuiltInAIModes::english();
        mode.deadlineSeconds = c.given;
        const AIMode added = settings.addMode(mode);
        EXPECT_NE(added.id, mode.id);
        EXPECT_FALSE(added.builtInKey);
        EXPECT_EQ(modes().last(), added);
        EXPECT_EQ(modes().last().deadlineSeconds, c.stored) << c.given;
    }
    // One signal for each of the five adds. The new modes follow the five built-ins, and the
    // active choice does not move to them.
    EXPECT_EQ(modesChanged.count(), 5);
    EXPECT_EQ(modes().size(), 5 + 5);
    EXPECT_EQ(active().id, BuiltInAIModes::cleanupID());
}

// The stored built-in key wins over the one in the mode passed in. A user mode cannot gain a key
// this way and a built-in cannot lose it, which matters because restoring finds built-ins by their
// key.
TEST_F(AIModeListTest, UpdateKeepsStoredBuiltInKey)
{
    const AIMode user = settings.addMode(BuiltInAIModes::newUserMode());
    AIMode edited = user;
    edited.name = QStringLiteral("Posty");
    edited.builtInKey = QStringLiteral("cleanup");
    // Updating clamps as adding does, so 0 is stored as 1.
    edited.deadlineSeconds = 0;
    settings.updateMode(edited);
    const AIMode stored = *settings.mode(user.id);
    EXPECT_EQ(stored.name, QStringLiteral("Posty"));
    EXPECT_FALSE(stored.builtInKey);
    EXPECT_EQ(stored.deadlineSeconds, 1);

    AIMode cleanup = BuiltInAIModes::cleanup();
    cleanup.builtInKey.reset();
    cleanup.prompt = QStringLiteral("Mój");
    settings.updateMode(cleanup);
    EXPECT_EQ(settings.mode(cleanup.id)->builtInKey, QStringLiteral("cleanup"));
    EXPECT_EQ(modes().first().prompt, QStringLiteral("Mój"));

    const QList<AIMode> before = modes();
    QSignalSpy modesChanged(&settings, &AppSettings::aiModesChanged);
    // A new user mode has a fresh id that is not in the list, so the update matches nothing; it
    // must neither append the mode nor emit the signal.
    settings.updateMode(BuiltInAIModes::newUserMode());
    EXPECT_EQ(modes(), before);
    EXPECT_EQ(modesChanged.count(), 0);
}

TEST_F(AIModeListTest, DuplicateInsertsCopyAfterSource)
{
    const auto copy = settings.duplicateMode(BuiltInAIModes::emailID());
    ASSERT_TRUE(copy);
    const QList<AIMode> list = modes();
    ASSERT_EQ(list.size(), 6);
    // The e-mail mode stays at index 3, its copy takes index 4, and the task list moves on to
    // index 5.
    EXPECT_EQ(list[3].id, BuiltInAIModes::emailID());
    EXPECT_EQ(list[4], *copy);
    EXPECT_EQ(copy->name, QStringLiteral("E-mail (kopia)"));
    EXPECT_FALSE(copy->builtInKey);
    EXPECT_NE(copy->id, BuiltInAIModes::emailID());
    EXPECT_EQ(copy->prompt, BuiltInAIModes::email().prompt);
    // An id that names no mode yields no copy and leaves the list as it was.
    EXPECT_FALSE(settings.duplicateMode(QUuid::createUuid()));
    EXPECT_EQ(modes(), list);
}

TEST_F(AIModeListTest, MoveClampsTargetAndWritesOnlyOnChange)
{
    const QUuid first = BuiltInAIModes::cleanupID();
    // The mode is already at index 0, so the target -1 clamps to where it stands. Nothing changes
    // and the list stays unstored.
    settings.moveMode(first, -1);
    EXPECT_FALSE(defaults.contains(QStringLiteral("ai.modes")));

    // The second argument is an offset, not an index: 0 + 100 clamps to the last index, 4, and the
    // other four modes each move up by one.
    settings.moveMode(first, 100);
    EXPECT_EQ(ids(), (QList<QUuid>{BuiltInAIModes::englishID(), BuiltInAIModes::organizeID(),
                                   BuiltInAIModes::emailID(), BuiltInAIModes::tasksID(), first}));

    // The task list is at index 3 after the move above, so -2 puts it at index 1, in front of the
    // two modes it passes.
    settings.moveMode(BuiltInAIModes::tasksID(), -2);
    EXPECT_EQ(ids(),
              (QList<QUuid>{BuiltInAIModes::englishID(), BuiltInAIModes::tasksID(),
                            BuiltInAIModes::organizeID(), BuiltInAIModes::emailID(), first}));
}

TEST_F(AIModeListTest, DeleteMovesActiveChoice)
{
    const AIMode user = settings.addMode(BuiltInAIModes::newUserMode());
    settings.setAiActiveModeID(user.id);

    // Deleting an inactive mode leaves the choice alone.
    EXPECT_TRUE(settings.deleteMode(BuiltInAIModes::cleanupID()));
    EXPECT_EQ(active().id, user.id);
    // The active user mode goes; no clean-up mode is left, so the first mode wins.
    QSignalSpy activeChanged(&settings, &AppSettings::aiActiveModeIDChanged);
    EXPECT_TRUE(settings.deleteMode(user.id));
    EXPECT_EQ(settings.aiActiveModeID(), BuiltInAIModes::englishID());
    EXPECT_EQ(activeChanged.count(), 1);
    // An id that names no mode is reported as false.
    EXPECT_FALSE(settings.deleteMode(QUuid::createUuid()));

    // An active id naming no mode makes the clean-up mode active; deleting it moves on.
    settings.restoreDefaultModes();
    settings.setAiActiveModeID(QUuid::createUuid());
    EXPECT_EQ(active().builtInKey, QStringLiteral("cleanup"));
    EXPECT_TRUE(settings.deleteMode(active().id));
    EXPECT_EQ(settings.aiActiveModeID(), modes().first().id);

    // Deletes from the end until one mode is left. The ASSERT ends the test if a deletion is
    // refused; with an EXPECT the loop would never finish.
    while (modes().size() > 1) {
        ASSERT_TRUE(settings.deleteMode(modes().last().id));
    }
    const QList<AIMode> last = modes();
    // The last mode cannot be deleted, which keeps the list from becoming empty.
    EXPECT_FALSE(settings.deleteMode(last.first().id));
    EXPECT_EQ(modes(), last);
}

TEST_F(AIModeListTest, RestoreResetsBuiltInsInPlaceAndReAddsMissing)
{
    const AIMode user = settings.addMode(BuiltInAIModes::newUserMode());
    AIMode renamed = BuiltInAIModes::cleanup();
    renamed.name = QStringLiteral("Moje czyszczenie");
    renamed.prompt = QStringLiteral("inny");
    settings.updateMode(renamed);
    // The built-in order is now English, organize, clean-up, e-mail, tasks, with the user mode
    // last. Deleting the e-mail mode next leaves clean-up at index 2.
    settings.moveMode(BuiltInAIModes::cleanupID(), 2);
    ASSERT_TRUE(settings.deleteMode(BuiltInAIModes::emailID()));
    settings.setAiActiveModeID(user.id);

    settings.restoreDefaultModes();
    const QList<AIMode> list = modes();
    // Built-ins still present are reset where they stand, the user mode keeps its place, and the
    // missing e-mail mode is added at the end.
    EXPECT_EQ(ids(), (QList<QUuid>{BuiltInAIModes::englishID(), BuiltInAIModes::organizeID(),
                                   BuiltInAIModes::cleanupID(), BuiltInAIModes::tasksID(), user.id,
                                   BuiltInAIModes::emailID()}));
    EXPECT_EQ(list[2], BuiltInAIModes::cleanup());
    EXPECT_EQ(list[5], BuiltInAIModes::email());
    EXPECT_EQ(active().id, user.id);
}

TEST_F(AIModeListTest, RestoreKeepsTheIdOfAnEditedBuiltIn)
{
    AIMode stored = BuiltInAIModes::tasks();
    // Only the key still ties this record to the built-in. Five modes after restoring, not six,
    // show that the match goes by key and not by id.
    stored.id = QUuid::createUuid();
    stored.name = QStringLiteral("Zadania");
    settings.setAiModes({stored});
    settings.restoreDefaultModes();
    const QList<AIMode> list = modes();
    ASSERT_EQ(list.size(), 5);
    // The id is kept while name and content are reset, so an active choice that refers to it still
    // finds the mode.
    EXPECT_EQ(list[0].id, stored.id);
    EXPECT_EQ(list[0].name, QStringLiteral("Lista zadań"));
    EXPECT_EQ(list[1], BuiltInAIModes::cleanup());
}

TEST_F(AIModeListTest, FirstEditStoresTheMigratedList)
{
    setLegacy(QStringLiteral("Stary prompt"));
    // The migrated mode is at index 5, so -5 takes it to the front. The move works on the computed
    // list and stores all six modes.
    settings.moveMode(BuiltInAIModes::migratedPromptID(), -5);
    const QList<AIMode> list = modes();
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list.first().id, BuiltInAIModes::migratedPromptID());
    // The legacy key is never written or removed; the stored list now wins.
    defaults.set(QStringLiteral("ai.prompt"), QStringLiteral("Inny"));
    EXPECT_EQ(modes(), list);
    EXPECT_EQ(defaults.string(QStringLiteral("ai.prompt")), QStringLiteral("Inny"));
}

// An interface language with only the built-in mode names.
class ModeNamesInEnglish : public QTranslator
{
public:
    // Works as a scope guard. Qt does not take ownership of an installed translator, so the
    // destructor must remove it before the object is gone.
    ModeNamesInEnglish() { QCoreApplication::installTranslator(this); }
    ~ModeNamesInEnglish() override { QCoreApplication::removeTranslator(this); }
    // No catalogue is loaded here, so the base class would call this translator empty; the texts
    // come from translate() instead.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "AIMode") != 0)
            return {};
        const QString text = QString::fromUtf8(source);
        if (text == QStringLiteral("Czyszczenie"))
            return QStringLiteral("Cleanup");
        if (text == QStringLiteral("Lista zadań"))
            return QStringLiteral("Task list");
        // A null string tells Qt that there is no translation here, so a name such as "E-mail" is
        // shown as its source text.
        return {};
    }
};

// A built-in that was not renamed is stored under its Polish name and translated when read; a
// renamed one is stored and shown as typed. Writing has to turn a shown translation back into the
// Polish name.
TEST_F(AIModeListTest, UnrenamedBuiltInsShowTheirNameInTheInterfaceLanguage)
{
    // Reads the raw JSON past AppSettings, because modes() would give the shown names. The value
    // is dereferenced, so ai.modes must have been stored by an edit before this is called.
    auto storedNames = [&] {
        QStringList names;
        const QJsonArray list =
            QJsonDocument::fromJson(*defaults.data(QStringLiteral("ai.modes"))).array();
        for (const auto &mode : list)
            names.append(mode.toObject().value(QStringLiteral("name")).toString());
        return names;
    };
    // Stored under Polish: the e-mail built-in renamed, a user mode that
    // happens to carry a built-in's name.
    AIMode email = *settings.mode(BuiltInAIModes::emailID());
    email.name = QStringLiteral("Poczta");
    settings.updateMode(email);
    AIMode user = BuiltInAIModes::newUserMode();
    user.name = QStringLiteral("Czyszczenie");
    user = settings.addMode(user);
    {
        const ModeNamesInEnglish inEnglish;
        const QList<AIMode> shown = modes();
        ASSERT_EQ(shown.size(), 6);
        EXPECT_EQ(shown[0].name, QStringLiteral("Cleanup"));
        EXPECT_EQ(shown[3].name, QStringLiteral("Poczta"));
        EXPECT_EQ(shown[4].name, QStringLiteral("Task list"));
        // The user mode has no built-in key, so its name is not translated although it equals that
        // of a built-in.
        EXPECT_EQ(shown[5].name, QStringLiteral("Czyszczenie"));
        EXPECT_EQ(active().name, QStringLiteral("Cleanup"));

        // Written under English, a built-in renamed to another built-in's
        // English name keeps it.
        AIMode tasks = shown[4];
        tasks.prompt = QStringLiteral("Wypunktuj.");
        // The mode goes back with the shown name "Task list", though only its prompt was changed.
        // It must be stored as "Lista zadań", or the English name would stay after the language
        // changes.
        settings.updateMode(tasks);
        AIMode english = shown[1];
        english.name = QStringLiteral("Cleanup");
        // "Cleanup" is the translation of another built-in's name. For this mode it is a real
        // rename, so it must not be turned into "Czyszczenie".
        settings.updateMode(english);
        EXPECT_EQ(modes()[4].name, QStringLiteral("Task list"));
        EXPECT_EQ(modes()[1].name, QStringLiteral("Cleanup"));
    }
    EXPECT_EQ(storedNames(), (QStringList{"Czyszczenie", "Cleanup", "Uporządkuj myśli", "Poczta",
                                          "Lista zadań", "Czyszczenie"}));
    EXPECT_EQ(modes()[0].name, QStringLiteral("Czyszczenie"));
    EXPECT_EQ(modes()[4].name, QStringLiteral("Lista zadań"));
    EXPECT_EQ(modes()[4].prompt, QStringLiteral("Wypunktuj."));
}

} // namespace
