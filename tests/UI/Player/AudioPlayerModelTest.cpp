/*
 * Drives AudioPlayerModel and the widgets on top of it against a fake backend, so no sound is
 * played and paths such as /a.wav are only map keys. Player gives the model a factory that makes a
 * FakePlayback and keeps a raw pointer to it; a test moves the backend's side through that pointer
 * and then checks what the model or the view shows. The backends share one FakeFiles by reference,
 * so its settings and its count outlast a single backend. Bar puts the view into a window on such
 * a model. With answersAtOnce off, a test must call answer() before the model counts as loaded.
 */
#include "UI/Main/Player/AudioPlayerModel.h"
#include "UI/Main/Player/AudioPlayerView.h"
#include "UI/Main/Player/GlassScrubber.h"

#include "UI/Glass/GlassLabel.h"

#include "UI/Main/Tools/ToolSpinner.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A backend whose files and clock the test sets: a path opens with the
// duration given for it, any other path fails.
struct FakeFiles
{
    std::map<QString, double> durations;
    bool answersAtOnce = true;
    int opened = 0;
};

class FakePlayback final : public AudioPlayback
{
public:
    explicit FakePlayback(FakeFiles &files)
        : m_files(files)
    {}

    void open(const QString &path) override
    {
        ++m_files.opened;
        m_path = path;
        // With this set the signal goes out inside open(), so the model is loaded, or has failed,
        // by the time load() or play() returns.
        if (m_files.answersAtOnce)
            answer();
    }
    // Sends exactly one of the two signals. An unknown path leaves the duration as it was; for a
    // known one the duration is stored first, because a listener may read it as soon as opened()
    // arrives.
    void answer()
    {
        const auto found = m_files.durations.find(m_path);
        if (found == m_files.durations.end()) {
            Q_EMIT failed(QStringLiteral("no such file"));
            return;
        }
        m_duration = found->second;
        Q_EMIT opened();
    }
    double duration() const override { return m_duration; }
    double position() const override { return m_position; }
    // Takes the value unclamped, so the limits the tests find come from the model.
    void setPosition(double seconds) override { m_position = seconds; }
    void setRate(double rate) override { rate_ = rate; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    bool isPlaying() const override { return playing; }
    bool isBuffering() const override { return buffering; }
    void setBuffering(bool value)
    {
        buffering = value;
        Q_EMIT bufferingChanged();
    }

    // The sound reached the end by itself.
    void finish()
    {
        m_position = m_duration;
        playing = false;
    }

    // 0 is no speed the model uses, so a rate read back here proves that setRate was called.
    double rate_ = 0;
    bool playing = false;
    bool buffering = false;
    double m_position = 0;

private:
    FakeFiles &m_files;
    QString m_path;
    double m_duration = 0;
};

struct Player
{
    // The factory runs later, when the model loads a file, so it is fine that the body fills the
    // durations after the model is built. It captures this, so a Player must stay where it was
    // built.
    Player()
        : model([this] {
            auto playback = std::make_unique<FakePlayback>(files);
            // Taken before ownership goes to the model. The pointer is good only as long as the
            // model keeps that backend.
            last = playback.get();
            return playback;
        })
    {
        files.durations = {{QStringLiteral("/a.wav"), 10.0},
                           {QStringLiteral("/b.wav"), 4.0},
                           {QStringLiteral("/tiny.wav"), 0.03},
                           {QStringLiteral("/long.wav"), 120.0}};
    }
    FakeFiles files;
    FakePlayback *last = nullptr;
    // Declared last and so destroyed first, while the files that its backend refers to still
    // exist.
    AudioPlayerModel model;
};

TEST(AudioPlayerModel, PlayClampsTheStartIntoTheFile)
{
    struct Case
    {
        const char *path;
        double from;
        double expected;
    };
    // The latest start is 0.05 s before the end: 10 and 99 both become 9.95 in the 10 s file. For
    // a file of 0.03 s that limit would be -0.02, so the start is 0.
    const Case cases[] = {
        {"/a.wav", -3, 0},    {"/a.wav", 4.5, 4.5},   {"/a.wav", 10, 9.95},
        {"/a.wav", 99, 9.95}, {"/tiny.wav", 0.02, 0}, {"/tiny.wav", -1, 0},
    };
    for (const Case &c : cases) {
        Player player;
        player.model.play(QString::fromUtf8(c.path), c.from);
        SCOPED_TRACE(std::string(c.path) + " from " + std::to_string(c.from));
        EXPECT_NEAR(player.model.currentTime(), c.expected, 1e-9);
        EXPECT_TRUE(player.model.isPlaying());
        EXPECT_TRUE(player.last->playing);
    }
}

TEST(AudioPlayerModel, LoadingTheLoadedFileLeavesPlaybackAlone)
{
    Player player;
    player.model.play(QStringLiteral("/a.wav"), 3);
    FakePlayback *first = player.last;
    player.model.load(QStringLiteral("/a.wav"));
    EXPECT_EQ(player.files.opened, 1);
    EXPECT_EQ(player.last, first);
    EXPECT_TRUE(player.model.isPlaying());
    EXPECT_DOUBLE_EQ(player.model.currentTime(), 3);

    // Another file stops the first one and waits paused at 0.
    player.model.load(QStringLiteral("/b.wav"));
    EXPECT_EQ(player.files.opened, 2);
    EXPECT_FALSE(player.model.isPlaying());
    EXPECT_DOUBLE_EQ(player.model.currentTime(), 0);
    EXPECT_DOUBLE_EQ(player.model.duration(), 4);
    EXPECT_FALSE(player.last->playing);
}

TEST(AudioPlayerModel, NotLoadedUntilTheBackendAnswers)
{
    Player player;
    player.files.answersAtOnce = false;
    player.model.play(QStringLiteral("/a.wav"), 2);
    EXPECT_FALSE(player.model.isLoaded());
    EXPECT_FALSE(player.model.isPlaying());
    // Pressing play or seeking before the answer does nothing.
    player.model.togglePlayback();
    player.model.seek(0.5);
    EXPECT_FALSE(player.last->playing);
    // A second load of the same file while it opens does not open it again.
    player.model.load(QStringLiteral("/a.wav"));
    EXPECT_EQ(player.files.opened, 1);

    // The start given to play() has waited in the model all along: the answer alone starts the
    // sound at 2 s.
    player.last->answer();
    EXPECT_TRUE(player.model.isLoaded());
    EXPECT_TRUE(player.model.isPlaying());
    EXPECT_DOUBLE_EQ(player.model.currentTime(), 2);
}

TEST(AudioPlayerModel, RateCyclesAndIsKeptAcrossLoadsAndStops)
{
    Player player;
    EXPECT_EQ(player.model.rateTitle(), QStringLiteral("1x"));
    player.model.cycleRate(); // No player: only the index moves.
    EXPECT_EQ(player.model.rateTitle(), QStringLiteral("1.5x"));
    player.model.load(QStringLiteral("/a.wav"));
    EXPECT_DOUBLE_EQ(player.last->rate_, 1.5);
    player.model.cycleRate();
    EXPECT_EQ(player.model.rateTitle(), QStringLiteral("2x"));
    EXPECT_DOUBLE_EQ(player.last->rate_, 2.0);
    // The speed belongs to the model, not to the backend: it survives the stop and goes to the
    // backend of the next load.
    player.model.stop();
    player.model.load(QStringLiteral("/b.wav"));
    EXPECT_DOUBLE_EQ(player.last->rate_, 2.0);
    player.model.cycleRate();
    EXPECT_EQ(player.model.rateTitle(), QStringLiteral("1x"));
    EXPECT_DOUBLE_EQ(player.last->rate_, 1.0);
}

TEST(AudioPlayerModel, StopKeepsDurationRateAndError)
{
    Player player;
    player.model.cycleRate();
    player.model.play(QStringLiteral("/a.wav"), 5);
    // Not among the durations, so the open fails at once. The file that played before is gone as
    // well, yet its 10 s stay on show.
    player.model.load(QStringLiteral("/missing.wav"));
    ASSERT_TRUE(player.model.errorText().has_value());
    EXPECT_EQ(*player.model.errorText(), QStringLiteral("Nie udało się otworzyć nagrania."));
    // A failed load keeps the last duration.
    EXPECT_DOUBLE_EQ(player.model.duration(), 10);
    player.model.stop();
    EXPECT_DOUBLE_EQ(player.model.duration(), 10);
    EXPECT_EQ(player.model.rateIndex(), 1);
    EXPECT_TRUE(player.model.errorText().has_value());
    EXPECT_FALSE(player.model.isLoaded());
    EXPECT_FALSE(player.model.isPlaying());
    EXPECT_DOUBLE_EQ(player.model.currentTime(), 0);
    // Play and seek do nothing without a player.
    player.model.togglePlayback();
    player.model.seek(0.5);
    EXPECT_FALSE(player.model.isPlaying());
    EXPECT_DOUBLE_EQ(player.model.currentTime(), 0);
    // The next load of any file tries again and clears the message.
    player.model.load(QStringLiteral("/b.wav"));
    EXPECT_FALSE(player.model.errorText().has_value());
    EXPECT_TRUE(player.model.isLoaded());
}

TEST(AudioPlayerModel, TogglePlaysOnFromTheMiddleAndAgainFromTheEnd)
{
    Player player;
    player.model.load(QStringLiteral("/a.wav"));
    player.last->m_position = 6;
    player.model.togglePlayback();
    EXPECT_DOUBLE_EQ(player.last->position(), 6);
    player.model.togglePlayback();
    EXPECT_FALSE(player.model.isPlaying());
    EXPECT_FALSE(player.last->playing);

    player.last->m_position = 9.96; // within 0.05 s of the end
    player.model.togglePlayback();
    // 10 - 9.96 leaves 0.04 s, less than the margin, so play goes back to the start instead of
    // ending again at once.
    EXPECT_DOUBLE_EQ(player.last->position(), 0);
    EXPECT_TRUE(player.model.isPlaying());
}

TEST(AudioPlayerModel, PollSeesTheEndAndShowsTheFullDuration)
{
    Player player;
    player.model.play(QStringLiteral("/b.wav"), 1);
    player.last->m_position = 2.5;
    // The fake sends nothing when its position changes, so the model can only learn of it by its
    // own polling, which needs the events that the wait lets through.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return player.model.currentTime() == 2.5; }, 1000));
    player.last->finish();
    // Overrides the 4 s that finish() set. No event runs between the two lines, so the poll sees a
    // stopped backend at 3.97 s, and the model must still show 4.
    player.last->m_position = 3.97; // stopped just short of the end
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !player.model.isPlaying(); }, 1000));
    EXPECT_DOUBLE_EQ(player.model.currentTime(), 4);
    EXPECT_DOUBLE_EQ(player.model.progress(), 1);
}

TEST(AudioPlayerModel, SeekKeepsPlayingAndProgressIsClamped)
{
    Player player;
    // Progress is position over duration; with a duration of 0 it has to be 0 and not a division
    // by zero.
    EXPECT_DOUBLE_EQ(player.model.progress(), 0); // no duration yet
    player.model.play(QStringLiteral("/a.wav"), 0);
    player.model.seek(0.25);
    EXPECT_DOUBLE_EQ(player.model.currentTime(), 2.5);
    EXPECT_TRUE(player.model.isPlaying());
    EXPECT_DOUBLE_EQ(player.model.progress(), 0.25);
}

TEST(AudioPlayerModel, EqualValuesNotifyNobody)
{
    Player player;
    player.model.load(QStringLiteral("/a.wav"));
    // Created after the load, so the signals of the load itself are not counted.
    QSignalSpy changes(&player.model, &AudioPlayerModel::changed);
    player.model.seek(0); // already at 0
    player.model.load(QStringLiteral("/a.wav"));
    EXPECT_EQ(changes.count(), 0);
    player.model.seek(0.5);
    EXPECT_EQ(changes.count(), 1);
}

TEST(GlassScrubberGeometry, FillAndKnobStayInside)
{
    EXPECT_DOUBLE_EQ(GlassScrubber::fillWidth(200, 0), 4);
    EXPECT_DOUBLE_EQ(GlassScrubber::fillWidth(200, 0.5), 100);
    EXPECT_DOUBLE_EQ(GlassScrubber::knobOffset(200, 0, 10), 0);
    // The knob travels the width less its own size: (200 - 10) * 0.5 is 95, and at the end 200 -
    // 12 is 188, so it does not stick out.
    EXPECT_DOUBLE_EQ(GlassScrubber::knobOffset(200, 0.5, 10), 95);
    EXPECT_DOUBLE_EQ(GlassScrubber::knobOffset(200, 1, 12), 188);
    EXPECT_DOUBLE_EQ(GlassScrubber::progressAt(-5, 200), 0);
    EXPECT_DOUBLE_EQ(GlassScrubber::progressAt(50, 200), 0.25);
    EXPECT_DOUBLE_EQ(GlassScrubber::progressAt(500, 200), 1);
    // A zero width counts as one point.
    EXPECT_DOUBLE_EQ(GlassScrubber::progressAt(0.5, 0), 0.5);
}

// The order of the members matters: the window is destroyed before the player, and with it the
// view, which holds a pointer to the model.
struct Bar
{
    Bar()
    {
        window.resize(560, 120);
        auto *layout = new QVBoxLayout(&window);
        view = new AudioPlayerView(QStringLiteral("/a.wav"), &player.model);
        layout->addWidget(view);
        layout->addStretch();
    }
    Player player;
    QWidget window;
    AudioPlayerView *view;
};

TEST(AudioPlayerView, LoadsOnShowAndStopsOnHide)
{
    Bar bar;
    // Building the view loads nothing; the file is opened when the view is shown.
    EXPECT_FALSE(bar.view->playButton()->isEnabled());
    bar.window.show();
    ASSERT_TRUE(bar.player.model.isLoaded());
    EXPECT_TRUE(bar.view->playButton()->isEnabled());
    EXPECT_EQ(bar.view->timeLabel()->text(), QStringLiteral("0:00 / 0:10"));
    QTest::mouseClick(bar.view->playButton(), Qt::LeftButton);
    EXPECT_TRUE(bar.player.model.isPlaying());
    EXPECT_EQ(bar.view->playButton()->accessibleName(), QStringLiteral("Pauza"));
    QTest::mouseClick(bar.view->rateButton(), Qt::LeftButton);
    EXPECT_EQ(bar.view->rateButton()->text(), QStringLiteral("1.5x"));

    bar.view->hide();
    EXPECT_FALSE(bar.player.model.isLoaded());
    EXPECT_FALSE(bar.player.model.isPlaying());
    bar.view->show();
    EXPECT_TRUE(bar.player.model.isLoaded());
    // Hiding dropped the player, so showing the view again opened the same path a second time.
    EXPECT_EQ(bar.player.files.opened, 2);
}

TEST(AudioPlayerView, FailureShowsBelowTheBarAndDisablesIt)
{
    Bar bar;
    bar.view->setPath(QStringLiteral("/broken.wav"));
    bar.window.show();
    ASSERT_NE(bar.view->errorLabel(), nullptr);
    EXPECT_TRUE(bar.view->errorLabel()->isVisible());
    EXPECT_EQ(bar.view->errorLabel()->text(), QStringLiteral("Nie udało się otworzyć nagrania."));
    EXPECT_GT(bar.view->errorLabel()->geometry().bottom(), bar.view->geometry().bottom());
    EXPECT_FALSE(bar.view->playButton()->isEnabled());
    EXPECT_FALSE(bar.view->scrubber()->isEnabled());
    EXPECT_FALSE(bar.view->rateButton()->isEnabled());
}

TEST(AudioPlayerView, DraggingTheScrubberSeeksWhilePlaying)
{
    Bar bar;
    bar.window.show();
    QTest::mouseClick(bar.view->playButton(), Qt::LeftButton);
    GlassScrubber *scrubber = bar.view->scrubber();
    const int y = scrubber->height() / 2;
    QTest::mousePress(scrubber, Qt::LeftButton, {}, QPoint(scrubber->width() / 4, y));
    EXPECT_NEAR(bar.player.model.progress(), 0.25, 0.01);
    // Built by hand to carry the state of a drag: no button caused the move, but the left one is
    // held down.
    QMouseEvent move(QEvent::MouseMove, QPointF(scrubber->width() * 0.75, y),
                     scrubber->mapToGlobal(QPointF(scrubber->width() * 0.75, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scrubber, &move);
    EXPECT_NEAR(bar.player.model.progress(), 0.75, 0.01);
    EXPECT_TRUE(scrubber->isDragging());
    QTest::mouseRelease(scrubber, Qt::LeftButton, {}, QPoint(scrubber->width() * 3 / 4, y));
    EXPECT_FALSE(scrubber->isDragging());
    EXPECT_TRUE(bar.player.model.isPlaying());
    EXPECT_NEAR(bar.player.last->position(), 7.5, 0.1);
}

TEST(AudioPlayerView, ThePlayButtonSpinsWhileTheSoundIsDecoded)
{
    Bar bar;
    bar.window.show();
    ASSERT_TRUE(bar.player.model.isLoaded());
    EXPECT_FALSE(bar.view->playSpinner()->isVisible());
    // Ends on true, so the spinner is on when the model is stopped below and the stop itself has
    // to hide it.
    for (const bool buffering : {true, false, true}) {
        SCOPED_TRACE(buffering);
        bar.player.last->setBuffering(buffering);
        EXPECT_EQ(bar.player.model.isBuffering(), buffering);
        EXPECT_EQ(bar.view->playSpinner()->isVisible(), buffering);
    }
    // A stopped player has nothing to decode.
    bar.player.model.stop();
    EXPECT_FALSE(bar.view->playSpinner()->isVisible());
}

struct LongBar : Bar
{
    LongBar()
    {
        // The path is changed while the view is still hidden, so /a.wav is never opened. The show
        // then loads at once, which the seek needs, and half of 120 s puts the model at 60.
        view->setPath(QStringLiteral("/long.wav"));
        window.show();
        player.model.seek(0.5);
    }
    double seconds() const { return player.model.currentTime(); }
};

TEST(AudioPlayerView, KeysMoveTheScrubberByAStepAPageOrToAnEnd)
{
    // From 60 s an arrow moves by 5 s and a page key by 30 s; up and right go forward. Home and
    // End go to 0 and 120.
    const struct
    {
        Qt::Key key;
        double seconds;
    } cases[] = {
        {Qt::Key_Right, 65},  {Qt::Key_Up, 65},       {Qt::Key_Left, 55}, {Qt::Key_Down, 55},
        {Qt::Key_PageUp, 90}, {Qt::Key_PageDown, 30}, {Qt::Key_Home, 0},  {Qt::Key_End, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        LongBar bar;
        ASSERT_TRUE(bar.player.model.isLoaded());
        ASSERT_DOUBLE_EQ(bar.seconds(), 60);
        QTest::keyClick(bar.view->scrubber(), c.key);
        EXPECT_NEAR(bar.seconds(), c.seconds, 1e-6);
    }
    LongBar bar;
    EXPECT_TRUE(bar.view->scrubber()->focusPolicy() & Qt::TabFocus);
}

TEST(AudioPlayerView, AssistiveTechnologySeesAndMovesTheScrubberAsASlider)
{
    LongBar bar;
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(bar.view->scrubber());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Pozycja odtwarzania"));
    EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("1:00 / 2:00"));
    QAccessibleValueInterface *value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 1);
    // The slider counts in shares of the length, not in seconds, so the 5 s step is 5 / 120.
    EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 5.0 / 120);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 0.5);

    value->setCurrentValue(0.25);
    EXPECT_DOUBLE_EQ(bar.seconds(), 30);
    EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("0:30 / 2:00"));
    QAccessibleActionInterface *actions = slider->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(bar.seconds(), 35, 1e-6);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(bar.seconds(), 30, 1e-6);

    // While nothing is loaded the slider cannot be moved.
    bar.player.model.stop();
    // The model ignores a seek without a player; the position stays 0 instead of going to 90 s.
    value->setCurrentValue(0.75);
    EXPECT_DOUBLE_EQ(bar.seconds(), 0);
}

} // namespace

namespace {

// The bar's four looks differ where they should; with VELMORA_SHOTS_DIR
// set they are written there to be looked at.
TEST(AudioPlayerView, LooksOfEveryState)
{
    Bar bar;
    bar.window.setStyleSheet(QStringLiteral("background: #17323a"));
    const auto grab = [&](const char *name) {
        QCoreApplication::processEvents();
        const QImage image = bar.window.grab(QRect(0, 0, bar.window.width(), 80)).toImage();
        if (const QByteArray dir = qgetenv("VELMORA_SHOTS_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) +
                       QStringLiteral("/player-%1.png").arg(QLatin1String(name)));
        return image;
    };
    // Holds the answer back, so the bar can be caught between the show and the end of the load.
    bar.player.files.answersAtOnce = false;
    bar.window.show();
    const QImage disabled = grab("disabled");
    bar.player.last->answer();
    const QImage paused = grab("paused");
    QTest::mouseClick(bar.view->playButton(), Qt::LeftButton);
    bar.player.model.seek(0.4);
    const QImage playing = grab("playing");
    bar.view->setPath(QStringLiteral("/broken.wav"));
    // Setting the path on a visible view loads it right away, so last is now another backend;
    // answers are still held back, and this one fails.
    bar.player.last->answer();
    // The whole window, not the strip 80 high that the others take, as the error text stands below
    // the bar.
    const QImage failed = bar.window.grab().toImage();
    if (const QByteArray dir = qgetenv("VELMORA_SHOTS_DIR"); !dir.isEmpty())
        failed.save(QString::fromLocal8Bit(dir) + QStringLiteral("/player-failed.png"));

    EXPECT_NE(disabled, paused);
    EXPECT_NE(paused, playing);
    // After the failure the place is back at 0, while the length of the last file that opened
    // remains.
    EXPECT_EQ(bar.view->timeLabel()->text(), QStringLiteral("0:00 / 0:10"));
    ASSERT_NE(bar.view->errorLabel(), nullptr);
    EXPECT_TRUE(bar.view->errorLabel()->isVisible());
}

} // namespace
