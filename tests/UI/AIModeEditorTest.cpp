/*
 * Exercises the mode editor sheet and the panel inside it that tries a mode out. The sheet tests
 * fill in the fields, then check the draft, the messages and what the save callback receives. The
 * run tests send requests through a real Enhancer to a fake chat service, whose handler moves the
 * clock the engine reads, so the measured times are exact. The last two tests open the sheet
 * through AIModesPanel and close it while a request is still running.
 */
#include "UI/Main/Modes/AIModeDeadlineStepper.h"
#include "UI/Main/Modes/AIModeEditorSheet.h"
#include "UI/Main/Modes/AIModeSymbols.h"
#include "UI/Main/Modes/AIModeTestPanel.h"
#include "UI/Main/Modes/AIModesPanel.h"

#include "App/Settings/AppSettings.h"
#include "Enhancement/BuiltInAIModes.h"
#include "Enhancement/Enhancer.h"
#include "Enhancement/ReasoningPolicy.h"
#include "Networking/HTTP.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassCard.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Main/Tools/ToolTextArea.h"

#include "../Enhancement/FakeChatService.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include "support/StallingHttpPeer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// One call of the sheet's save callback, with the arguments it was given.
struct Saved
{
    AIMode mode;
    bool isNew;
};

// An editor sheet with an empty ModeTester that records what it saves. The callback holds this
// object's address, so a Sheet must stay where it was built. The list is declared before the
// sheet, so it exists before the callback can run and outlives the sheet.
struct Sheet
{
    explicit Sheet(AIModeEditorRequest request)
        : sheet(std::move(request), ModeTester{}, [this](const AIMode &m, bool n) {
            saved.push_back({m, n});
        })
    {}
    void setName(const QString &name)
    {
        // QLineEdit::setText does not emit textEdited, which Qt keeps for edits by the user, so
        // the signal is sent by hand to follow the path of typing.
        sheet.nameField()->setText(name);
        Q_EMIT sheet.nameField()->textEdited(name);
    }
    void setPrompt(const QString &prompt) { sheet.promptArea()->setText(prompt); }
    std::vector<Saved> saved;
    AIModeEditorSheet sheet;
};

TEST(AIModeEditorSheet, ANewModeOpensBlankWithItsTemplate)
{
    Sheet s(AIModeEditorRequest::make(BuiltInAIModes::newUserMode(), true));
    EXPECT_EQ(s.sheet.titleLabel()->text(), QStringLiteral("Nowy tryb"));
    EXPECT_EQ(s.sheet.saveButton()->text(), QStringLiteral("Dodaj tryb"));
    // A mode without a name shows one space here, not an empty text.
    EXPECT_EQ(s.sheet.subtitleLabel()->text(), QStringLiteral(" "));
    EXPECT_EQ(s.sheet.draft().kind, AIModeKind::rewrite);
    EXPECT_DOUBLE_EQ(s.sheet.draft().deadlineSeconds, 6);
    EXPECT_EQ(s.sheet.symbolGrid()->selection(), QStringLiteral("wand.and.stars"));
    EXPECT_EQ(s.sheet.builtInBadge(), nullptr);
    // The sheet is not shown in this test, so isVisible would be false for all its parts.
    // isVisibleTo asks whether the part would appear if the sheet did.
    EXPECT_FALSE(s.sheet.dictionaryHint()->isVisibleTo(&s.sheet));
    EXPECT_FALSE(s.sheet.restoreButton()->isVisibleTo(&s.sheet));
    // Removing the marker shows the hint at once.
    QString prompt = s.sheet.draft().prompt;
    // QString::replace changes the local copy and returns it; the draft itself changes only
    // through the text area.
    s.setPrompt(prompt.replace(QStringLiteral("{DICTIONARY}"), QString()));
    EXPECT_TRUE(s.sheet.dictionaryHint()->isVisibleTo(&s.sheet));
    s.setName(QStringLiteral("Post"));
    EXPECT_EQ(s.sheet.subtitleLabel()->text(), QStringLiteral("Post"));
}

// In a window too short for the ideal sheet the symbols stand beside their
// title and the prompt is in sight when the sheet opens; a tall window
// keeps them under it.
TEST(AIModeEditorSheet, AShortWindowShowsThePromptWhenItOpens)
{
    // The two heights stand on either side of the point where the layout changes: 640 puts the
    // symbols beside their title, 800 under it.
    for (const int height : {640, 800}) {
        SCOPED_TRACE(height);
        QWidget window;
        window.resize(920, height);
        window.show();
        AIModeEditorSheet sheet(AIModeEditorRequest::make(BuiltInAIModes::email(), false),
                                ModeTester{}, {}, &window);
        sheet.show();
        // Pending show and layout events have to run first, or the positions read below would not
        // be the final ones.
        QCoreApplication::processEvents();
        // Gives a widget's top edge in the sheet's coordinates, so that widgets with different
        // parents can be compared.
        const auto top = [&](const QWidget *widget) {
            return widget->mapTo(&sheet, QPoint(0, 0)).y();
        };
        const QWidget *row = sheet.symbolGrid()->parentWidget();
        // The type of the grid's parent tells the layouts apart: it is a GlassRow just when the
        // symbols stand beside the title.
        const bool beside = qobject_cast<const GlassRow *>(row) != nullptr;
        EXPECT_EQ(beside, height == 640);
        const QWidget *prompt = sheet.promptArea();
        const QAbstractScrollArea *view = nullptr;
        // Climbs from the prompt to the nearest scroll area around it; the loop ends at the first
        // match or when the parents run out.
        for (const QWidget *up = prompt->parentWidget(); up && !view; up = up->parentWidget())
            view = qobject_cast<const QAbstractScrollArea *>(up);
        ASSERT_TRUE(view);
        // The lower edge of what can be seen without scrolling. Content below it exists but is out
        // of sight.
        const int bottom = top(view->viewport()) + view->viewport()->height();
        // Some lines of the prompt at least, when the sheet is short.
        if (height == 640) {
            // The top of the prompt plus three lines of its own font must end above that edge.
            // Nothing is asked of the position in the tall window.
            EXPECT_LT(top(prompt) + 3 * prompt->fontMetrics().lineSpacing(), bottom);
        }
    }
}

// Opens a sheet on each stored mode and checks that the static validation and the widgets tell the
// same story: message line, save button, shortcut, dictionary hint and subtitle.
TEST(AIModeEditorSheet, ValidationNamesTheFirstMissingField)
{
    struct Case
    {
        const char *name;
        const char *prompt;
        const char *message; // none: may be saved
        bool hint;
        const char *subtitle;
    };
    // The name is checked before the prompt, and text of white space alone counts as missing. The
    // marker is case-sensitive, so "{dictionary}" brings up the hint. The hint does not block
    // saving, and a blank prompt does not show it, although the marker is missing there too. The
    // subtitle is trimmed: "  Post  " reads "Post".
    const Case cases[] = {
        {"", "", "Podaj nazwę trybu.", false, " "},
        {"   ", "Coś {DICTIONARY}", "Podaj nazwę trybu.", false, " "},
        {"Post", "", "Prompt nie może być pusty.", false, "Post"},
        {"Post", " \n\t\n ", "Prompt nie może być pusty.", false, "Post"},
        {"Post", "Pisz {dictionary}", nullptr, true, "Post"},
        {"Post", "Pisz {DICTIONARY} dalej", nullptr, false, "Post"},
        {"  Post  ", "Pisz", nullptr, true, "Post"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.prompt);
        AIMode mode = BuiltInAIModes::newUserMode();
        mode.name = QString::fromUtf8(c.name);
        mode.prompt = QString::fromUtf8(c.prompt);
        Sheet s(AIModeEditorRequest::make(mode, false));
        const std::optional<QString> message = AIModeEditorSheet::validationMessage(mode);
        EXPECT_EQ(message.has_value(), c.message != nullptr);
        // The label is read only when a message is expected; otherwise it is enough that the line
        // is hidden.
        if (c.message) {
            EXPECT_EQ(*message, QString::fromUtf8(c.message));
            EXPECT_TRUE(s.sheet.validationLine()->isVisibleTo(&s.sheet));
            EXPECT_EQ(s.sheet.validationLine()->label()->text(), QString::fromUtf8(c.message));
        } else {
            EXPECT_FALSE(s.sheet.validationLine()->isVisibleTo(&s.sheet));
        }
        EXPECT_EQ(s.sheet.saveButton()->isEnabled(), c.message == nullptr);
        // The shortcut has its own enabled state, so a disabled button alone would not stop
        // Ctrl+S.
        EXPECT_EQ(s.sheet.saveShortcut()->isEnabled(), c.message == nullptr);
        EXPECT_EQ(s.sheet.dictionaryHint()->isVisibleTo(&s.sheet), c.hint);
        EXPECT_EQ(s.sheet.subtitleLabel()->text(), QString::fromUtf8(c.subtitle));
    }
}

TEST(AIModeEditorSheet, CtrlSSavesTheTrimmedNameAndTheExactPrompt)
{
    AIMode mode = BuiltInAIModes::newUserMode();
    Sheet s(AIModeEditorRequest::make(mode, false));
    s.sheet.show();
    // Qt matches a window's shortcuts only while that window is active, so without this the key
    // click could do nothing even for a valid mode.
    QApplication::setActiveWindow(&s.sheet);
    s.setName(QStringLiteral("   "));
    QTest::keyClick(&s.sheet, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(s.saved.empty()); // invalid: the chord does nothing
    EXPECT_TRUE(s.sheet.isVisible());

    const QString prompt = QStringLiteral("\n\n  Przerób to.\n{DICTIONARY}\t \n\n");
    s.setName(QStringLiteral("  Mój tryb \n"));
    s.setPrompt(prompt);
    QTest::keyClick(&s.sheet, Qt::Key_S, Qt::ControlModifier);
    // An ASSERT ends the test here if nothing was saved, before the lines below index the list.
    ASSERT_EQ(s.saved.size(), 1u);
    EXPECT_EQ(s.saved[0].mode.name, QStringLiteral("Mój tryb"));
    // The prompt is kept byte for byte, with its leading blank lines, tab and trailing space,
    // while the name loses the white space around it.
    EXPECT_EQ(s.saved[0].mode.prompt.toUtf8(), prompt.toUtf8());
    EXPECT_EQ(s.saved[0].mode.id, mode.id);
    // The flag comes back as it was given in the request; the sheet does not work it out from the
    // mode.
    EXPECT_FALSE(s.saved[0].isNew);
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
}

// Edits two kinds of field, the name and the limit, and expects Escape to close the sheet as
// rejected without calling the save callback.
TEST(AIModeEditorSheet, EscapeDiscardsEveryEdit)
{
    Sheet s(AIModeEditorRequest::make(BuiltInAIModes::tasks(), false));
    s.sheet.show();
    QApplication::setActiveWindow(&s.sheet);
    s.setName(QStringLiteral("Inna nazwa"));
    s.sheet.stepper()->setSeconds(9);
    QTest::keyClick(&s.sheet, Qt::Key_Escape);
    EXPECT_TRUE(s.saved.empty());
    EXPECT_EQ(s.sheet.result(), QDialog::Rejected);
    EXPECT_FALSE(s.sheet.isVisible());
}

TEST(AIModeEditorSheet, ABuiltInModeGetsItsPromptBackAndKeepsTheRest)
{
    AIMode mode = BuiltInAIModes::email();
    Sheet s(AIModeEditorRequest::make(mode, false));
    ASSERT_NE(s.sheet.builtInBadge(), nullptr);
    EXPECT_EQ(s.sheet.titleLabel()->text(), QStringLiteral("Edytuj tryb"));
    EXPECT_EQ(s.sheet.saveButton()->text(), QStringLiteral("Zapisz"));
    EXPECT_FALSE(s.sheet.restoreButton()->isVisibleTo(&s.sheet));
    s.setName(QStringLiteral("Mail"));
    // One added space is enough to count as a change, so the comparison with the shipped prompt
    // does not trim.
    s.setPrompt(mode.prompt + QStringLiteral(" "));
    EXPECT_TRUE(s.sheet.restoreButton()->isVisibleTo(&s.sheet));
    s.sheet.restoreButton()->click();
    EXPECT_EQ(s.sheet.draft().prompt, mode.prompt);
    EXPECT_EQ(s.sheet.promptArea()->text(), mode.prompt);
    // Restoring replaces the prompt alone; the name typed before it stays in the draft.
    EXPECT_EQ(s.sheet.draft().name, QStringLiteral("Mail"));
    EXPECT_FALSE(s.sheet.restoreButton()->isVisibleTo(&s.sheet));

    // A copy has no key: no badge, no restore; an unknown key: badge only.
    AIMode copy = mode;
    // The copy still has the built-in mode's id and name, so this shows that the key alone
    // decides.
    copy.builtInKey.reset();
    copy.prompt = QStringLiteral("x");
    Sheet c(AIModeEditorRequest::make(copy, false));
    EXPECT_EQ(c.sheet.builtInBadge(), nullptr);
    EXPECT_FALSE(c.sheet.restoreButton()->isVisibleTo(&c.sheet));
    AIMode unknown = copy;
    // The badge needs just a key, while restoring needs a shipped mode with that key, and none is
    // called "poem".
    unknown.builtInKey = QStringLiteral("poem");
    Sheet u(AIModeEditorRequest::make(unknown, false));
    EXPECT_NE(u.sheet.builtInBadge(), nullptr);
    EXPECT_FALSE(u.sheet.restoreButton()->isVisibleTo(&u.sheet));
}

// The rewriting engine over the fake chat service, on a clock the
// service's handler moves: the time of a call is exactly what it adds.
class AIModeTestRuns : public ::testing::Test
{
protected:
    // Builds an engine whose own limit is the deadline argument, apart from the limit stored in a
    // mode. Its callbacks point into this fixture and it is given the address of session, so it
    // must not be used after the test ends.
    std::shared_ptr<TextEnhancing> enhancer(std::chrono::milliseconds deadline = 15s)
    {
        auto route = [this](Enhancer::Duration) -> QCoro::Task<KeyLookup<AIRoute>> {
            // baseURL is read when a call asks for its route, not when the engine is built, and
            // the fake service is the fallback.
            co_return KeyLookup<AIRoute>::of(AIRoute{baseURL.value_or(service.baseURL()),
                                                     QStringLiteral("sk-own"),
                                                     QStringLiteral("test/model")});
        };
        auto reasoning = [](const QString &id) {
            return ReasoningPolicy::lookup(id, std::nullopt);
        };
        // Both ends of a measurement come from this clock, so real delays in the test do not
        // change the reported milliseconds.
        auto clock = [this] { return std::chrono::nanoseconds(clockNs.load()); };
        return std::make_shared<Enhancer>(OpenRouterClient(service.baseURL()), route, reasoning,
                                          &session, deadline, 8192, clock);
    }
    // Every call takes `ms` on the clock and answers `text`.
    void answerAfter(long long ms, const std::string &text)
    {
        // The handler runs after this function has returned, so the time and the text are captured
        // by value.
        service.setHandler(
            [this, ms, text](size_t, const httplib::Request &, httplib::Response &r) {
                // Moves the clock before the answer goes out, so the engine sees the full time
                // once it has the reply. A call of 3001 ms adds 3,001,000,000 ns.
                clockNs += ms * 1'000'000;
                r.set_content(FakeChatService::chatBody(text, "stop"), "application/json");
            });
    }
    AIMode modeWithLimit(double seconds) const
    {
        AIMode mode = BuiltInAIModes::newUserMode();
        mode.deadlineSeconds = seconds;
        return mode;
    }
    // Both a finished and a failed run count as settled, so a wait ends on an unexpected failure
    // too and the checks after it can report it.
    static bool settled(const AIModeTestPanel &panel)
    {
        return !std::holds_alternative<AIModeTestPanel::Running>(panel.phase()) &&
               !std::holds_alternative<AIModeTestPanel::Idle>(panel.phase());
    }

    FakeChatService service;
    // Where the route points instead of the service.
    std::optional<QUrl> baseURL;
    // The engine gets a pointer to this session, so the fixture has to outlive its requests.
    HttpSession session{HTTP::llmSession()};
    // Atomic because the service's handler writes it while the engine reads it, and the two can be
    // on different threads.
    std::atomic<long long> clockNs{1'000'000'000};
};

TEST_F(AIModeTestRuns, TheVerdictIsMeasuredAgainstTheModesLimit)
{
    struct Case
    {
        double limit;
        long long ms;
        bool exceeds;
        const char *warning;
    };
    // Exactly 3000 ms against 3 s is still within the limit, and 3001 ms is over it. A stored 0.5
    // s is judged and worded as 1 s, so 1001 ms exceeds it. The last case puts 19 s on the fake
    // clock, more than the engine's default of 15 s, and must still finish.
    const Case cases[] = {
        {3, 3000, false, nullptr},
        {3, 3001, true,
         "To trwało dłużej niż limit trybu (3 s). Przy dyktowaniu wkleiłby się surowy tekst."},
        {0.5, 1001, true,
         "To trwało dłużej niż limit trybu (1 s). Przy dyktowaniu wkleiłby się surowy tekst."},
        {45, 19000, false, nullptr},
    };
    // One engine serves all the cases and the clock is not reset between them, so each result has
    // to be a difference between two readings.
    const std::shared_ptr<TextEnhancing> engine = enhancer();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        answerAfter(c.ms, "Jutro o 10:00 spotkanie.\nOferta dla klienta.");
        AIModeTestPanel panel(modeWithLimit(c.limit),
                              ModeTester{engine, [] { return QStringList(); }});
        EXPECT_TRUE(panel.testButton()->isEnabled());
        panel.run();
        // run returns before the answer is in, and the disabled button keeps a second run from
        // starting meanwhile.
        EXPECT_TRUE(std::holds_alternative<AIModeTestPanel::Running>(panel.phase()));
        EXPECT_FALSE(panel.testButton()->isEnabled());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return settled(panel); }, 10000));
        // Settled may also mean failed, so the variant is asked for the finished state and the
        // null check guards the reads below.
        const auto *finished = std::get_if<AIModeTestPanel::Finished>(&panel.phase());
        ASSERT_NE(finished, nullptr);
        EXPECT_EQ(finished->result.ms, c.ms);
        EXPECT_EQ(finished->result.exceedsModeDeadline, c.exceeds);
        EXPECT_EQ(finished->result.model, QStringLiteral("test/model"));
        ASSERT_NE(panel.resultCard(), nullptr);
        const QList<GlassBadge *> badges = panel.resultCard()->findChildren<GlassBadge *>();
        // The search covers the whole card, so the count also shows that no further badge appears;
        // the first one carries the time.
        ASSERT_EQ(badges.size(), 2);
        EXPECT_EQ(badges[0]->title(), QStringLiteral("%1 ms").arg(c.ms));
        EXPECT_EQ(badges[0]->tone(),
                  c.exceeds ? GlassBadge::Tone::warning : GlassBadge::Tone::success);
        const QList<ToolStatusLine *> warnings =
            panel.resultCard()->findChildren<ToolStatusLine *>();
        ASSERT_EQ(warnings.size(), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_EQ(warnings[0]->label()->text(), QString::fromUtf8(c.warning));
        }
        // The answer keeps its line breaks.
        auto *answer = panel.resultCard()->findChild<QLabel *>(QStringLiteral("answer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->text(), QStringLiteral("Jutro o 10:00 spotkanie.\nOferta dla klienta."));
    }
    // One request for each case: a repeated or doubled call would show up here.
    EXPECT_EQ(service.requestCount(), std::size(cases));
}

TEST_F(AIModeTestRuns, FailuresShowTheirWords)
{
    // Too short for a clean-up mode: nothing is sent.
    AIMode cleanup = BuiltInAIModes::cleanup();
    // The sample set below has exactly three words, which the message counts among the texts that
    // are too short.
    AIModeTestPanel shortSample(cleanup, ModeTester{enhancer(), {}});
    shortSample.setSample(QStringLiteral("trzy krótkie słowa"));
    shortSample.run();
    // Even a refusal made without a request is waited for, so the test does not depend on whether
    // run fails at once or later.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settled(shortSample); }));
    EXPECT_EQ(shortSample.phase(), AIModeTestPanel::Phase(AIModeTestPanel::Failed{
                                       QStringLiteral("Tekst jest za krótki dla tego trybu (3 "
                                                      "słowa lub mniej).")}));
    EXPECT_EQ(service.requestCount(), 0u);

    // A model slower than the engine's own limit.
    service.setHandler([this](size_t, const httplib::Request &, httplib::Response &r) {
        // Keeps the answer back for up to 3 s, far beyond the engine's 300 ms, so the engine gives
        // up first.
        service.holdUntilReleased(3s);
        r.set_content(FakeChatService::chatBody("za późno", "stop"), "application/json");
    });
    // The mode allows 20 s, so the timeout can come only from the engine's own limit.
    AIModeTestPanel slow(modeWithLimit(20), ModeTester{enhancer(300ms), {}});
    slow.run();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settled(slow); }, 10000));
    // Lets the waiting handler go at once instead of leaving it to sit out its 3 s.
    service.release();
    EXPECT_EQ(slow.phase(), AIModeTestPanel::Phase(AIModeTestPanel::Failed{
                                QStringLiteral("Model nie odpowiedział na czas.")}));
    // A failed run gets a card as well, not just a finished one.
    ASSERT_NE(slow.resultCard(), nullptr);
}

TEST_F(AIModeTestRuns, SampleRulesAndTheRestoreButton)
{
    AIModeTestPanel panel(modeWithLimit(3), ModeTester{enhancer(), {}});
    // With the built-in sample in place the button does not exist at all, so the check is for a
    // null pointer and not for a hidden widget.
    EXPECT_EQ(panel.restoreSampleButton(), nullptr);
    // White space counts as an empty sample and blocks the test button. It still differs from the
    // built-in text, so the restore button appears.
    panel.setSample(QStringLiteral("  \n "));
    EXPECT_TRUE(panel.sampleIsEmpty());
    EXPECT_FALSE(panel.testButton()->isEnabled());
    ASSERT_NE(panel.restoreSampleButton(), nullptr);
    panel.restoreSampleButton()->click();
    // Gives work that the click may have put off a chance to run before the panel is looked at
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.sample(), AIModeTestPanel::builtInSample());
    EXPECT_EQ(panel.restoreSampleButton(), nullptr);
    EXPECT_TRUE(panel.testButton()->isEnabled());
}

// Closes the sheet while its request is held at the service, lets the answer go afterwards, and
// expects a newly opened sheet to start idle with the built-in sample.
TEST_F(AIModeTestRuns, ASheetClosedMidRunNeverShowsTheResult)
{
    service.setHandler([this](size_t, const httplib::Request &, httplib::Response &r) {
        service.holdUntilReleased(5s);
        r.set_content(FakeChatService::chatBody("wynik", "stop"), "application/json");
    });
    // A random suite name keeps the stored settings apart from those of other tests and earlier
    // runs.
    auto defaults = std::make_shared<UserDefaults>(
        QStringLiteral("editor-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    AppSettings settings(defaults);
    QWidget window;
    AIModesPanel panel(AIModesServices{settings, ModeTester{enhancer(), {}}}, &window);
    panel.addMode();
    // A QPointer turns null when its object is destroyed, so the test can watch the sheet go away
    // without touching freed memory.
    QPointer<AIModeEditorSheet> sheet = panel.editor();
    ASSERT_TRUE(sheet);
    QPointer<AIModeTestPanel> tests = sheet->testPanel();
    tests->run();
    // The request has to reach the service before the sheet closes, or there would be no answer
    // left to arrive late.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service.requestCount() == 1; }));
    sheet->reject();
    // Rejecting the dialog does not have to destroy it at once, so the test waits for the pointer
    // to clear.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.isNull(); }));
    EXPECT_TRUE(tests.isNull());
    // The answer is let go only after the sheet and its test panel are gone.
    service.release();

    panel.addMode();
    ASSERT_NE(panel.editor(), nullptr);
    AIModeTestPanel *fresh = panel.editor()->testPanel();
    // A condition that is never true makes this a plain 300 ms pause, and its result is ignored on
    // purpose.
    TestSupport::waitUntil([] { return false; }, 300); // the old answer arrives meanwhile
    EXPECT_TRUE(std::holds_alternative<AIModeTestPanel::Idle>(fresh->phase()));
    EXPECT_EQ(fresh->resultCard(), nullptr);
    EXPECT_EQ(fresh->sample(), AIModeTestPanel::builtInSample());
}

TEST_F(AIModeTestRuns, ClosingTheEditorAbandonsItsRunningRequest)
{
    StallingHttpPeer model;
    // Sends the model calls to a peer that takes the request and leaves it unanswered, so the
    // connection stays open until the client drops it.
    baseURL = model.baseURL();
    auto defaults = std::make_shared<UserDefaults>(
        QStringLiteral("editor-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    AppSettings settings(defaults);
    QWidget window;
    // The engine's 20 s is longer than the 10 s wait below, so a connection closed within that
    // wait is due to the editor and not to a timeout.
    AIModesPanel panel(AIModesServices{settings, ModeTester{enhancer(20s), {}}}, &window);
    panel.addMode();
    QPointer<AIModeEditorSheet> sheet = panel.editor();
    ASSERT_TRUE(sheet);
    sheet->testPanel()->run();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model.requests() == 1; }));
    // Gives an early disconnect time to show, so the check below proves that the connection is
    // held while the editor is open.
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(model.closedByClient(), 0) << "the model is still answering";
    sheet->reject();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sheet.isNull(); }));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return model.closedByClient() == 1; }, 10000))
        << "the server sees the connection closed";
    // Leaves time for a second attempt, which would raise the request count above one.
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(model.requests(), 1) << "nothing is sent again";
}

} // namespace
