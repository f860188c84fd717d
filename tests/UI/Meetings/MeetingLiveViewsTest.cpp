/*
 * Exercises the widgets shown around a live recording: the bar with its clock, meters and notices,
 * the record dot and button, the consent card and the menu label. Host supplies a window, layout
 * and glass environment; BarFixture and CardFixture add a widget and counters for its callbacks.
 * The bar draws on a fake state and a replaceable clock, so a test changes either and reads back
 * what is shown. Rules that need no window are called as static functions. Expected texts are
 * Polish source strings, so a translator installed by one test must be gone before the next.
 */
#include "FakeLiveState.h"

#include "App/Base/AppTranslations.h"
#include "Meetings/MeetingAudioSource.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Meetings/MeetingConsentCard.h"
#include "UI/Meetings/MeetingLiveBar.h"
#include "UI/Meetings/MeetingMenuLabel.h"
#include "UI/Meetings/MeetingRecordButton.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Phase = MeetingRecorder::Phase;
using Issue = MeetingRecorder::SystemAudioIssue;

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000);

// Owns the window a tested widget lives in. A widget added to the layout becomes a child of the
// window, so the tests create widgets with new and let the window free them when the Host goes out
// of scope.
struct Host
{
    Host()
    {
        window.resize(720, 400);
        layout = new QVBoxLayout(&window);
        environment = GlassEnvironment::install(&window);
    }
    void show()
    {
        // The stretch goes in last and takes the spare height, so the widget above keeps its own
        // height at the top; a widget added after this call would land below the gap.
        layout->addStretch(1);
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    QVBoxLayout *layout;
    GlassEnvironment *environment;
};

// A bar already recording since start, with the clock standing at start too, so it opens at 0:00.
// Opening the models, stopping and opening the system settings just raise counters: a click on
// stop does not change the phase, and a test that wants the next phase must set it on the state
// itself.
struct BarFixture
{
    BarFixture()
    {
        state.phaseValue = Phase::recording(QUuid::createUuid(), start);
        bar = new MeetingLiveBar(
            state, [this] { ++openModels; }, [this] { ++stops; });
        bar->setClock([this] { return now; });
        bar->setSystemSettingsOpener([this] { ++openSettings; });
        host.layout->addWidget(bar);
        host.show();
    }
    // state and now stand before host because members are destroyed in reverse order: the window
    // and the bar in it go first, while the state and the clock value the bar reads still exist.
    // Moving host above them would let the bar outlive what it reads.
    FakeLiveState state;
    QDateTime now = start;
    Host host;
    MeetingLiveBar *bar;
    int openModels = 0;
    int stops = 0;
    int openSettings = 0;
};

TEST(MeetingLiveBarClock, ShowsTheElapsedTimeOfTheRecording)
{
    // Offsets from the start in milliseconds. The time is cut to whole seconds, not rounded:
    // 3'599'999 ms still shows 59:59. Hours appear from 3600 s on, and then the minutes take two
    // digits: 7384 s is 2 h (7200) + 3 min (180) + 4 s, so 2:03:04.
    const struct
    {
        qint64 offsetMs;
        QString shown;
    } cases[] = {
        {0, QStringLiteral("0:00")},
        {425'000, QStringLiteral("7:05")},
        {3'599'000, QStringLiteral("59:59")},
        {3'599'999, QStringLiteral("59:59")},
        {3'600'000, QStringLiteral("1:00:00")},
        {7'384'000, QStringLiteral("2:03:04")},
        // A start in the future (the clock was set back) is not a negative time.
        {-90'000, QStringLiteral("0:00")},
    };
    BarFixture fixture;
    for (const auto &c : cases) {
        fixture.now = start.addMSecs(c.offsetMs);
        fixture.bar->tick();
        EXPECT_EQ(fixture.bar->clockText(), c.shown) << c.offsetMs;
    }
}

TEST(MeetingLiveBarClock, CountsOnlyWhileRecording)
{
    EXPECT_EQ(
        MeetingLiveBar::elapsedSeconds(Phase::finishing(QUuid::createUuid()), start.addSecs(60)),
        0);
    EXPECT_EQ(MeetingLiveBar::elapsedSeconds(Phase::idle(), start.addSecs(60)), 0);
    EXPECT_EQ(MeetingLiveBar::elapsedSeconds(Phase::recording(QUuid::createUuid(), start),
                                             start.addSecs(60)),
              60);
}

TEST(MeetingLiveBarClock, MovesOnItsOwnEverySecond)
{
    // No tick() here: the new time must reach the text through the bar's own timer. A wait of 2500
    // ms covers two full one-second steps, so one late step does not fail the test. Going from
    // 3599 to 3600 s also crosses from the short form to the one with hours.
    BarFixture fixture;
    fixture.now = start.addSecs(3599);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fixture.bar->clockText() == "59:59"; }, 2500));
    fixture.now = start.addSecs(3600);
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return fixture.bar->clockText() == "1:00:00"; }, 2500));
}

TEST(MeetingLevelMeterRule, FillsItsShareOf64PointsWithAStub)
{
    // The width is level times 64, held between 3 and 64: 0.5 gives 32, while 0.01 would give 0.64
    // and is raised to 3. NaN has its own row because comparisons with it are false, so a plain
    // range limit may let it through; here it must end as the stub.
    const struct
    {
        float level;
        double width;
    } cases[] = {
        {-0.5f, 3},
        {0, 3},
        {0.01f, 3},
        {0.5f, 32},
        {1, 64},
        {1.7f, 64},
        {std::numeric_limits<float>::quiet_NaN(), 3},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(MeetingLevelMeter::fillWidth(c.level), c.width) << c.level;
}

TEST(MeetingLevelMeterRule, PollsEachTrackOfTheRecorder)
{
    BarFixture fixture;
    // The levels are written straight into the state without set(), which the notice tests use for
    // their changes, so the meters have to pick them up by polling. 2.0 is above full scale and
    // must stop at 64.
    fixture.state.levels[MeetingTrack::me] = 0.5f;
    fixture.state.levels[MeetingTrack::them] = 2.0f;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return fixture.bar->meter(MeetingTrack::me)->shownFill() == 32 &&
                   fixture.bar->meter(MeetingTrack::them)->shownFill() == 64;
        },
        1000));
    fixture.state.levels[MeetingTrack::me] = 0;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return fixture.bar->meter(MeetingTrack::me)->shownFill() == 3; }, 1000));
}

QStringList noticeTexts(const MeetingLiveBar &bar)
{
    QStringList texts;
    for (const MeetingLiveNotice &notice : bar.shownNotices())
        texts.append(notice.text);
    return texts;
}

TEST(MeetingLiveBarNotices, StandInTheirOrderUnderTheStrip)
{
    BarFixture fixture;
    EXPECT_TRUE(fixture.bar->shownNotices().isEmpty());
    // The fields are given in the opposite order to the one expected, so the order shown is the
    // bar's own: transcript problem, missing callers, microphone failure, speaker hint. The list
    // is read right after set() with no event loop turn between, so the bar has to follow the
    // change at once.
    fixture.state.set([](FakeLiveState &s) {
        s.speakersValue = true;
        s.errorValue = QStringLiteral("Mikrofon zajęty.");
        s.issueValue = Issue{Issue::Kind::silent, {}};
        s.problemValue = MeetingLiveUpdate::Problem::speechModel;
    });
    const QStringList expected{
        QStringLiteral("Model mowy nie działa, więc transkrypt nie powstaje. Dźwięk dalej się "
                       "nagrywa. Sprawdź model w zakładce Modele."),
        QStringLiteral("Od ponad minuty nie słyszę rozmówców. Jeśli ktoś mówi, nagranie może "
                       "ich pomijać."),
        QStringLiteral("Nagrywam tylko rozmówców. Mikrofon zajęty."),
        QStringLiteral("Bez słuchawek rozmówcy nagrają się też przez mikrofon. Słuchawki dają "
                       "czystszy transkrypt."),
    };
    EXPECT_EQ(noticeTexts(*fixture.bar), expected);
    ASSERT_EQ(fixture.bar->noticeWidgets().size(), 4);
    // Under the strip, in the same order; the last is a quiet hint, not a banner.
    QCoreApplication::processEvents();
    // Applies a layout that is still pending; without it the positions could be those from before
    // the notices were added.
    fixture.bar->layout()->activate();
    int previousY = fixture.bar->stopButton()->parentWidget()->geometry().bottom();
    for (QWidget *widget : fixture.bar->noticeWidgets()) {
        EXPECT_GT(widget->y(), previousY);
        previousY = widget->y();
    }
    EXPECT_NE(qobject_cast<MainBanner *>(fixture.bar->noticeWidgets()[0]), nullptr);
    EXPECT_EQ(qobject_cast<MainBanner *>(fixture.bar->noticeWidgets()[3]), nullptr);
    EXPECT_EQ(fixture.bar->shownNotices()[0].tone, MainBanner::Tone::danger);
    EXPECT_EQ(fixture.bar->shownNotices()[1].tone, MainBanner::Tone::warning);
}

TEST(MeetingLiveBarNotices, SayWhatEachProblemMeans)
{
    using Action = MeetingLiveNotice::Action;
    // Each row raises one problem in an otherwise untroubled recording and must give exactly one
    // notice. The empty values matter: an empty reason or error text is still a problem that is
    // present, so its notice stands with the introductory words alone.
    const struct
    {
        std::function<void(FakeLiveState &)> change;
        QString symbol;
        QString text;
        Action action;
    } cases[] = {
        {[](FakeLiveState &s) { s.problemValue = MeetingLiveUpdate::Problem::speechDetector; },
         "waveform.badge.exclamationmark",
         "Nie udało się wczytać wykrywania mowy, więc transkrypt nie powstaje. Za pierwszym "
         "razem potrzebny jest internet. Dźwięk dalej się nagrywa, próbuję ponownie.",
         Action::none},
        {[](FakeLiveState &s) {
             s.issueValue = Issue{Issue::Kind::noAccess, {}};
         },
         "speaker.slash",
         "Na razie nie słyszę rozmówców. Jeśli ktoś już mówi, Velmora potrzebuje dostępu do "
         "dźwięku systemu.",
         Action::openSystemSettings},
        {[](FakeLiveState &s) {
             s.issueValue = Issue{Issue::Kind::unavailable, QStringLiteral("Brak monitora.")};
         },
         "speaker.slash", "Nagrywam tylko Twój mikrofon: Brak monitora.", Action::none},
        // An empty reason leaves nothing after the colon.
        {[](FakeLiveState &s) {
             s.issueValue = Issue{Issue::Kind::unavailable, {}};
         },
         "speaker.slash", "Nagrywam tylko Twój mikrofon: ", Action::none},
        {[](FakeLiveState &s) { s.errorValue = QString(); }, "mic.slash",
         "Nagrywam tylko rozmówców. ", Action::none},
    };
    for (const auto &c : cases) {
        FakeLiveState state;
        state.phaseValue = Phase::recording(QUuid::createUuid(), start);
        c.change(state);
        const QList<MeetingLiveNotice> notices = MeetingLiveBar::notices(state);
        ASSERT_EQ(notices.size(), 1) << c.text.toStdString();
        EXPECT_EQ(notices[0].symbol, c.symbol);
        EXPECT_EQ(notices[0].text, c.text);
        EXPECT_EQ(notices[0].action, c.action);
    }
}

// The microphone-only notice runs into the failure's own text after one
// colon: the failures the system sound gives read as a sentence of their own.
TEST(MeetingLiveBarNotices, TheMicrophoneOnlyNoticeHasOneColon)
{
    const std::unique_ptr<QTranslator> english = AppTranslations::catalogue(QStringLiteral("en"));
    ASSERT_TRUE(english);
    for (const bool inEnglish : {false, true}) {
        if (inEnglish)
            QCoreApplication::installTranslator(english.get());
        for (const int32_t status : {-50, MeetingAudioError::accessDeniedStatus}) {
            SCOPED_TRACE(std::to_string(status) + (inEnglish ? " en" : " pl"));
            FakeLiveState state;
            state.phaseValue = Phase::recording(QUuid::createUuid(), start);
            // The description is made inside the loop, after the translator step, so it and the
            // notice around it are in the same language.
            state.issueValue =
                Issue{Issue::Kind::unavailable, MeetingAudioError::tap(status).description()};
            const QList<MeetingLiveNotice> notices = MeetingLiveBar::notices(state);
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices[0].text.count(QLatin1Char(':')), 1) << notices[0].text.toStdString();
            EXPECT_TRUE(notices[0].text.endsWith(MeetingAudioError::tap(status).description()));
        }
    }
    QCoreApplication::removeTranslator(english.get());
}

TEST(MeetingLiveBarNotices, ButtonsLeadToTheirFix)
{
    BarFixture fixture;
    fixture.state.set([](FakeLiveState &s) {
        s.problemValue = MeetingLiveUpdate::Problem::speechModel;
        s.issueValue = Issue{Issue::Kind::noAccess, {}};
    });
    auto *models = qobject_cast<MainBanner *>(fixture.bar->noticeWidgets()[0]);
    auto *settings = qobject_cast<MainBanner *>(fixture.bar->noticeWidgets()[1]);
    ASSERT_TRUE(models && settings);
    ASSERT_EQ(models->actions().size(), 1);
    EXPECT_EQ(models->actions()[0]->text(), QStringLiteral("Otwórz Modele"));
    ASSERT_EQ(settings->actions().size(), 1);
    EXPECT_EQ(settings->actions()[0]->text(), QStringLiteral("Otwórz Ustawienia systemowe"));
    models->actions()[0]->click();
    settings->actions()[0]->click();
    EXPECT_EQ(fixture.openModels, 1);
    EXPECT_EQ(fixture.openSettings, 1);
    EXPECT_EQ(fixture.stops, 0);
}

TEST(MeetingLiveBarPhases, FinishingShowsTheClosingStripWithoutNotices)
{
    BarFixture fixture;
    // Two notices are up before the phase changes, and the state keeps both problems afterwards.
    // The empty lists below therefore come from the phase, not from the problems having gone.
    fixture.state.set([](FakeLiveState &s) {
        s.problemValue = MeetingLiveUpdate::Problem::speechDetector;
        s.speakersValue = true;
    });
    EXPECT_TRUE(fixture.bar->showsRecordingStrip());
    EXPECT_EQ(fixture.bar->shownNotices().size(), 2);

    fixture.bar->stopButton()->click();
    EXPECT_EQ(fixture.stops, 1);
    fixture.state.set(
        [](FakeLiveState &s) { s.phaseValue = Phase::finishing(QUuid::createUuid()); });
    EXPECT_FALSE(fixture.bar->showsRecordingStrip());
    EXPECT_TRUE(fixture.bar->shownNotices().isEmpty());
    EXPECT_TRUE(fixture.bar->noticeWidgets().isEmpty());
    EXPECT_EQ(fixture.bar->clockText(), QStringLiteral("0:00"));

    // Shown by mistake while idle, it keeps the closing strip.
    fixture.state.set([](FakeLiveState &s) { s.phaseValue = Phase::idle(); });
    EXPECT_FALSE(fixture.bar->showsRecordingStrip());
    EXPECT_TRUE(fixture.bar->shownNotices().isEmpty());
}

TEST(MeetingRecordDotPulse, SwellsUnlessMotionIsReduced)
{
    for (const bool reduce : {false, true}) {
        Host host;
        host.environment->overrideReduceMotion(reduce);
        auto *dot = new MeetingRecordDot;
        host.layout->addWidget(dot);
        host.show();
        EXPECT_EQ(dot->isPulsing(), !reduce);
        // The scale swings over time, so a single reading could catch it near 1. The largest of
        // the samples taken every 20 ms for 700 ms is compared instead, and qWait keeps the event
        // loop turning so that the animation advances.
        double largest = dot->scale();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 700) {
            QTest::qWait(20);
            largest = std::max(largest, dot->scale());
        }
        if (reduce) {
            EXPECT_EQ(largest, 1.0);
            EXPECT_EQ(dot->opacity(), 1.0);
        } else {
            EXPECT_GT(largest, 1.2);
        }
        dot->hide();
        EXPECT_FALSE(dot->isPulsing());
        EXPECT_EQ(dot->scale(), 1.0);
    }
}

struct CardFixture
{
    CardFixture()
    {
        card = new MeetingConsentCard([this] { ++copies; }, [this] { ++neverShows; },
                                      [this] { ++dismissals; });
        host.layout->addWidget(card);
        host.show();
    }
    Host host;
    MeetingConsentCard *card;
    int copies = 0;
    int neverShows = 0;
    int dismissals = 0;
};

TEST(MeetingConsentCardCopy, TheSentenceIsBothLanguagesOnTwoLines)
{
    EXPECT_EQ(MeetingConsentCard::sentence(true),
              QStringLiteral("Dla wygody robię notatki z tej rozmowy w Velmora, nagranie zostaje "
                             "na moim komputerze.\nI'm taking notes of this call with Velmora; "
                             "the recording stays on my computer."));
    CardFixture fixture;
    EXPECT_EQ(fixture.card->copyButton()->toolTip(), MeetingConsentCard::sentence(true));
}

TEST(MeetingConsentCardCopy, ConfirmsForTwoSecondsNotExtendedByASecondCopy)
{
    CardFixture fixture;
    QAbstractButton *copy = fixture.card->copyButton();
    EXPECT_EQ(copy->text(), QStringLiteral("Skopiuj informację"));
    QElapsedTimer since;
    copy->click();
    since.start();
    EXPECT_EQ(fixture.copies, 1);
    EXPECT_EQ(copy->text(), QStringLiteral("Skopiowano"));
    EXPECT_EQ(fixture.card->copyButton()->systemImage(), QStringLiteral("checkmark"));

    // 1.2 s in, the label is still confirming. If a second copy restarted the 2 s, the label would
    // return at about 3.2 s, past the 2900 ms limit below; without a restart it returns at about 2
    // s. The second click still calls the callback.
    QTest::qWait(1200);
    copy->click();
    EXPECT_EQ(fixture.copies, 2);
    EXPECT_EQ(copy->text(), QStringLiteral("Skopiowano"));

    // Waits up to 4 s, longer than a restarted confirmation would need, so that case fails on the
    // time limit below with its measured value instead of on a timeout.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !fixture.card->isShowingCopied(); }, 4000));
    // Back after the first copy's 2 s, not 2 s after the second.
    EXPECT_GE(since.elapsed(), 1950);
    EXPECT_LT(since.elapsed(), 2900);
    EXPECT_EQ(copy->text(), QStringLiteral("Skopiuj informację"));
    EXPECT_EQ(fixture.card->copyButton()->systemImage(), QStringLiteral("doc.on.doc"));
}

TEST(MeetingConsentCardCopy, ACardThatComesBackStartsWithTheCopyLabel)
{
    CardFixture fixture;
    fixture.card->copyButton()->click();
    fixture.card->hide();
    fixture.card->show();
    EXPECT_FALSE(fixture.card->isShowingCopied());
    EXPECT_EQ(fixture.card->copyButton()->text(), QStringLiteral("Skopiuj informację"));
}

TEST(MeetingConsentCardActions, EachButtonCallsOnlyItsAction)
{
    CardFixture fixture;
    fixture.card->neverShowButton()->click();
    EXPECT_EQ(fixture.neverShows, 1);
    fixture.card->closeButton()->click();
    EXPECT_EQ(fixture.dismissals, 1);
    EXPECT_EQ(fixture.copies, 0);
    EXPECT_EQ(fixture.card->neverShowButton()->text(), QStringLiteral("Nie pokazuj więcej"));
    EXPECT_EQ(fixture.card->closeButton()->toolTip(), QStringLiteral("Zamknij"));
}

TEST(MeetingConsentCardLayout, ALongTitleWrapsAndTheCloseButtonStaysTopRight)
{
    Host host;
    host.window.resize(300, 400);
    auto *card = new MeetingConsentCard({}, {}, {});
    host.layout->addWidget(card);
    host.show();
    EXPECT_GT(card->title()->visibleLines(card->title()->width()).size(), 1);
    const QRect close = card->closeButton()->geometry();
    EXPECT_EQ(close.top(), 12);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: on a card 300
    // wide, a button whose right() is 287 leaves 300 - 287 - 1 = 12.
    EXPECT_EQ(card->width() - close.right() - 1, 12);
}

TEST(MeetingRecordButtonForms, FollowTheRecorderAndTheAction)
{
    using Kind = GlassButtonStyle::Kind;
    // Two independent rules: recording picks text, symbol and kind, while having an action decides
    // just whether the button is enabled.
    const struct
    {
        bool recording;
        bool hasAction;
        QString text;
        QString symbol;
        Kind kind;
    } cases[] = {
        {false, true, "Nagraj spotkanie", "record.circle", Kind::accent},
        {false, false, "Nagraj spotkanie", "record.circle", Kind::accent},
        {true, true, "Zakończ spotkanie", "stop.fill", Kind::destructive},
        {true, false, "Zakończ spotkanie", "stop.fill", Kind::destructive},
    };
    for (const auto &c : cases) {
        Host host;
        int clicks = 0;
        std::function<void()> action;
        if (c.hasAction)
            action = [&clicks] { ++clicks; };
        auto *button = new MeetingRecordButton(c.recording, action);
        host.layout->addWidget(button);
        host.show();
        GlassButton *inner = button->button();
        EXPECT_EQ(inner->text(), c.text);
        EXPECT_EQ(inner->systemImage(), c.symbol);
        EXPECT_EQ(inner->style(), GlassButtonStyle::smallCapsule(c.kind));
        EXPECT_EQ(inner->isEnabled(), c.hasAction);
        QTest::mouseClick(inner, Qt::LeftButton, {}, inner->rect().center());
        QTest::mouseClick(inner, Qt::LeftButton, {}, inner->rect().center());
        EXPECT_EQ(clicks, c.hasAction ? 2 : 0) << c.text.toStdString();
    }
}

TEST(MeetingRecordButtonForms, AnActionThatRedrawsTheButtonIsSafe)
{
    Host host;
    MeetingRecordButton *button = nullptr;
    int starts = 0;
    button = new MeetingRecordButton(false, [&] {
        ++starts;
        // Replaces the button's action from within that same action. The running function has to
        // survive until it returns, so the button cannot simply destroy it on the way. The empty
        // action given here leaves the button disabled afterwards.
        button->setState(true, {});
    });
    host.layout->addWidget(button);
    host.show();
    button->button()->click();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(button->isRecording());
    EXPECT_EQ(button->button()->text(), QStringLiteral("Zakończ spotkanie"));
    EXPECT_FALSE(button->button()->isEnabled());
}

TEST(MeetingMenuLabelLook, LightensOnHoverOnlyWhenEnabled)
{
    // The arguments are enabled and hovered. Being enabled sets the first number, 0.97 or 0.55;
    // the second rises from 0.14 to 0.18 when both hold. The extra parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(MeetingMenuLabel::look(true, false), (MeetingMenuLabel::Look{0.97, 0.14}));
    EXPECT_EQ(MeetingMenuLabel::look(true, true), (MeetingMenuLabel::Look{0.97, 0.18}));
    EXPECT_EQ(MeetingMenuLabel::look(false, false), (MeetingMenuLabel::Look{0.55, 0.14}));
    EXPECT_EQ(MeetingMenuLabel::look(false, true), (MeetingMenuLabel::Look{0.55, 0.14}));
}

TEST(MeetingMenuLabelLook, ALongTitleStaysOneLine32High)
{
    Host host;
    // Narrower than the long title wants, so the label has to give way in width and may not grow a
    // second line.
    host.window.resize(240, 200);
    auto *label = new MeetingMenuLabel(
        QStringLiteral("Bardzo długi tytuł menu, który nie zmieści się w jednej linii etykiety"),
        QStringLiteral("sparkles"));
    auto *shortLabel = new MeetingMenuLabel(QStringLiteral("Eksport"), QStringLiteral("sparkles"));
    host.layout->addWidget(label);
    host.layout->addWidget(shortLabel);
    host.show();
    EXPECT_EQ(label->height(), 32);
    EXPECT_LE(label->width(), 240);
    EXPECT_EQ(shortLabel->height(), 32);
    EXPECT_LT(shortLabel->sizeHint().width(), label->sizeHint().width());
}

} // namespace
