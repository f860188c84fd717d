/*
 * Tests the recorder model, the option lists behind its menus and the controls that join it to the
 * app's settings and audio devices. The model tests set phases by hand or emit a
 * DictationController's signals, then read back status, timer and pending flags. MemoryControls
 * records mode choices without acting on them, whereas RecorderAppControls runs against settings
 * kept in a scratch directory and a fake audio server. What the model shows depends on phase and
 * controls together, so a test that needs a certain mode sets it before entering the phase.
 */
#include "UI/Recorder/RecorderModel.h"
#include "Audio/LevelMeter.h"
#include "Dictation/DictationController.h"
#include "Enhancement/BuiltInAIModes.h"
#include "UI/Recorder/RecorderAIModeOptions.h"
#include "UI/Recorder/RecorderLanguageOptions.h"
#include "UI/Recorder/RecorderWidgetControls.h"

#include <QCollator>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Controls held in memory, with every call counted.
class MemoryControls final : public RecorderWidgetControls
{
public:
    QList<RecorderMicrophone> microphones() const override { return mics; }
    std::optional<QString> selectedMicrophoneID() const override { return selected; }
    std::optional<QString> currentMicrophoneName() const override { return std::nullopt; }
    void selectMicrophone(const std::optional<QString> &id) override
    {
        // Counted even when the id repeats, so a test can see that the model passed the call on.
        ++selections;
        selected = id;
    }
    QString language() const override { return lang; }
    void setLanguage(const QString &code) override { lang = code; }
    bool autoCopy() const override { return false; }
    void setAutoCopy(bool) override {}
    bool saveTranscript() const override { return true; }
    void setSaveTranscript(bool) override {}
    QList<AIMode> aiModes() const override { return modes; }
    bool aiEnabled() const override { return enabled; }
    AIMode activeAIMode() const override { return active; }
    // The choice is recorded and goes no further: active and enabled keep their values, so a test
    // that needs another state writes those fields itself. nullopt stands for no AI.
    void selectAIMode(const std::optional<QUuid> &id) override { chosen.append(id); }
    void openModes() override { ++opened; }
    void togglePause() override {}

    QList<RecorderMicrophone> mics{{QStringLiteral("a"), QStringLiteral("A")},
                                   {QStringLiteral("b"), QStringLiteral("B")}};
    std::optional<QString> selected;
    QString lang = QStringLiteral("pl");
    QList<AIMode> modes = BuiltInAIModes::all();
    bool enabled = true;
    AIMode active = BuiltInAIModes::english();
    int selections = 0;
    QList<std::optional<QUuid>> chosen;
    int opened = 0;
};

// The model holds a reference to level, so level is declared first and outlives it. The fixture
// keeps its own pointer to the controls, so a test can change their fields after the model has
// been given them.
struct ModelFixture
{
    LevelMeter level;
    RecorderModel model{level};
    std::shared_ptr<MemoryControls> controls = std::make_shared<MemoryControls>();
    ModelFixture() { model.setControls(controls); }
};

AIMode rewriteMode(const QString &name)
{
    // Starts from a complete built-in mode and therefore keeps its id; name and kind are what the
    // status text and the detail depend on.
    AIMode mode = BuiltInAIModes::english();
    mode.name = name;
    mode.kind = AIModeKind::rewrite;
    return mode;
}

} // namespace

TEST(RecorderModelTest, ANewModelIsQuietAndPlain)
{
    LevelMeter level;
    RecorderModel model(level);
    EXPECT_EQ(model.statusText(), QString());
    EXPECT_FALSE(model.compactStatusDetail());
    EXPECT_FALSE(model.capturingRewriteMode());
    EXPECT_TRUE(model.showLivePreview());
    EXPECT_FALSE(model.isPresented() || model.isExpanded() || model.isExpansionPinned() ||
                 model.isMenuOpen() || model.microphoneChangePending() || model.isWaveformStill());
    EXPECT_EQ(&model.level(), &level);
}

TEST(RecorderModelTest, StatusAndDetailFollowPhaseAndMode)
{
    const QString rewrite = QStringLiteral("Po angielsku");
    struct Case
    {
        const char *what;
        DictationPhase phase;
        bool aiEnabled;
        AIMode active;
        QString status;
        std::optional<QString> detail;
    };
    const AIMode cleanup = BuiltInAIModes::cleanup();
    // The detail needs three things at once: AI switched on, a mode of the rewrite kind, and a
    // phase of recording, paused or enhancing. Each row without a detail lacks one of them; idle
    // and transcribing fail on the phase alone, although AI is on and the mode is a rewrite. While
    // enhancing, the mode name is also joined to the status text.
    const Case cases[] = {
        {"idle", DictationPhase::idle, true, rewriteMode(rewrite), QString(), std::nullopt},
        {"recording, rewrite", DictationPhase::recording, true, rewriteMode(rewrite),
         QStringLiteral("Nagrywanie... mów swobodnie"), rewrite},
        {"paused, rewrite", DictationPhase::paused, true, rewriteMode(rewrite),
         QStringLiteral("Wstrzymano"), rewrite},
        {"recording, clean-up never shows", DictationPhase::recording, true, cleanup,
         QStringLiteral("Nagrywanie... mów swobodnie"), std::nullopt},
        {"recording, AI off", DictationPhase::recording, false, rewriteMode(rewrite),
         QStringLiteral("Nagrywanie... mów swobodnie"), std::nullopt},
        {"transcribing", DictationPhase::transcribing, true, rewriteMode(rewrite),
         QStringLiteral("Transkrybuję"), std::nullopt},
        {"enhancing", DictationPhase::enhancing, true, rewriteMode(rewrite),
         QStringLiteral("Poprawiam z AI · ") + rewrite, rewrite},
        {"enhancing, AI off", DictationPhase::enhancing, false, rewriteMode(rewrite),
         QStringLiteral("Poprawiam z AI"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModelFixture f;
        f.controls->enabled = c.aiEnabled;
        f.controls->active = c.active;
        f.model.setPhase(c.phase);
        EXPECT_EQ(f.model.statusText(), c.status);
        EXPECT_EQ(f.model.compactStatusDetail(), c.detail);
    }
}

TEST(RecorderModelTest, TheEnhancingNameIsReadOnceAndDroppedAfterwards)
{
    ModelFixture f;
    f.controls->active = rewriteMode(QStringLiteral("Pierwszy"));
    f.model.setPhase(DictationPhase::enhancing);
    // The mode changes while the phase is already enhancing. Setting the same phase again must not
    // read the name anew, so it stays that of the mode active when enhancing began.
    f.controls->active = rewriteMode(QStringLiteral("Drugi"));
    f.model.setPhase(DictationPhase::enhancing);
    EXPECT_EQ(f.model.enhancingModeName(), QStringLiteral("Pierwszy"));
    f.model.setPhase(DictationPhase::idle);
    EXPECT_FALSE(f.model.enhancingModeName());

    LevelMeter level;
    RecorderModel bare(level);
    bare.setPhase(DictationPhase::enhancing);
    EXPECT_EQ(bare.statusText(), QStringLiteral("Poprawiam z AI"));
}

TEST(RecorderModelTest, AMicrophoneChangedDuringATakeIsPendingUntilIdle)
{
    ModelFixture f;
    f.model.selectMicrophone(QStringLiteral("a"));
    EXPECT_EQ(f.controls->selectedMicrophoneID(), QStringLiteral("a"));
    EXPECT_FALSE(f.model.microphoneChangePending()) << "idle changes apply at once";

    f.model.setPhase(DictationPhase::recording);
    // This repeats the id already chosen, so nothing is pending, yet the call still reaches the
    // controls and counts towards the three below.
    f.model.selectMicrophone(QStringLiteral("a"));
    EXPECT_FALSE(f.model.microphoneChangePending()) << "the same microphone";
    f.model.selectMicrophone(std::nullopt);
    EXPECT_TRUE(f.model.microphoneChangePending());
    // Going from recording to transcribing stays within the same take, so the flag holds; the
    // return to idle clears it.
    f.model.setPhase(DictationPhase::transcribing);
    EXPECT_TRUE(f.model.microphoneChangePending());
    f.model.setPhase(DictationPhase::idle);
    EXPECT_FALSE(f.model.microphoneChangePending());
    EXPECT_EQ(f.controls->selections, 3);

    LevelMeter level;
    RecorderModel bare(level);
    bare.setPhase(DictationPhase::recording);
    // With no controls attached there is nothing to pass the choice to, so no change is marked as
    // pending.
    bare.selectMicrophone(QStringLiteral("a"));
    EXPECT_FALSE(bare.microphoneChangePending());
}

TEST(RecorderModelTest, EqualWritesStayQuietButPhaseRulesAlwaysRun)
{
    ModelFixture f;
    QSignalSpy changes(&f.model, &RecorderModel::changed);
    // These four values equal those of a new model, so the writes emit nothing. The counts below
    // are running totals: setPhase adds one although the phase is already idle, and setLevel adds
    // one although it is given the same meter.
    f.model.setElapsed(0);
    f.model.setPartialText(QString());
    f.model.setExpanded(false);
    f.model.setMenuOpen(false);
    EXPECT_EQ(changes.count(), 0);
    f.model.setPhase(DictationPhase::idle);
    EXPECT_EQ(changes.count(), 1);
    f.model.setLevel(f.level);
    EXPECT_EQ(changes.count(), 2);
}

TEST(RecorderModelTest, FormatTimerShowsWholeMinutesAndSeconds)
{
    // Fractions are cut off, not rounded, so 59.9 gives 00:59. Minutes run past 59 without an
    // hours field: 3725 s is 62 x 60 + 5, shown as 62:05. Negative and non-finite values give
    // 00:00, and so does 1e300, which is finite but far too large for an integer.
    const std::pair<double, const char *> cases[] = {
        {0, "00:00"},
        {59.9, "00:59"},
        {60, "01:00"},
        {-3, "00:00"},
        {6000, "100:00"},
        {3725, "62:05"},
        {75 * 60 + 3, "75:03"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00"},
        {std::numeric_limits<double>::infinity(), "00:00"},
        {-std::numeric_limits<double>::infinity(), "00:00"},
        {1e300, "00:00"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(RecorderModel::formatTimer(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(RecorderAIModeOptionsTest, TheMenuHasNoAIEveryModeAndTheEditor)
{
    MemoryControls controls;
    controls.modes = {BuiltInAIModes::cleanup(), BuiltInAIModes::english(),
                      BuiltInAIModes::organize()};
    controls.active = BuiltInAIModes::english();
    const QList<RecorderMenuItem> items = RecorderAIModeOptions::menuItems(controls);
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].id, QStringLiteral("no-ai"));
    EXPECT_EQ(items[0].title, QStringLiteral("Bez AI"));
    EXPECT_EQ(items[1].id, AIModeCoding::idText(BuiltInAIModes::cleanupID()));
    EXPECT_EQ(items[1].id, items[1].id.toUpper());
    EXPECT_EQ(items[4].id, QStringLiteral("edit-modes"));
    EXPECT_EQ(items[4].title, QStringLiteral("Edytuj tryby..."));
    QList<bool> checked, groups;
    for (const RecorderMenuItem &item : items) {
        checked.append(item.isChecked);
        groups.append(item.startsGroup);
    }
    // English is the second mode and so has index 2, after the no-AI row. Groups begin at index 1
    // and index 4, which sets the modes apart from the fixed rows at both ends.
    EXPECT_EQ(checked, (QList<bool>{false, false, true, false, false}));
    EXPECT_EQ(groups, (QList<bool>{false, true, false, false, true}));
    // Actions call straight into the controls: the first row passes nullopt, the organize row its
    // id, and the editor row calls openModes without recording a choice.
    items[0].action();
    items[3].action();
    items[4].action();
    EXPECT_EQ(controls.chosen,
              (QList<std::optional<QUuid>>{std::nullopt, BuiltInAIModes::organizeID()}));
    EXPECT_EQ(controls.opened, 1);
    EXPECT_EQ(RecorderAIModeOptions::currentName(controls), BuiltInAIModes::english().name);

    // The active mode is still English, but with AI off the no-AI row takes the check mark and the
    // current name. The rows are built again because isChecked in the earlier list is a fixed
    // value.
    controls.enabled = false;
    const QList<RecorderMenuItem> off = RecorderAIModeOptions::menuItems(controls);
    EXPECT_TRUE(off[0].isChecked);
    EXPECT_FALSE(off[2].isChecked);
    EXPECT_EQ(RecorderAIModeOptions::currentName(controls), QStringLiteral("Bez AI"));
}

TEST(RecorderLanguageOptionsTest, TwentySixOptionsAutomaticFirstSortedByName)
{
    for (const QLocale &locale :
         {QLocale(QStringLiteral("pl_PL")), QLocale(QStringLiteral("en_US"))}) {
        SCOPED_TRACE(locale.name().toStdString());
        const QList<RecorderLanguageOptions::Option> all = RecorderLanguageOptions::all(locale);
        // The expected order comes from a collator for the same locale, since a plain string
        // comparison would put Polish letters such as ł after z.
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        ASSERT_EQ(all.size(), 26);
        EXPECT_EQ(all.first().code, QStringLiteral("auto"));
        EXPECT_EQ(all.first().name, QStringLiteral("Automatycznie"));
        QSet<QString> codes;
        for (qsizetype i = 1; i < all.size(); ++i) {
            codes.insert(all[i].code);
            EXPECT_NE(all[i].code, QStringLiteral("auto"));
            EXPECT_FALSE(all[i].name.isEmpty());
            EXPECT_EQ(all[i].name.left(1), all[i].name.left(1).toUpper())
                << all[i].name.toStdString();
            // The pair at indexes 0 and 1 is skipped: the automatic entry is pinned to the front
            // and need not sort before the first language.
            if (i > 1) {
                EXPECT_LE(collator.compare(all[i - 1].name, all[i].name), 0);
            }
        }
        EXPECT_EQ(codes.size(), 25);
    }
    EXPECT_EQ(RecorderLanguageOptions::name(QStringLiteral("pl"), QLocale(QStringLiteral("pl_PL"))),
              QStringLiteral("Polski"));
    EXPECT_EQ(RecorderLanguageOptions::name(QStringLiteral("de"), QLocale(QStringLiteral("en_US"))),
              QStringLiteral("German"));
    // A code the locale data has no name for falls back to the code.
    EXPECT_EQ(RecorderLanguageOptions::name(QStringLiteral("qq"), QLocale(QStringLiteral("pl_PL"))),
              QStringLiteral("QQ"));
}

#include "App/Settings/AppSettings.h"
#include "Audio/AudioDevices.h"
#include "Audio/FakeAudioServer.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Recorder/RecorderAppControls.h"
#include "support/TestSupport.h"

namespace {

// Members are built in the order declared: the defaults need the directory, the settings need the
// defaults, and the devices and controls need the settings. The callbacks given to devices and
// controls capture this, so a fixture has to stay where it was built.
struct AppControlsFixture
{
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file(QStringLiteral("settings.json")));
    AppSettings settings{defaults};
    std::shared_ptr<FakeAudioServer> server = [] {
        auto fake = std::make_shared<FakeAudioServer>();
        fake->sourceList = {{1, QStringLiteral("usb.mic"), QStringLiteral("USB"),
                             QStringLiteral("Yeti"), false, 1, 48000},
                            {2, QStringLiteral("builtin.mic"), QStringLiteral("Wbudowany"),
                             QStringLiteral("HDA"), true, 1, 48000}};
        fake->defaultSource = QStringLiteral("builtin.mic");
        return fake;
    }();
    AudioDevices devices{server,
                         {[this] { return settings.micSelection(); },
                          [this](const AudioInputSelection &s) { settings.setMicSelection(s); }}};
    int opened = 0;
    // The third argument yields no dictation controller, which leaves togglePause without effect;
    // the fourth counts requests to open the modes.
    RecorderAppControls controls{settings, devices, [] { return nullptr; }, [this] { ++opened; }};
};

} // namespace

TEST(RecorderAppControlsTest, ReadsAndWritesTheSettingsAndDevices)
{
    AppControlsFixture f;
    EXPECT_EQ(
        f.controls.microphones(),
        (QList<RecorderMicrophone>{{QStringLiteral("usb.mic"), QStringLiteral("USB")},
                                   {QStringLiteral("builtin.mic"), QStringLiteral("Wbudowany")}}));
    EXPECT_FALSE(f.controls.selectedMicrophoneID());
    EXPECT_EQ(f.controls.currentMicrophoneName(), QStringLiteral("Wbudowany"));
    f.controls.selectMicrophone(QStringLiteral("usb.mic"));
    // The stored selection carries the fourth field of the source, whereas the microphone list
    // shows the third.
    EXPECT_EQ(f.settings.micSelection(),
              AudioInputSelection::device(QStringLiteral("usb.mic"), QStringLiteral("Yeti")));
    EXPECT_EQ(f.controls.currentMicrophoneName(), QStringLiteral("USB"));
    EXPECT_EQ(f.controls.selectedMicrophoneID(), QStringLiteral("usb.mic"));
    // Unplugged since the menu opened: the system default.
    f.controls.selectMicrophone(QStringLiteral("gone.mic"));
    EXPECT_TRUE(f.settings.micSelection().isSystemDefault());

    EXPECT_EQ(f.controls.language(), QStringLiteral("pl"));
    f.controls.setLanguage(QStringLiteral("auto"));
    EXPECT_EQ(f.settings.language(), QStringLiteral("auto"));
    EXPECT_FALSE(f.controls.autoCopy());
    // autoCopy is the inverse of restoreClipboard: switching one on switches the other off.
    f.controls.setAutoCopy(true);
    EXPECT_FALSE(f.settings.restoreClipboard());
    f.controls.setAutoCopy(false);
    EXPECT_TRUE(f.settings.restoreClipboard());
    EXPECT_TRUE(f.controls.saveTranscript());
    f.controls.setSaveTranscript(false);
    EXPECT_FALSE(f.settings.saveHistory());

    f.controls.openModes();
    f.controls.togglePause(); // no controller: nothing happens
    EXPECT_EQ(f.opened, 1);
}

TEST(RecorderAppControlsTest, ChoosingAModeFollowsTheSelectionRule)
{
    AppControlsFixture f;
    EXPECT_FALSE(f.controls.aiEnabled());
    f.controls.selectAIMode(BuiltInAIModes::englishID());
    EXPECT_TRUE(f.settings.aiEnabled());
    EXPECT_EQ(f.settings.aiActiveModeID(), BuiltInAIModes::englishID());
    f.controls.selectAIMode(std::nullopt);
    EXPECT_FALSE(f.settings.aiEnabled());
    EXPECT_EQ(f.settings.aiActiveModeID(), BuiltInAIModes::englishID()) << "kept while off";
    // A fresh random id matches no stored mode. AI is off at this point, so the check would catch
    // an unknown id switching it on.
    f.controls.selectAIMode(QUuid::createUuid());
    EXPECT_FALSE(f.settings.aiEnabled()) << "a deleted mode changes nothing";

    // A second fixture starts with unchanged settings. The language is written to the settings and
    // not through the controls, so the signal has to come from the controls watching them. More
    // than one emission is allowed.
    AppControlsFixture g;
    QSignalSpy changed(&g.controls, &RecorderWidgetControls::changed);
    g.settings.setLanguage(QStringLiteral("de"));
    EXPECT_GE(changed.count(), 1) << "rows follow changes made elsewhere";
}

// The controller's signals stand in for a take: the model only listens.
TEST(RecorderModelTest, FollowsTheControllersTakeWhileBothLive)
{
    auto controller = std::make_unique<DictationController>(DictationEnvironment{});
    LevelMeter level;
    RecorderModel model(level);
    model.setShowLivePreview(false);
    // Following copies the current state as well as listening for later changes: the false set
    // above becomes the controller's true before the test emits any signal.
    model.follow(*controller);
    EXPECT_TRUE(model.showLivePreview()) << "takes the controller's state at once";

    // The spy is created after follow, so its count covers just what the emitted signals cause.
    QSignalSpy texts(&model, &RecorderModel::partialTextChanged);
    Q_EMIT controller->phaseChanged(DictationPhase::recording);
    Q_EMIT controller->partialTextChanged(QStringLiteral("dzień"));
    Q_EMIT controller->elapsedChanged(12);
    Q_EMIT controller->showLivePreviewChanged(false);
    EXPECT_EQ(model.phase(), DictationPhase::recording);
    EXPECT_EQ(model.partialText(), QStringLiteral("dzień"));
    EXPECT_EQ(model.elapsed(), 12);
    EXPECT_FALSE(model.showLivePreview());
    Q_EMIT controller->partialTextChanged(QStringLiteral("dzień"));
    EXPECT_EQ(texts.count(), 1) << "no notice without a change";

    // Qt drops the connections when the sender is destroyed; the model must keep working without
    // it.
    controller.reset();
    model.setPhase(DictationPhase::idle); // the controller is gone: the model stands alone
    EXPECT_EQ(model.phase(), DictationPhase::idle);
}
