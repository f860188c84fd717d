// The whole settings page over real settings and the fixture's stand-ins.
#include "SettingsPageFixture.h"

#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassSlider.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Settings/AppLanguageRow.h"
#include "UI/Main/Settings/ExcludedAppsRow.h"
#include "UI/Main/Settings/LaunchAtLoginRow.h"
#include "UI/Main/Settings/MicrophoneRow.h"
#include "UI/Main/Settings/OnboardingResetRow.h"
#include "UI/Main/Settings/RetentionRow.h"
#include "UI/Main/Settings/SessionWaysRow.h"
#include "UI/Main/Settings/SettingsView.h"
#include "UI/Main/Settings/ToneSliderRow.h"
#include "UI/Main/Settings/UpdatesRow.h"
#include "UI/Main/Tools/ToolChip.h"
#include "UI/Main/Tools/ToolPage.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The shortcuts' titles carry the chord texts that services() hands to the page, so the two have
// to change together.
const QString fixChord = QStringLiteral("Popraw zaznaczony tekst: Ctrl+Alt+Super+P");
const QString noteChord = QStringLiteral("Notatka głosowa: Ctrl+Alt+Super+N");

// One switch of the page: the level it is found at, its title, the key it stores, the signal its
// change emits and the state it shows while nothing is stored.
struct ToggleCase
{
    SettingsLevel level;
    QString title;
    const char *key;
    const char *signal;
    bool initial;
};

// The basic rows come first, and among them the learning switch stands before the two shortcuts. A
// test that clicks down the list therefore meets the shortcuts with learning already off, and must
// turn it on again for the advanced rows.
const QList<ToggleCase> &toggleCases()
{
    using L = SettingsLevel;
    static const QList<ToggleCase> cases{
        {L::basic, "Dźwięki", "sounds", "soundsChanged", true},
        {L::basic, "Podgląd na żywo", "livePreview", "livePreviewChanged", true},
        {L::basic, "Zapisuj historię", "saveHistory", "saveHistoryChanged", true},
        {L::basic, "Ucz się z moich poprawek", "learning.enabled", "learningEnabledChanged", true},
        {L::basic, fixChord, "learning.fixShortcut", "learningFixShortcutChanged", true},
        {L::basic, noteChord, "notes.shortcut", "notesShortcutChanged", true},
        {L::basic, "Ukryj ikonę na pasku zadań", "menuBarOnly", "menuBarOnlyChanged", false},
        {L::advanced, "Wycisz system podczas nagrywania", "muteWhileRecording",
         "muteWhileRecordingChanged", true},
        {L::advanced, "Przywracaj schowek", "restoreClipboard", "restoreClipboardChanged", true},
        {L::advanced, "Spacja po wklejeniu", "trailingSpace", "trailingSpaceChanged", true},
        {L::advanced, "Akapity", "paragraphs", "paragraphsChanged", true},
        {L::advanced, "Pokazuj powiadomienia o nauce", "learning.notifications",
         "learningNotificationsChanged", true},
    };
    return cases;
}

QStringList actionTexts(GlassMenuValue *value)
{
    QStringList texts;
    for (const QAction *action : value->menu()->actions())
        texts.append(action->text());
    return texts;
}

// Gives the first checked entry, or nothing when none is checked, so a menu without a mark fails a
// comparison instead of crashing the test.
std::optional<QString> checkedText(GlassMenuValue *value)
{
    for (const QAction *action : value->menu()->actions()) {
        if (action->isChecked())
            return action->text();
    }
    return std::nullopt;
}

// Gives the first entry with the text and null when there is none. Where two entries share a text,
// as two microphones of one name do, the tests go by position instead.
QAction *actionNamed(GlassMenuValue *value, const QString &text)
{
    for (QAction *action : value->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void clickSegment(GlassSegmentedPicker *picker, int index)
{
    // The rectangles are in fractions of a pixel, so the centre is rounded to the whole point a
    // mouse event takes.
    const QPoint at = picker->segmentRects().at(index).center().toPoint();
    QTest::mouseClick(picker, Qt::LeftButton, {}, at);
}

// Leaves out the model and the built-in flag where a test does not care. The sources differ by
// index and uid even when their names are equal.
AudioSourceInfo source(uint32_t index, const QString &uid, const QString &name,
                       const QString &model = {}, bool builtIn = false)
{
    return {index, uid, name, model, builtIn, 1, 48000};
}

// A stand-in for a panel another page builds.
QLabel *standIn(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // A fixed height gives the panel a real extent in the column, whatever its short text would
    // ask for.
    label->setFixedHeight(160);
    return label;
}

// Adds nothing to the fixture. It only gives these tests a suite name of their own.
class SettingsViewTest : public SettingsPageFixture
{};

} // namespace

TEST_F(SettingsViewTest, EmptySettingsShowTheFirstStartStates)
{
    SettingsView *page = makePage();
    EXPECT_EQ(page->level(), SettingsLevel::basic);
    // The picker's selection is generic, so the style is compared by its number.
    EXPECT_EQ(page->backgroundPicker()->selection().toInt(), int(WindowBackgroundStyle::velmora));
    EXPECT_EQ(page->backgroundPicker()->segments().at(0).title, "Ciemny");
    for (const ToggleCase &c : toggleCases()) {
        page->setLevel(c.level);
        // The row is looked up after the level is set, since the list holds rows of both levels.
        GlassToggleRow *row = page->toggle(c.title);
        ASSERT_NE(row, nullptr) << c.title.toStdString();
        EXPECT_EQ(row->isOn(), c.initial) << c.title.toStdString();
    }
    // Nothing was written by showing them.
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    // The loop ended at the advanced level, and the two rows checked next are read at the basic
    // one.
    page->setLevel(SettingsLevel::basic);
    EXPECT_EQ(page->retentionRow()->menuValue()->value(), "Nigdy");
    EXPECT_EQ(page->microphoneRow()->menuValue()->value(), "Domyślny systemowy");
}

TEST_F(SettingsViewTest, AnUnknownStoredBackdropShowsDark)
{
    // A name that is none of the styles. The page has to fall back to the first segment rather
    // than show no selection.
    defaults.set(QStringLiteral("ui.windowBackground"), QStringLiteral("neon"));
    SettingsView *page = makePage();
    EXPECT_EQ(page->backgroundPicker()->selection().toInt(), int(WindowBackgroundStyle::velmora));

    // Choosing the third segment replaces the unknown name with a known one, and only this setting
    // may change.
    const QStringList written = changesDuring([&] { clickSegment(page->backgroundPicker(), 2); });
    EXPECT_EQ(written, QStringList{"windowBackgroundChanged"});
    EXPECT_EQ(defaults.string(QStringLiteral("ui.windowBackground")), "dusk");
}

TEST_F(SettingsViewTest, EachToggleWritesExactlyItsKeyOnce)
{
    SettingsView *page = makePage();
    for (const ToggleCase &c : toggleCases()) {
        page->setLevel(c.level);
        // The learning rows of the advanced level take clicks only while learning is on.
        if (c.level == SettingsLevel::advanced)
            settings.setLearningEnabled(true);
        // The pointer click aims at the middle of the switch, so the new level must be laid out
        // first.
        QCoreApplication::processEvents();
        GlassToggleRow *row = page->toggle(c.title);
        ASSERT_NE(row, nullptr) << c.title.toStdString();
        // The whole list of signals is compared, so a switch that also touched another setting, or
        // wrote its own twice, would fail here.
        const QStringList written = changesDuring([&] { click(row); });
        EXPECT_EQ(written, QStringList{QString::fromLatin1(c.signal)}) << c.title.toStdString();
        // The key must really be stored. The value alone could not tell a written state from one
        // that is merely the default.
        ASSERT_TRUE(defaults.contains(QString::fromLatin1(c.key))) << c.key;
        EXPECT_EQ(defaults.boolValue(QString::fromLatin1(c.key)), !c.initial) << c.key;
        EXPECT_EQ(row->isOn(), !c.initial) << c.title.toStdString();
    }
}

TEST_F(SettingsViewTest, AChangeMadeElsewhereShowsWithoutBeingWrittenBack)
{
    SettingsView *page = makePage();
    GlassToggleRow *sounds = page->toggle(QStringLiteral("Dźwięki"));
    // The page hears the change and updates its row. If that update went through the setter again
    // as another change, a second name would show in the list.
    const QStringList written = changesDuring([&] { settings.setSounds(false); });
    EXPECT_EQ(written, QStringList{"soundsChanged"});
    EXPECT_FALSE(sounds->isOn());
    // The knob moves too, at once.
    EXPECT_EQ(sounds->toggle()->progress(), 0.0);
}

TEST_F(SettingsViewTest, HistoryOffGreysTheRetentionOutAndKeepsIt)
{
    // A value other than the default "Nigdy", so keeping it can be told from resetting it.
    settings.setAudioRetentionDays(14);
    SettingsView *page = makePage();
    EXPECT_FALSE(SettingsView::isDimmed(page->retentionRow()));
    click(page->toggle(QStringLiteral("Zapisuj historię")));
    EXPECT_TRUE(SettingsView::isDimmed(page->retentionRow()));
    // Turning history off only blocks the row. The stored days and the text shown stay, so turning
    // it on again brings the user's choice back.
    EXPECT_EQ(settings.audioRetentionDays(), 14);
    EXPECT_EQ(page->retentionRow()->menuValue()->value(), "14 dniach");
    click(page->toggle(QStringLiteral("Zapisuj historię")));
    EXPECT_FALSE(SettingsView::isDimmed(page->retentionRow()));
}

TEST_F(SettingsViewTest, LearningOffGreysTheAdvancedGroupButNotTheShortcuts)
{
    SettingsView *page = makePage();
    click(page->toggle(QStringLiteral("Ucz się z moich poprawek")));
    // Both shortcuts work without learning, so they must neither be grey nor ignore a click.
    for (const QString &title : {fixChord, noteChord}) {
        GlassToggleRow *row = page->toggle(title);
        EXPECT_TRUE(row->isEnabled()) << title.toStdString();
        EXPECT_FALSE(SettingsView::isDimmed(row)) << title.toStdString();
        // The look alone would not prove that the row is usable, so it is clicked, and one signal
        // has to follow.
        const QStringList written = changesDuring([&] { click(row); });
        EXPECT_EQ(written.size(), 1) << title.toStdString();
    }

    page->setLevel(SettingsLevel::advanced);
    // The notice and the dimming are read only after the advanced level has settled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(SettingsView::isDimmed(page->learningGroup()));
    EXPECT_TRUE(page->learningOffNotice()->isVisibleTo(page));
    EXPECT_EQ(page->learningOffNotice()->label()->text(),
              "Nauka jest wyłączona w zakładce Podstawowe.");
    // Switched back on elsewhere: the page follows at once.
    settings.setLearningEnabled(true);
    EXPECT_FALSE(SettingsView::isDimmed(page->learningGroup()));
    EXPECT_FALSE(page->learningOffNotice()->isVisibleTo(page));
}

// The learning switch says everything stays on this computer only while the
// AI, which gets the learned words and the style samples, is off.
TEST_F(SettingsViewTest, TheLearningSubtitleSaysWhereWhatItLearnsGoes)
{
    settings.setAiEnabled(false);
    SettingsView *page = makePage();
    GlassToggleRow *row = page->toggle(QStringLiteral("Ucz się z moich poprawek"));
    ASSERT_NE(row, nullptr);
    const QString local = QStringLiteral("Wszystko zostaje na tym komputerze");
    // The first pass repeats the value the page was built with. The next two go on and off again,
    // so the text has to follow in both directions on a row that is already shown.
    for (const bool ai : {false, true, false}) {
        SCOPED_TRACE(ai ? "AI on" : "AI off");
        settings.setAiEnabled(ai);
        const QString subtitle = row->subtitleLabel()->text();
        // Comparing with the static function ties the row to its rule, and the two checks below
        // tie the rule to its meaning.
        EXPECT_EQ(subtitle, SettingsView::learningSubtitle(ai));
        EXPECT_EQ(subtitle.contains(local), !ai);
        EXPECT_EQ(subtitle.contains(QStringLiteral("do AI")), ai);
    }
}

TEST_F(SettingsViewTest, BothLevelsEndWithTheFooterAndOnlyBasicHasTheAccount)
{
    // The panels are set before makePage(), which passes them to the page through services().
    accountPanel = [](QWidget *parent) { return standIn(QStringLiteral("Konto"), parent); };
    QList<SettingsLevel> meetingLevels;
    meetingsPanel = [&meetingLevels](SettingsLevel level, QWidget *parent) {
        meetingLevels.append(level);
        return standIn(QStringLiteral("Spotkania"), parent);
    };
    SettingsView *page = makePage();
    // Looks the column up again on each call, because a change of level may put the footer into
    // another one. The cast relies on the footer's parent having a vertical layout.
    const auto lastChild = [page] {
        auto *column = static_cast<QVBoxLayout *>(page->footer()->parentWidget()->layout());
        return column->itemAt(column->count() - 1)->widget();
    };
    ASSERT_NE(page->accountAnchor(), nullptr);
    // The label inside shows that the anchor holds the panel built above, not just an empty place.
    EXPECT_NE(page->accountAnchor()->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(lastChild(), page->footer());
    page->setLevel(SettingsLevel::advanced);
    // A null anchor is how the page says that this level has no account panel. A caller that wants
    // to scroll there has to change the level first.
    EXPECT_EQ(page->accountAnchor(), nullptr);
    EXPECT_EQ(lastChild(), page->footer());
    // The panel is built once for each level visited, in the order of the visits, and is told
    // which level it is for.
    EXPECT_EQ(meetingLevels, (QList<SettingsLevel>{SettingsLevel::basic, SettingsLevel::advanced}));
    EXPECT_NE(page->meetingsPanel(), nullptr);
}

TEST_F(SettingsViewTest, AnAccountRequestAtTheAdvancedLevelBringsTheAccountPanelUpOnce)
{
    accountPanel = [](QWidget *parent) { return standIn(QStringLiteral("Konto"), parent); };
    SettingsView *page = makePage();
    page->setLevel(SettingsLevel::advanced);
    QScrollBar *bar = page->page()->scrollArea()->verticalScrollBar();
    // The bar's maximum is only right once the advanced level is laid out.
    QCoreApplication::processEvents();
    bar->setValue(bar->maximum());
    // Without overflow the bar would rest at 0, and the scroll up to the panel would prove
    // nothing.
    ASSERT_GT(bar->value(), 0);

    outside.anchor = SettingsAnchor::account;
    // The level changes within the signal and is checked without waiting. The request is consumed
    // and the page scrolled later, so those checks wait.
    Q_EMIT outside.changed();
    EXPECT_EQ(page->level(), SettingsLevel::basic);
    EXPECT_EQ(page->levelPicker()->level(), SettingsLevel::basic);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outside.anchorConsumed == 1; }));
    QWidget *content = page->page()->scrollArea()->widget();
    // Measured anew at each poll, in the content's coordinates, which are also the bar's. A
    // position taken once could go stale while the basic level is still being laid out.
    const auto top = [&] { return page->accountAnchor()->mapTo(content, QPoint()).y(); };
    // The scroll's spring moves at most 50 ms a frame, so a starved machine
    // needs many frames to bring it to rest: a generous bound.
    constexpr int springBound = 20000;
    EXPECT_TRUE(TestSupport::waitUntil([&] { return bar->value() == top(); }, springBound))
        << bar->value() << " " << top() << " " << bar->maximum();
    EXPECT_EQ(outside.anchor, std::nullopt);

    // At the basic level, scrolled to the bottom: up to the panel, level kept.
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), top());
    // The same request made a second time has to work again, which it could not if the page
    // remembered the first as done.
    outside.anchor = SettingsAnchor::account;
    Q_EMIT outside.changed();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outside.anchorConsumed == 2; }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return bar->value() == top(); }, springBound))
        << bar->value() << " " << top() << " " << bar->maximum();
    EXPECT_EQ(page->level(), SettingsLevel::basic);

    // The cleared request does not pull a later choice back.
    clickSegment(page->levelPicker()->picker(), 1);
    // Time for a late reaction to show itself. Without the wait, the checks below would pass
    // before a wrong jump back could happen.
    QTest::qWait(50);
    EXPECT_EQ(page->level(), SettingsLevel::advanced);
    EXPECT_EQ(outside.anchorConsumed, 2);
}

TEST_F(SettingsViewTest, ARequestMadeBeforeThePageExistsIsConsumedWhenItShows)
{
    // No signal is emitted for this one: nobody listens yet, so the page has to read the anchor by
    // itself.
    outside.anchor = SettingsAnchor::account;
    SettingsView *page = makePage();
    EXPECT_EQ(page->level(), SettingsLevel::basic);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outside.anchorConsumed == 1; }));
    EXPECT_EQ(outside.anchor, std::nullopt);
    // Shown again: no request, nothing happens.
    page->hide();
    page->show();
    // A wait for something that should not happen, so it is a fixed time and not a condition.
    QTest::qWait(20);
    EXPECT_EQ(outside.anchorConsumed, 1);
    // The login item is read again each time the page is shown, here once by makePage() and once
    // by show().
    EXPECT_EQ(outside.loginRefreshes, 2);
}

TEST_F(SettingsViewTest, TheLidNoticeFollowsTheLid)
{
    SettingsView *page = makePage();
    EXPECT_FALSE(page->lidNotice()->isVisibleTo(page));
    // Only the file is written. The news travels through the lid watch to the page, so the result
    // is waited for.
    setLid(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page->lidNotice()->isVisibleTo(page); }));
    EXPECT_EQ(page->lidNotice()->label()->text(),
              "Pokrywa jest zamknięta: wbudowany mikrofon jest pomijany.");
    setLid(false);
    // The way back is checked as well, since a notice that only ever appears would pass the first
    // half.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !page->lidNotice()->isVisibleTo(page); }));
}

TEST_F(SettingsViewTest, TheMicrophoneMenuKeepsAnUnpluggedChoiceAndNamesTheFallback)
{
    // The last two sources share both name and model and differ only in index and uid, so nothing
    // but the uid can tell which of them was chosen.
    server->sourceList = {source(1, "alsa_input.pci", "Mikrofon", "HDA", true),
                          source(2, "usb.one", "USB", "Yeti"), source(3, "usb.two", "USB", "Yeti")};
    server->defaultSource = QStringLiteral("alsa_input.pci");
    settings.setMicSelection(AudioInputSelection::device("usb.two", "Yeti"));
    SettingsView *page = makePage();
    MicrophoneRow *row = page->microphoneRow();
    // Two inputs of one name: both listed, in the server's order.
    EXPECT_EQ(actionTexts(row->menuValue()),
              (QStringList{"Domyślny systemowy", "Mikrofon", "USB", "USB"}));
    // Position 3 is the second "USB", the one stored as usb.two. A lookup by text would find its
    // twin at position 2.
    EXPECT_EQ(row->menuValue()->menu()->actions().at(3)->isChecked(), true);
    EXPECT_EQ(row->row()->subtitleLabel()->text(), "Teraz nagrywa: USB");

    // Takes usb.two away. The change is noticed only through the notification, not by editing the
    // list.
    server->sourceList.pop_back();
    server->notify(AudioServer::Change::Sources);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return row->menuValue()->value() == "Zapisany mikrofon (niepodłączony)"; }));
    EXPECT_EQ(checkedText(row->menuValue()), "Zapisany mikrofon (niepodłączony)");
    // The default, "Mikrofon", the remaining "USB" and the saved one that is gone: the missing
    // choice keeps an entry, so the menu still has something to check.
    EXPECT_EQ(actionTexts(row->menuValue()).size(), 4);
    // Same model: the twin records now.
    EXPECT_EQ(row->row()->subtitleLabel()->text(), "Teraz nagrywa: USB");

    QAction *checked = actionNamed(row->menuValue(), "Zapisany mikrofon (niepodłączony)");
    // Picking what is already chosen writes nothing, even while its device is missing. The choice
    // survives and can match again later.
    EXPECT_TRUE(changesDuring([&] { checked->trigger(); }).isEmpty());

    // The same uid comes back, so the saved choice finds its device without the user doing
    // anything.
    server->sourceList.push_back(source(3, "usb.two", "USB", "Yeti"));
    server->notify(AudioServer::Change::Sources);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return row->menuValue()->value() == "USB"; }));
    EXPECT_FALSE(actionTexts(row->menuValue()).contains("Zapisany mikrofon (niepodłączony)"));

    EXPECT_EQ(
        changesDuring([&] { actionNamed(row->menuValue(), "Domyślny systemowy")->trigger(); }),
        QStringList{"micSelectionChanged"});
    // From here the server's default source decides, which is alsa_input.pci, and so the subtitle
    // names "Mikrofon".
    EXPECT_EQ(settings.micSelection(), AudioInputSelection::systemDefault());
    EXPECT_EQ(row->row()->subtitleLabel()->text(), "Teraz nagrywa: Mikrofon");
}

TEST_F(SettingsViewTest, NoInputsLeavesTheDefaultEntryAndNoSubtitle)
{
    SettingsView *page = makePage();
    MicrophoneRow *row = page->microphoneRow();
    // The fake server has no sources here, and the default entry does not depend on there being
    // one.
    EXPECT_EQ(actionTexts(row->menuValue()), QStringList{"Domyślny systemowy"});
    EXPECT_EQ(checkedText(row->menuValue()), "Domyślny systemowy");
    // The label exists but is hidden. With nothing to record from there is no name to show.
    EXPECT_FALSE(row->row()->subtitleLabel()->isVisibleTo(row));
    // Re-picking the checked default stores nothing, not even the default.
    EXPECT_TRUE(
        changesDuring([&] { row->menuValue()->menu()->actions().at(0)->trigger(); }).isEmpty());
    // The key stays absent, so "never chosen" is not turned into an explicit choice of the
    // default.
    EXPECT_FALSE(defaults.contains(QStringLiteral("mic.selection")));
}

// Tests the row's static rules without a page or a server: how a choice is named against a list of
// inputs, and when it counts as missing.
TEST(MicrophoneRowRulesTest, NamesTheSavedChoice)
{
    using Input = AudioDevices::Input;
    const QList<Input> inputs{{1, "a", "Model A", "Mikrofon A", true},
                              {2, "b", "Model B", "Mikrofon B", false}};
    struct Case
    {
        AudioInputSelection selection;
        QString name;
        bool missing;
    };
    // The last case has the model of input b but a uid nobody has, so it is missing. The case
    // before it has the right uid and a wrong model, and is found.
    const Case cases[] = {
        {AudioInputSelection::systemDefault(), "Domyślny systemowy", false},
        {AudioInputSelection::device("b", "Model B"), "Mikrofon B", false},
        // The uid alone decides.
        {AudioInputSelection::device("b", "Inny model"), "Mikrofon B", false},
        {AudioInputSelection::device("c", "Model B"), "Zapisany mikrofon (niepodłączony)", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MicrophoneRow::selectionName(c.selection, inputs), c.name);
        EXPECT_EQ(MicrophoneRow::missingSelection(c.selection, inputs).has_value(), c.missing);
        if (c.missing) {
            // What comes back is the saved choice itself, so the menu's extra entry can stand for
            // exactly that.
            EXPECT_EQ(*MicrophoneRow::missingSelection(c.selection, inputs), c.selection);
        }
    }
    // No recording input gives no subtitle at all, rather than an empty one.
    EXPECT_EQ(MicrophoneRow::subtitle(std::nullopt), std::nullopt);
    EXPECT_EQ(MicrophoneRow::subtitle(inputs.at(0)), "Teraz nagrywa: Mikrofon A");
}

TEST_F(SettingsViewTest, ToneSlidersShowTheClampedValueAndWriteEveryStep)
{
    // Both values lie outside their sliders' ranges: 90 is shown as 40, the upper end, and -5 as
    // 0, the lower.
    defaults.set(QStringLiteral("ui.backgroundDim"), 90);
    defaults.set(QStringLiteral("ui.panelSmoke"), -5);
    SettingsView *page = makePage();
    page->setLevel(SettingsLevel::advanced);
    EXPECT_EQ(page->dimSlider()->valueLabel()->text(), "40%");
    EXPECT_EQ(page->dimSlider()->slider()->value(), 40);
    EXPECT_EQ(page->smokeSlider()->valueLabel()->text(), "0%");

    GlassSlider *slider = page->dimSlider()->slider();
    // On a range of 0 to 40 the fractions give 20, 21, 22 and 0. Each differs from the one before,
    // beginning from 40, so four steps make four writes.
    QStringList written = changesDuring([&] {
        for (const double fraction : {0.5, 0.525, 0.55, 0.0})
            slider->setFraction(fraction);
    });
    EXPECT_EQ(written, QStringList(4, QStringLiteral("backgroundDimChanged")));
    EXPECT_EQ(defaults.integer(QStringLiteral("ui.backgroundDim")), 0);
    EXPECT_EQ(page->dimSlider()->valueLabel()->text(), "0%");

    written = changesDuring([&] { page->smokeSlider()->slider()->setFraction(1.0); });
    // The full fraction stores 50, so this slider's upper end is not the 40 of the other one.
    EXPECT_EQ(written, QStringList{"panelSmokeChanged"});
    EXPECT_EQ(defaults.integer(QStringLiteral("ui.panelSmoke")), 50);
}

TEST_F(SettingsViewTest, RetentionKeepsAnOddStoredValueSelectableAndStoresNever)
{
    // 3 is not among the offered periods. It is kept as an extra last entry, so the menu can show
    // what is really in force.
    settings.setAudioRetentionDays(3);
    SettingsView *page = makePage();
    GlassMenuValue *menu = page->retentionRow()->menuValue();
    EXPECT_EQ(actionTexts(menu), (QStringList{"Nigdy", "7 dniach", "14 dniach", "30 dniach",
                                              "90 dniach", "3 dniach"}));
    EXPECT_EQ(checkedText(menu), "3 dniach");
    actionNamed(menu, "30 dniach")->trigger();
    EXPECT_EQ(settings.audioRetentionDays(), 30);
    // The odd entry goes away with its value, which leaves the five regular ones.
    EXPECT_EQ(actionTexts(menu).size(), 5);
    EXPECT_EQ(checkedText(menu), "30 dniach");
    actionNamed(menu, "Nigdy")->trigger();
    // "Nigdy" is stored as an explicit 0 and not by removing the key, so the presence is checked
    // before the value.
    ASSERT_TRUE(defaults.contains(QStringLiteral("audioRetentionDays")));
    EXPECT_EQ(defaults.integer(QStringLiteral("audioRetentionDays")), 0);
}

TEST_F(SettingsViewTest, TheLanguageRowStoresTheChoiceAndOffersTheRelaunch)
{
    struct Case
    {
        QStringList system;
        QString systemTitle;
    };
    // The system entry names the first of the system's languages that the program has: de-DE is
    // passed over for en-GB. When none fits, it says Polish.
    const Case cases[] = {{{"de-DE", "en-GB"}, "Jak w systemie (English)"},
                          {{"de-DE"}, "Jak w systemie (Polski)"},
                          {{"pl-PL", "en-US"}, "Jak w systemie (Polski)"}};
    for (const Case &c : cases) {
        systemLanguages = c.system;
        // services() is called again in each pass, so the row gets the languages set just above.
        AppLanguageRow row(services().language, [] {});
        EXPECT_EQ(actionTexts(row.menuValue()), (QStringList{c.systemTitle, "Polski", "English"}));
        EXPECT_EQ(row.menuValue()->value(), c.systemTitle);
    }

    systemLanguages = {QStringLiteral("pl-PL")};
    SettingsView *page = makePage();
    AppLanguageRow *row = page->languageRow();
    // Nothing is chosen yet and the running language is the system's, so there is nothing to
    // relaunch for.
    EXPECT_FALSE(row->noticeRow()->isVisibleTo(page));
    actionNamed(row->menuValue(), "English")->trigger();
    // "en" is stored while the program runs in "pl", and that difference brings the notice up.
    EXPECT_EQ(defaults.stringList(QStringLiteral("AppleLanguages")), QStringList{"en"});
    EXPECT_TRUE(row->noticeRow()->isVisibleTo(page));
    EXPECT_EQ(row->noticeLine()->label()->text(),
              "Nowy język pojawi się po ponownym uruchomieniu Velmora.");
    row->relaunchButton()->click();
    EXPECT_EQ(outside.relaunches, 1);

    // A relaunch would cut a recording short, so the button is blocked and the line says why. The
    // row learns of it through changed, not by asking again.
    outside.recording = true;
    Q_EMIT outside.changed();
    EXPECT_EQ(row->noticeLine()->label()->text(),
              "Nowy język po ponownym uruchomieniu. Najpierw zakończ nagrywanie.");
    EXPECT_FALSE(row->relaunchButton()->isEnabled());
    outside.recording = false;
    Q_EMIT outside.changed();
    EXPECT_TRUE(row->relaunchButton()->isEnabled());

    actionNamed(row->menuValue(), "Polski")->trigger();
    // An explicit "pl" is still a stored choice, but it equals the running language, so the notice
    // goes.
    EXPECT_EQ(defaults.stringList(QStringLiteral("AppleLanguages")), QStringList{"pl"});
    EXPECT_FALSE(row->noticeRow()->isVisibleTo(page));
    actionNamed(row->menuValue(), "Jak w systemie (Polski)")->trigger();
    // Following the system is the absence of the key. With pl-PL it leads to the running language
    // again, and no notice is due.
    EXPECT_FALSE(defaults.contains(QStringLiteral("AppleLanguages")));
    EXPECT_FALSE(row->noticeRow()->isVisibleTo(page));
}

TEST_F(SettingsViewTest, TheOnboardingResetWritesTheStepBeforeTheFlag)
{
    // A finished onboarding that stopped at another step, so both writes of the reset are real
    // changes and emit their signals.
    settings.setOnboardingDone(true);
    settings.setOnboardingStep(QStringLiteral("tryIt"));
    SettingsView *page = makePage();
    page->setLevel(SettingsLevel::advanced);
    OnboardingResetRow *row = page->onboardingRow();
    ASSERT_NE(row->button(), nullptr);
    EXPECT_EQ(row->badge(), nullptr);
    QStringList order;
    // Both slots append to one list, which keeps the order between the two signals.
    // changesDuring() groups names by signal and could not show it.
    QObject::connect(&settings, &AppSettings::onboardingStepChanged, &window,
                     [&] { order.append(settings.onboardingStep()); });
    QObject::connect(&settings, &AppSettings::onboardingDoneChanged, &window,
                     [&] { order.append(settings.onboardingDone() ? "done" : "due"); });
    row->button()->click();
    // The step is already "welcome" when the flag changes, so whoever reacts to the flag reads the
    // step to start from and not the old "tryIt".
    EXPECT_EQ(order, (QStringList{"welcome", "due"}));
    // The badge takes the button's place, so the button has to be asked for again after the click
    // and not kept in a variable.
    EXPECT_EQ(row->button(), nullptr);
    ASSERT_NE(row->badge(), nullptr);
    EXPECT_EQ(row->badge()->title(), "Zaplanowane");
}

TEST_F(SettingsViewTest, TheFooterShowsTheVersionLineAndCutsALongPathInTheMiddle)
{
    outside.updates.versionLine = QStringLiteral("Wersja ?");
    // Forty letters in the middle make the path long enough to be cut, while the folder names at
    // both ends stay recognisable.
    dataDirectory = QStringLiteral("/home/anna/") + QString(40, u'x') + QStringLiteral("/Velmora");
    SettingsView *page = makePage();
    VersionFooter *footer = page->footer();
    EXPECT_EQ(footer->versionText(), "Wersja ?");
    MiddleElidedLabel *data = footer->dataLabel();
    EXPECT_EQ(data->fullText(), "Dane: " + dataDirectory);
    // Half the width of the full text forces a cut in any font, where a fixed number of pixels
    // might not.
    data->resize(data->fontMetrics().horizontalAdvance(data->fullText()) / 2, data->height());
    QCoreApplication::processEvents();
    EXPECT_TRUE(data->text().startsWith("Dane: /home")) << data->text().toStdString();
    EXPECT_TRUE(data->text().endsWith("/Velmora")) << data->text().toStdString();
    EXPECT_TRUE(data->text().contains(u'…')) << data->text().toStdString();

    // A copy of the shortened line is the whole folder, never its "…" form.
    QGuiApplication::clipboard()->clear();
    // Selects all that is visible, so the copy that follows starts from the shortened text.
    data->setSelection(0, int(data->text().size()));
    QTest::keySequence(data, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dataDirectory);
    // Emptied between the two ways of copying, so the second cannot pass on what the first left
    // behind.
    QGuiApplication::clipboard()->clear();
    data->copyFull(); // the context menu's one action
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dataDirectory);
}

TEST_F(SettingsViewTest, TheUpdatesRowFollowsTheCheckerInItsFourStates)
{
    // The last field counts the checks that one press of the button must cause, which is 0 where
    // the button is disabled.
    struct Case
    {
        const char *what;
        UpdatesState state;
        bool hasButton;
        bool buttonEnabled;
        int checksAfterPress;
    };
    const QString line = QStringLiteral("Wersja 1.4.2 (57)");
    // Of the configured states, only a checker that has started and cannot check now disables the
    // button. Before the start it stays enabled.
    const Case cases[] = {
        {"not configured", {false, line, false, false, false}, false, false, 0},
        // Pressing is allowed and does what the checker does before it started: nothing.
        {"configured, not started", {true, line, false, false, true}, true, true, 1},
        {"started, a check possible", {true, line, true, true, true}, true, true, 1},
        {"started, checking", {true, line, true, false, true}, true, false, 0},
    };
    for (const Case &c : cases) {
        outside.updates = c.state;
        outside.checks = 0;
        UpdatesRow row(services().updates);
        ASSERT_EQ(row.checkButton() != nullptr, c.hasButton) << c.what;
        EXPECT_EQ(row.automaticRow() != nullptr, c.hasButton) << c.what;
        if (!c.hasButton) {
            // Without a configured updater there is neither a button nor a switch, and the
            // subtitle explains it in place of the version.
            EXPECT_EQ(row.versionRow()->subtitleLabel()->text(),
                      "Aktualizacje będą dostępne w wersji publicznej.");
            continue;
        }
        EXPECT_EQ(row.versionRow()->subtitleLabel()->text(), line) << c.what;
        EXPECT_EQ(row.checkButton()->isEnabled(), c.buttonEnabled) << c.what;
        // click() on a disabled button does nothing, so the count also proves that the row passes
        // no check on while one is running.
        row.checkButton()->click();
        EXPECT_EQ(outside.checks, c.checksAfterPress) << c.what;
    }

    // A check ends: the button comes back without any action.
    UpdatesRow row(services().updates);
    // The state is still that of the last case, a check in progress.
    EXPECT_FALSE(row.checkButton()->isEnabled());
    outside.updates.canCheckNow = true;
    Q_EMIT outside.changed();
    EXPECT_TRUE(row.checkButton()->isEnabled());
    click(row.automaticRow());
    click(row.automaticRow());
    // Automatic checks were on, so the first click writes false. The second writes true only if
    // the row has taken over the new state in between.
    EXPECT_EQ(outside.automaticWrites, (QList<bool>{false, true}));
}

TEST_F(SettingsViewTest, TheLoginRowShowsWhatWasReadBackAndOneNote)
{
    struct Case
    {
        const char *what;
        LoginItemState state;
        bool on;
        bool enabled;
        std::optional<InlineStatus> note;
    };
    // The advice is neutral in tone, being a hint about where the program is installed and not the
    // report of a failure.
    const InlineStatus move{
        QStringLiteral("Przenieś Velmora do /usr, /opt albo ~/.local, aby włączyć tę opcję."),
        InlineStatus::Tone::neutral};
    // The note has one place and two possible reasons. Of these, the location comes first: with
    // both present, the stored error is not shown.
    const Case cases[] = {
        {"not registered", {false, false, std::nullopt}, false, true, std::nullopt},
        {"enabled", {true, false, std::nullopt}, true, true, std::nullopt},
        {"outside the prefixes", {false, true, std::nullopt}, false, false, move},
        // The move note wins over a stored error.
        {"outside, with an error",
         {false, true, QStringLiteral("Brak dostępu")},
         false,
         false,
         move},
        {"failed change",
         {false, false, QStringLiteral("Brak dostępu")},
         false,
         true,
         InlineStatus{QStringLiteral("Brak dostępu"), InlineStatus::Tone::error}},
    };
    for (const Case &c : cases) {
        outside.login = c.state;
        LaunchAtLoginRow row(services().loginItem);
        EXPECT_EQ(row.toggleRow()->isOn(), c.on) << c.what;
        // A failed change leaves the switch usable, so the user can try again. Only the location
        // disables it.
        EXPECT_EQ(row.toggleRow()->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(row.noteLine()->status(), c.note) << c.what;
        // The row and the static rule have to agree in each case, so the rule can be relied on
        // without building a row.
        EXPECT_EQ(LaunchAtLoginRow::note(c.state), c.note) << c.what;
    }
}

TEST_F(SettingsViewTest, ExcludedAppsArePickedFromTheMenusEntriesAndRemovedByTheirChips)
{
    const auto app = [](const QByteArray &name) {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/usr/bin/x\n";
    };
    // The same file name lies in both directories. The one under the user's own data directory
    // wins, so the list says "Notes" and not "Old Notes".
    TestSupport::writeFile(dir.file("home/applications/org.example.Notes.desktop"), app("Notes"));
    TestSupport::writeFile(dir.file("data/applications/org.example.Notes.desktop"),
                           app("Old Notes"));
    TestSupport::writeFile(dir.file("data/applications/zeta.desktop"), app("Zeta"));
    TestSupport::writeFile(dir.file("data/applications/alpha.desktop"), app("Alpha"));
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", dir.file("home").toUtf8());
    qputenv("XDG_DATA_DIRS", dir.file("data").toUtf8());
    // The guard puts the variables back even when an assertion leaves the test early. Otherwise
    // later tests in the process would look for programs in this scratch directory.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", home);
        qputenv("XDG_DATA_DIRS", dirs);
    });
    // One id that has an entry and one that has none, as after a program was removed.
    settings.setLearningExcludedApps({"org.example.Notes", "com.gone.App"});
    SettingsView *page = makePage();
    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    ExcludedAppsRow *row = page->excludedAppsRow();
    const auto chipTexts = [row] {
        QStringList texts;
        for (ToolChip *chip : row->chips())
            texts.append(chip->label()->text());
        return texts;
    };
    // An id no installed entry has is shown as it is.
    EXPECT_EQ(chipTexts(), (QStringList{"Notes", "com.gone.App"}));

    row->addButton()->click();
    ExcludedAppPicker *picker = row->picker();
    ASSERT_NE(picker, nullptr);
    QListWidget *list = picker->list();
    // Four files but three programs, since the two Notes entries share an id.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Alpha");
    EXPECT_EQ(list->item(1)->text(), "Notes");
    // Nothing is selected yet, so there is nothing to confirm.
    EXPECT_FALSE(picker->confirmButton()->isEnabled());
    // Chosen in reverse; added in the list's order, the one already there once.
    for (int index : {2, 1, 0})
        list->item(index)->setSelected(true);
    picker->confirmButton()->click();
    // The existing ids keep their places, and the new ones follow in the list's order. Notes was
    // selected too but is already excluded, so it is not added again.
    EXPECT_EQ(settings.learningExcludedApps(),
              (QStringList{"org.example.Notes", "com.gone.App", "alpha", "zeta"}));
    EXPECT_EQ(chipTexts(), (QStringList{"Notes", "com.gone.App", "Alpha", "Zeta"}));

    // Cancelling writes nothing.
    row->addButton()->click();
    ASSERT_TRUE(TestSupport::waitUntil([row] { return row->picker() != nullptr; }));
    // Something is selected before the cancel. With an empty selection, writing nothing would be
    // no proof.
    row->picker()->list()->item(0)->setSelected(true);
    EXPECT_TRUE(changesDuring([row] { row->picker()->reject(); }).isEmpty());

    // The second chip is com.gone.App: an id without an installed program can still be removed.
    Q_EMIT row->chips().at(1)->removeRequested();
    EXPECT_EQ(settings.learningExcludedApps(), (QStringList{"org.example.Notes", "alpha", "zeta"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(chipTexts(), (QStringList{"Notes", "Alpha", "Zeta"}));
    settings.setLearningExcludedApps({});
    // With no chips left the area is hidden, so it does not leave a gap in the row.
    EXPECT_FALSE(row->chipArea()->isVisibleTo(row));
}

TEST_F(SettingsViewTest, ManyExcludedAppsWrapIntoLinesThePageMakesRoomFor)
{
    QStringList ids;
    // Fourteen long names cannot fit side by side in a window 900 pixels wide, so they have to
    // wrap.
    for (int index = 0; index < 14; ++index)
        ids.append(QStringLiteral("com.example.LongApplicationName%1").arg(index));
    settings.setLearningExcludedApps(ids);
    SettingsView *page = makePage();
    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    QWidget *area = page->excludedAppsRow()->chipArea();
    const QList<ToolChip *> chips = page->excludedAppsRow()->chips();
    ASSERT_EQ(chips.size(), ids.size());
    // Several lines at this width, every chip inside the area the page gave.
    EXPECT_GT(chips.last()->geometry().top(), chips.first()->geometry().bottom());
    // A chip's geometry is in the coordinates of its parent, the area, so it can be compared with
    // the area's own rectangle. A chip outside would be cut off.
    for (ToolChip *chip : chips)
        EXPECT_TRUE(area->rect().contains(chip->geometry())) << chip->objectName().toStdString();
}

// In a Wayland session the shortcut panel says how each way works here and
// shows the binds of the key in force, following a change of the key.
TEST_F(SettingsViewTest, WaylandSessionShowsItsWaysAndTheBindLinesOfTheCurrentKey)
{
    // The callbacks for adding a shortcut and for reading devices are left empty. This test needs
    // only the texts and the bind lines.
    sessionWays = {true, QStringLiteral("sway-binds"), QStringLiteral("none"),
                   QStringLiteral("wlr-data-control"), [](const Hotkey &hotkey) {
                       return QStringList{QStringLiteral("press ") + hotkey.displayName(),
                                          QStringLiteral("release ") + hotkey.displayName()};
                   }};
    SettingsView *page = makePage();
    show(page);
    auto *row = page->findChild<SessionWaysRow *>(QStringLiteral("sessionWays"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisibleTo(page));
    const QString key = settings.hotkey().displayName();
    // The lines returned for the key are joined by a line break, in the order in which they came.
    EXPECT_EQ(row->lines(), QStringLiteral("press %1\nrelease %1").arg(key));
    QStringList texts;
    // The typing text may be in any of the row's labels, so they are all gathered and the test
    // does not depend on their order.
    for (const GlassLabel *label : row->findChildren<GlassLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(SessionWaysRow::typingText(sessionWays)));
    EXPECT_TRUE(SessionWaysRow::typingText(sessionWays).contains(QStringLiteral("Ctrl+V")));

    const Hotkey chord{Hotkey::Kind::key, 2, Hotkey::control | Hotkey::shift};
    settings.setHotkey(chord);
    // The lines follow the new key at once, on the same row and without events being processed.
    EXPECT_EQ(row->lines(), QStringLiteral("press %1\nrelease %1").arg(chord.displayName()));
}

TEST_F(SettingsViewTest, X11SessionShowsNoSessionWays)
{
    SettingsView *page = makePage();
    show(page);
    auto *row = page->findChild<SessionWaysRow *>(QStringLiteral("sessionWays"));
    ASSERT_NE(row, nullptr);
    // The row is built in this session too and merely hidden. A test for a missing row would
    // therefore be wrong here.
    EXPECT_FALSE(row->isVisibleTo(page));
}
