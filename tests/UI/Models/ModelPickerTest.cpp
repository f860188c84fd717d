// The AI model list and the model test row, against the AI service's and
// the account relay's fakes.
#include "ModelsPageFixture.h"

#include "UI/Glass/GlassAnimator.h"

#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Main/Models/ModelPicker.h"
#include "UI/Main/Models/TestButtonRow.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QRegularExpression>

#include "support/Await.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Entry = ModelPicker::Entry;

namespace {

// The default prices are per token: 1.5e-7 for the prompt becomes 0,15 per million and 6e-7 for
// the completion becomes 0,60, the figures OrderAndSearch expects. An empty optional stands for a
// price that isn't known.
OpenRouterModel model(const char *id, const char *name, std::optional<double> prompt = 1.5e-7,
                      std::optional<double> completion = 6e-7)
{
    OpenRouterModel m;
    m.id = QString::fromLatin1(id);
    m.name = QString::fromUtf8(name);
    m.promptPrice = prompt;
    m.completionPrice = completion;
    return m;
}

// Relay and message entries turn into bracketed placeholders, so comparing one string list checks
// kind, order and id together.
QStringList ids(const QList<Entry> &entries)
{
    QStringList out;
    for (const Entry &e : entries)
        out.append(e.kind == Entry::Kind::relay     ? QStringLiteral("(relay)")
                   : e.kind == Entry::Kind::message ? QStringLiteral("(message)")
                                                    : e.id);
    return out;
}

class ModelPickerTest : public ModelsPageFixture
{
protected:
    void SetUp() override
    {
        // The seeded order differs from the one OrderAndSearch expects, so a picker that merely
        // passed the cache through would fail there. The last entry has no completion price, which
        // exercises the dash in the price text.
        cacheModels({model("zeta/last", "Zeta"),
                     model("anthropic/claude-haiku-4.5", "Claude Haiku"),
                     model("acme/alpha", "Alpha"), model("openai/gpt-4.1-mini", "GPT-4.1 Mini"),
                     model("google/gemini-2.5-flash-lite", "Gemini Flash Lite"),
                     model("half/priced", "Half", 2.5e-6, std::nullopt)});
        TestAwait::run(models->refresh(false));
        ASSERT_EQ(models->models().size(), 6);
    }
    // show() puts the picker into the fixture window's layout, which makes the window its parent.
    // A test may therefore drop the pointer, as the fixture deletes leftover widgets, or delete
    // the picker itself.
    ModelPicker *makePicker(bool relay, bool showsModels)
    {
        auto *picker = new ModelPicker(*models, settings, relay, showsModels);
        show(picker);
        return picker;
    }
};

} // namespace

TEST_F(ModelPickerTest, ThreeSituations)
{
    struct Case
    {
        bool relay, showsModels, velmoraSetting;
        bool searchShown, captionShown;
        QString subtitle;
        // Only the beginning of the shown list; the check cuts the list to this length before
        // comparing.
        QStringList first;
    };
    settings.setAiModel(QStringLiteral("acme/alpha"));
    // The first two rows show that the stored setting doesn't decide alone. Without the relay, a
    // setting of true still gives the chosen model's name as subtitle; with the relay but no
    // models shown, a setting of false still gives the relay's.
    const Case cases[] = {
        {false, true, true, true, false, "Alpha", {"openai/gpt-4.1-mini"}},
        {true, false, false, false, true, "Velmora AI", {"(relay)"}},
        {true, true, false, true, false, "Alpha", {"(relay)", "openai/gpt-4.1-mini"}},
        {true, true, true, true, false, "Velmora AI", {"(relay)", "openai/gpt-4.1-mini"}},
    };
    for (const Case &c : cases) {
        settings.setAiVelmora(c.velmoraSetting);
        ModelPicker *picker = makePicker(c.relay, c.showsModels);
        EXPECT_EQ(picker->searchField()->isVisibleTo(picker), c.searchShown);
        EXPECT_EQ(picker->caption()->isVisibleTo(picker), c.captionShown);
        EXPECT_EQ(picker->row()->subtitleLabel()->text(), c.subtitle);
        const QStringList shown = ids(picker->shownEntries());
        EXPECT_EQ(shown.mid(0, c.first.size()), c.first) << shown.join(',').toStdString();
        if (!c.showsModels) {
            EXPECT_EQ(shown.size(), 1);
        }
        // isSelected adds 0 or 1 for each entry, so the sum catches a missing mark as well as a
        // double one.
        int marked = 0;
        for (const Entry &e : picker->shownEntries())
            marked += e.content.isSelected;
        EXPECT_EQ(marked, 1) << "exactly one entry is marked";
        EXPECT_TRUE(picker->row()->findChildren<GlassBadge *>().isEmpty());
        delete picker;
    }
}

TEST_F(ModelPickerTest, OrderAndSearch)
{
    const ModelPicker::Inputs signedOut{false, false, true, QStringLiteral("openai/gpt-4.1-mini")};
    // Three models lead in an order that isn't alphabetical; the others follow alphabetically as
    // Alpha, Half, Zeta.
    EXPECT_EQ(
        ids(ModelPicker::entries(*models, QString(), signedOut)),
        (QStringList{"openai/gpt-4.1-mini", "google/gemini-2.5-flash-lite",
                     "anthropic/claude-haiku-4.5", "acme/alpha", "half/priced", "zeta/last"}));
    EXPECT_EQ(ids(ModelPicker::entries(*models, QStringLiteral("  \t "), signedOut)).size(), 6)
        << "a blank query keeps the whole list";
    EXPECT_EQ(ids(ModelPicker::entries(*models, QStringLiteral("ACME"), signedOut)),
              QStringList{"acme/alpha"})
        << "the vendor part of the id matches";
    // Matching ignores case and looks at the id as well as the name: Zeta has no "l" in its name
    // and stays because of "zeta/last". GPT-4.1 Mini drops out, since its name and id hold the
    // digit 1 but no letter l. The remaining models keep their relative order.
    EXPECT_EQ(ids(ModelPicker::entries(*models, QStringLiteral("L"), signedOut)),
              (QStringList{"google/gemini-2.5-flash-lite", "anthropic/claude-haiku-4.5",
                           "acme/alpha", "half/priced", "zeta/last"}));
    EXPECT_EQ(ids(ModelPicker::entries(*models, QStringLiteral("nothing"), signedOut)),
              QStringList{"(message)"});
    EXPECT_EQ(ModelPicker::entries(*models, QStringLiteral("nothing"), signedOut).first().message,
              "Brak modeli pasujących do zapytania.");

    // Index 0 is one of the leading models and carries the bolt; index 3 is acme/alpha, the first
    // of the alphabetical rest, which has no symbol.
    const QList<Entry> all = ModelPicker::entries(*models, QString(), signedOut);
    EXPECT_EQ(all.at(0).content.symbol, QStringLiteral("bolt.fill"));
    EXPECT_EQ(all.at(3).content.symbol, std::nullopt);
    EXPECT_TRUE(all.at(0).content.detailIsID);
    EXPECT_EQ(all.at(0).content.detail, "openai/gpt-4.1-mini");
    EXPECT_EQ(all.at(0).content.trailing, "0,15 / 0,60 za 1M");
    // Index 4 is half/priced: 2.5e-6 times a million gives 2,50, and the missing completion price
    // is written as a dash.
    EXPECT_EQ(all.at(4).content.trailing, "2,50 / - za 1M");
}

// The mark leaves the model chosen before as it reaches the new one.
TEST_F(ModelPickerTest, TheMarkMovesToTheChosenModelUnderASpring)
{
    settings.setAiModel(QStringLiteral("acme/alpha"));
    ModelPicker *picker = makePicker(false, true);
    // Looks the entry up again on each call, because the shown list may change between checks. An
    // id that isn't shown records a failure and yields a default entry, so the test carries on
    // instead of reading past the list.
    const auto entryOf = [picker](const char *id) {
        for (const ModelPicker::Entry &entry : picker->shownEntries())
            if (entry.id == QLatin1String(id))
                return entry;
        ADD_FAILURE() << id;
        return ModelPicker::Entry{};
    };
    EXPECT_EQ(picker->selectionWeight(entryOf("acme/alpha")), 1);
    // In manual mode the animation moves only through advance(), so the halfway state doesn't
    // depend on how fast the test runs. It has to be on before the setting changes, or the spring
    // could start on real time.
    GlassAnimator::shared().setManual(true);
    settings.setAiModel(QStringLiteral("zeta/last"));
    QCoreApplication::processEvents();
    GlassAnimator::shared().advance(0.05);
    const double arriving = picker->selectionWeight(entryOf("zeta/last"));
    EXPECT_GT(arriving, 0);
    EXPECT_LT(arriving, 1);
    // The two weights add up to 1 at every moment checked: if the new model has reached 0.3, the
    // old one is at 0.7. A model that takes no part in the move stays at 0.
    EXPECT_NEAR(picker->selectionWeight(entryOf("acme/alpha")), 1 - arriving, 1e-9);
    EXPECT_EQ(picker->selectionWeight(entryOf("half/priced")), 0);
    // Two seconds let the spring settle, after which the weights must be exactly 1 and 0. The
    // animator is shared, so manual mode is switched off again before other tests use it.
    GlassAnimator::shared().advance(2.0);
    GlassAnimator::shared().setManual(false);
    EXPECT_EQ(picker->selectionWeight(entryOf("zeta/last")), 1);
    EXPECT_EQ(picker->selectionWeight(entryOf("acme/alpha")), 0);
}

// With an id that isn't in the list there is no name to show, so the subtitle falls back to the
// id. The badge depends on the relay too: once requests go through it, the missing model no longer
// matters.
TEST_F(ModelPickerTest, AnUnknownChoiceIsBadgedAndShownByItsId)
{
    settings.setAiModel(QStringLiteral("gone/model"));
    settings.setAiVelmora(false);
    ModelPicker *picker = makePicker(false, true);
    EXPECT_EQ(picker->row()->subtitleLabel()->text(), "gone/model");
    const auto badges = picker->row()->findChildren<GlassBadge *>();
    ASSERT_EQ(badges.size(), 1);
    EXPECT_EQ(badges.first()->title(), "Model niedostępny");

    settings.setAiVelmora(true);
    auto *relayed = makePicker(true, true);
    EXPECT_TRUE(relayed->row()->findChildren<GlassBadge *>().isEmpty()) << "not while relayed";
}

// choose() takes an index into the shown entries, and the relay entry shifts the models by one.
// Signed out, index 0 is already the first model; signed in, index 0 is the relay and index 1 that
// same model.
TEST_F(ModelPickerTest, PickingAModelTurnsTheRelayOffOnlyWhenSignedIn)
{
    settings.setAiVelmora(true);
    ModelPicker *signedOut = makePicker(false, true);
    signedOut->choose(3); // acme/alpha
    EXPECT_EQ(settings.aiModel(), "acme/alpha");
    EXPECT_TRUE(settings.aiVelmora());

    ModelPicker *signedIn = makePicker(true, true);
    signedIn->choose(1); // the first model after the relay entry
    EXPECT_EQ(settings.aiModel(), "openai/gpt-4.1-mini");
    EXPECT_FALSE(settings.aiVelmora());
    signedIn->choose(0);
    EXPECT_TRUE(settings.aiVelmora());
    EXPECT_EQ(settings.aiModel(), "openai/gpt-4.1-mini") << "the relay keeps the model";
}

TEST_F(ModelPickerTest, ASlowFetchShowsTheSpinnerAndAFailureItsLine)
{
    // Holding the reply keeps the loading state open long enough to be observed; after release()
    // the 500 turns the fetch into a failure.
    ai.setHandler([this](size_t, const httplib::Request &, httplib::Response &res) {
        ai.holdUntilReleased(15s);
        res.status = 500;
    });
    ModelPicker *picker = makePicker(false, true);
    picker->row()->findChild<ToolIconButton *>()->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return models->isLoading(); }));
    QCoreApplication::processEvents();
    EXPECT_NE(picker->row()->findChild<ToolSpinner *>(), nullptr);
    // findChild also finds hidden widgets, so the button must really be gone from the row while
    // the spinner is there.
    EXPECT_EQ(picker->row()->findChild<ToolIconButton *>(), nullptr);
    ai.release();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !models->isLoading(); }));
    QCoreApplication::processEvents();
    EXPECT_NE(picker->row()->findChild<ToolIconButton *>(), nullptr);
    ASSERT_TRUE(picker->errorLine()->status());
    EXPECT_EQ(picker->errorLine()->status()->tone, InlineStatus::Tone::error);
    EXPECT_EQ(models->models().size(), 6) << "the list keeps what it had";
}

TEST_F(ModelPickerTest, AnEmptyListSaysSo)
{
    // SetUp filled the cache, and a list built on the same settings could otherwise start with
    // those six models.
    settings.setOpenRouterModelsCache(std::nullopt);
    OpenRouterModels empty(settings, OpenRouterClient(QUrl("http://127.0.0.1:1/api/v1")), &llm);
    EXPECT_EQ(ModelPicker::entries(empty, QString(), {false, false, true, "x/y"}).first().message,
              "Lista modeli nie jest jeszcze pobrana.");
    // An empty list can't tell whether the chosen model still exists, so the choice isn't reported
    // as unavailable.
    EXPECT_FALSE(ModelPicker::showsUnavailable(empty, {false, false, true, "x/y"}));
}

namespace {

class TestButtonRowTest : public ModelsPageFixture
{
protected:
    TestButtonRow *makeRow()
    {
        // The row gets a function instead of an id, so it can read the model setting as it stands
        // when asked.
        auto *row = new TestButtonRow(*enhancer, [this] { return settings.aiModel(); });
        show(row);
        return row;
    }
    // The busy state is checked right after the click, with no events processed in between, so it
    // must be set synchronously. A failed ASSERT leaves only this helper, so callers check the
    // result themselves.
    static void runAndWait(TestButtonRow *row)
    {
        row->button()->click();
        EXPECT_TRUE(row->isTesting());
        EXPECT_FALSE(row->button()->isEnabled());
        EXPECT_FALSE(row->resultLine()->isVisibleTo(row));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !row->isTesting(); }, 20000));
    }
};

} // namespace

TEST_F(TestButtonRowTest, OwnKeyAnswersInWholeMilliseconds)
{
    // A stored key with the relay setting off sends the request to the AI service's fake.
    keys->set(QStringLiteral("sk-or-own"), QString::fromLatin1(KeyStore::openRouterAccount));
    settings.setAiVelmora(false);
    settings.setAiModel(QStringLiteral("acme/alpha"));
    ai.replyChat("ok");
    TestButtonRow *row = makeRow();
    runAndWait(row);
    ASSERT_TRUE(row->result());
    // The pattern is anchored at both ends: "OK, 42 ms" passes, "OK, 42.5 ms" doesn't.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^OK, \\d+ ms$")).match(row->result()->text).hasMatch())
        << row->result()->text.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(ai.requests().back().body))
                  .object()
                  .value("model")
                  .toString(),
              "acme/alpha");

    // The same row runs again, which shows that an error replaces the earlier success and the
    // button comes back.
    ai.reply(429, "{}");
    runAndWait(row);
    EXPECT_EQ(row->result()->tone, InlineStatus::Tone::error);
    EXPECT_TRUE(row->button()->isEnabled());
}

TEST_F(TestButtonRowTest, TheRelayIsAskedForItsOwnModel)
{
    signIn();
    settings.setAiVelmora(true);
    settings.setAiModel(QStringLiteral("acme/alpha"));
    TestButtonRow *row = makeRow();
    runAndWait(row);
    ASSERT_TRUE(row->result());
    EXPECT_EQ(row->result()->tone, InlineStatus::Tone::success)
        << row->result()->text.toStdString();
    // The calls also include those made by signIn(), hence the filter on the path. The flag keeps
    // the loop from passing when no chat call was made at all.
    bool relayed = false;
    for (const FakeAccountService::Call &call : accountService.calls()) {
        if (call.path == "/v1/chat/completions") {
            relayed = true;
            EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(call.body))
                          .object()
                          .value("model")
                          .toString(),
                      "velmora-ai");
        }
    }
    EXPECT_TRUE(relayed);
    // The AI service's fake must stay untouched, so the answer can only have come through the
    // relay.
    EXPECT_EQ(ai.requestCount(), 0u);
}

TEST_F(TestButtonRowTest, NoAnswerEndsWithTheTimeOutText)
{
    keys->set(QStringLiteral("sk-or-own"), QString::fromLatin1(KeyStore::openRouterAccount));
    settings.setAiVelmora(false);
    // The reply is held for up to 15 s, well beyond the 3 s the fixture gives the Enhancer, so the
    // row has to finish without it.
    ai.setHandler([this](size_t, const httplib::Request &, httplib::Response &res) {
        ai.holdUntilReleased(15s);
        res.status = 200;
    });
    TestButtonRow *row = makeRow();
    runAndWait(row);
    // Lets the waiting handler return now instead of sitting out its hold.
    ai.release();
    ASSERT_TRUE(row->result());
    EXPECT_EQ(row->result()->tone, InlineStatus::Tone::error);
    EXPECT_TRUE(row->button()->isEnabled());
    EXPECT_FALSE(row->result()->text.startsWith("OK"));
}
