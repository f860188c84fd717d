#include "Enhancement/AIModeList.h"
#include "Enhancement/BuiltInAIModes.h"
#include "Platform/Settings/UserDefaults.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class AIModeListTest : public ::testing::Test
{
protected:
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file(QStringLiteral("settings.json")));

    QList<AIMode> modes() const { return AIModeList::read(defaults); }
    QList<QUuid> ids() const
    {
        QList<QUuid> result;
        for (const AIMode &m : modes()) {
            result.append(m.id);
        }
        return result;
    }
    void setLegacy(const QString &text) { defaults.set(QStringLiteral("ai.prompt"), text); }
    // One read-change-write turn, as the settings object does it.
    AIModeList::Edit apply(const std::function<AIModeList::Edit(QList<AIMode> &)> &step)
    {
        QList<AIMode> list = modes();
        const AIModeList::Edit edit = step(list);
        if (edit.changed) {
            AIModeList::write(defaults, list);
        }
        if (edit.newActiveID) {
            AIModeList::writeActiveModeID(defaults, *edit.newActiveID);
        }
        return edit;
    }
    AIMode active() const
    {
        return AIModeList::activeMode(modes(), AIModeList::readActiveModeID(defaults));
    }
};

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
        defaults.removeAll();
        if (c.legacy) {
            setLegacy(*c.legacy);
        }
        const QList<AIMode> list = modes();
        ASSERT_EQ(list.size(), c.migrates ? 6 : 5);
        EXPECT_EQ(list.mid(0, 5), BuiltInAIModes::all());
        const QUuid expectedActive =
            c.migrates ? BuiltInAIModes::migratedPromptID() : BuiltInAIModes::cleanupID();
        EXPECT_EQ(active().id, expectedActive);
        if (c.migrates) {
            EXPECT_EQ(list[5].name, QStringLiteral("Mój prompt"));
            EXPECT_EQ(list[5].prompt, *c.legacy);
        }
        // Reading writes nothing back.
        EXPECT_FALSE(defaults.contains(QStringLiteral("ai.modes")));
        EXPECT_FALSE(defaults.contains(QStringLiteral("ai.activeModeID")));
    }
}

TEST_F(AIModeListTest, UnreadableOrEmptyStoredListReadsAsInitialList)
{
    for (const QByteArray &stored :
         {QByteArray("[]"), QByteArray(R"([{"name":5}])"), QByteArray("{broken")}) {
        defaults.set(QStringLiteral("ai.modes"), stored);
        EXPECT_EQ(modes(), BuiltInAIModes::all()) << stored.constData();
    }
    defaults.set(QStringLiteral("ai.activeModeID"), QStringLiteral("nonsense"));
    EXPECT_EQ(AIModeList::readActiveModeID(defaults), BuiltInAIModes::cleanupID());
}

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
    for (const auto &c : cases) {
        AIMode mode = BuiltInAIModes::english();
        mode.deadlineSeconds = c.given;
        const auto edit = apply([&](auto &list) { return AIModeList::add(list, mode); });
        ASSERT_TRUE(edit.mode);
        EXPECT_NE(edit.mode->id, mode.id);
        EXPECT_FALSE(edit.mode->builtInKey);
        EXPECT_EQ(modes().last(), *edit.mode);
        EXPECT_EQ(modes().last().deadlineSeconds, c.stored) << c.given;
    }
    EXPECT_EQ(modes().size(), 5 + 5);
    EXPECT_EQ(active().id, BuiltInAIModes::cleanupID());
}

TEST_F(AIModeListTest, UpdateKeepsStoredBuiltInKey)
{
    const AIMode user = *apply([](auto &list) {
                             return AIModeList::add(list, BuiltInAIModes::newUserMode());
                         }).mode;
    AIMode edited = user;
    edited.name = QStringLiteral("Posty");
    edited.builtInKey = QStringLiteral("cleanup");
    edited.deadlineSeconds = 0;
    apply([&](auto &list) { return AIModeList::update(list, edited); });
    const AIMode stored = *AIModeList::mode(modes(), user.id);
    EXPECT_EQ(stored.name, QStringLiteral("Posty"));
    EXPECT_FALSE(stored.builtInKey);
    EXPECT_EQ(stored.deadlineSeconds, 1);

    AIMode cleanup = BuiltInAIModes::cleanup();
    cleanup.builtInKey.reset();
    cleanup.prompt = QStringLiteral("Mój");
    apply([&](auto &list) { return AIModeList::update(list, cleanup); });
    EXPECT_EQ(AIModeList::mode(modes(), cleanup.id)->builtInKey, QStringLiteral("cleanup"));
    EXPECT_EQ(modes().first().prompt, QStringLiteral("Mój"));

    const QList<AIMode> before = modes();
    AIMode stranger = BuiltInAIModes::newUserMode();
    EXPECT_FALSE(apply([&](auto &list) { return AIModeList::update(list, stranger); }).changed);
    EXPECT_EQ(modes(), before);
}

TEST_F(AIModeListTest, DuplicateInsertsCopyAfterSource)
{
    const auto edit =
        apply([](auto &list) { return AIModeList::duplicate(list, BuiltInAIModes::emailID()); });
    ASSERT_TRUE(edit.mode);
    const QList<AIMode> list = modes();
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[4], *edit.mode);
    EXPECT_EQ(list[3].id, BuiltInAIModes::emailID());
    EXPECT_EQ(edit.mode->name, QStringLiteral("E-mail (kopia)"));
    EXPECT_FALSE(edit.mode->builtInKey);
    EXPECT_NE(edit.mode->id, BuiltInAIModes::emailID());
    EXPECT_EQ(edit.mode->prompt, BuiltInAIModes::email().prompt);
    EXPECT_FALSE(
        apply([](auto &list) { return AIModeList::duplicate(list, QUuid::createUuid()); }).mode);
}

TEST_F(AIModeListTest, MoveClampsTargetAndWritesOnlyOnChange)
{
    const QUuid first = BuiltInAIModes::cleanupID();
    EXPECT_FALSE(apply([&](auto &list) { return AIModeList::move(list, first, -1); }).changed);
    EXPECT_FALSE(defaults.contains(QStringLiteral("ai.modes")));

    apply([&](auto &list) { return AIModeList::move(list, first, 100); });
    EXPECT_EQ(ids(), (QList<QUuid>{BuiltInAIModes::englishID(), BuiltInAIModes::organizeID(),
                                   BuiltInAIModes::emailID(), BuiltInAIModes::tasksID(), first}));

    apply([&](auto &list) { return AIModeList::move(list, BuiltInAIModes::tasksID(), -2); });
    EXPECT_EQ(ids(),
              (QList<QUuid>{BuiltInAIModes::englishID(), BuiltInAIModes::tasksID(),
                            BuiltInAIModes::organizeID(), BuiltInAIModes::emailID(), first}));
}

TEST_F(AIModeListTest, DeleteMovesActiveChoice)
{
    const AIMode user = *apply([](auto &list) {
                             return AIModeList::add(list, BuiltInAIModes::newUserMode());
                         }).mode;
    AIModeList::writeActiveModeID(defaults, user.id);
    const auto remove = [&](const QUuid &id) {
        const QUuid activeID = AIModeList::readActiveModeID(defaults);
        return apply([&](auto &list) { return AIModeList::remove(list, id, activeID); }).changed;
    };

    // Deleting an inactive mode leaves the choice alone.
    EXPECT_TRUE(remove(BuiltInAIModes::cleanupID()));
    EXPECT_EQ(active().id, user.id);
    // The active user mode goes; no clean-up mode is left, so the first mode wins.
    EXPECT_TRUE(remove(user.id));
    EXPECT_EQ(AIModeList::readActiveModeID(defaults), BuiltInAIModes::englishID());
    EXPECT_FALSE(remove(QUuid::createUuid()));

    // An active id naming no mode makes the clean-up mode active; deleting it moves on.
    apply([](auto &list) { return AIModeList::restoreDefaults(list); });
    AIModeList::writeActiveModeID(defaults, QUuid::createUuid());
    EXPECT_EQ(active().builtInKey, QStringLiteral("cleanup"));
    const QUuid cleanupID = active().id;
    EXPECT_TRUE(remove(cleanupID));
    EXPECT_EQ(AIModeList::readActiveModeID(defaults), modes().first().id);

    while (modes().size() > 1) {
        ASSERT_TRUE(remove(modes().last().id));
    }
    const QList<AIMode> last = modes();
    EXPECT_FALSE(remove(last.first().id));
    EXPECT_EQ(modes(), last);
}

TEST_F(AIModeListTest, RestoreResetsBuiltInsInPlaceAndReAddsMissing)
{
    const AIMode user = *apply([](auto &list) {
                             return AIModeList::add(list, BuiltInAIModes::newUserMode());
                         }).mode;
    AIMode renamed = BuiltInAIModes::cleanup();
    renamed.name = QStringLiteral("Moje czyszczenie");
    renamed.prompt = QStringLiteral("inny");
    apply([&](auto &list) { return AIModeList::update(list, renamed); });
    apply([](auto &list) { return AIModeList::move(list, BuiltInAIModes::cleanupID(), 2); });
    apply([](auto &list) {
        return AIModeList::remove(list, BuiltInAIModes::emailID(), BuiltInAIModes::cleanupID());
    });
    AIModeList::writeActiveModeID(defaults, user.id);

    apply([](auto &list) { return AIModeList::restoreDefaults(list); });
    const QList<AIMode> list = modes();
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
    stored.id = QUuid::createUuid();
    stored.name = QStringLiteral("Zadania");
    AIModeList::write(defaults, {stored});
    apply([](auto &list) { return AIModeList::restoreDefaults(list); });
    const QList<AIMode> list = modes();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0].id, stored.id);
    EXPECT_EQ(list[0].name, QStringLiteral("Lista zadań"));
    EXPECT_EQ(list[1], BuiltInAIModes::cleanup());
}

} // namespace
