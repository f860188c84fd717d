/*
 * Checks how toasts are queued, timed, faded, clicked, placed and painted, using a clock that
 * moves only when a test advances it. Most tests build a Fixture, queue toasts through its center,
 * advance the clock by seconds and then read the current toast, the fade state or the capsule
 * widget found inside the window. The window exists only while a toast is up, so the capsule has
 * to be looked up while one is current. The last two tests build a ToastCapsule directly, with no
 * queue or clock.
 */
#include "UI/Recorder/ToastCenter.h"
#include "Audio/SoundCue.h"
#include "UI/FakePanelTimers.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Panels/FloatingPanel.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Keeps the cues in the order they were played. The hook runs inside play(), which lets a test
// look at the state of the center at the very moment a cue sounds.
class RecordedSounds : public SoundPlaying
{
public:
    void play(SoundCue cue) override
    {
        played.append(cue);
        if (onPlay)
            onPlay();
    }
    QList<SoundCue> played;
    std::function<void()> onPlay;
};

// The center takes the sounds, widget, desktop and clock in its initializer, so it must stay the
// last member: members are built in declaration order and destroyed in reverse, and the center
// goes first.
struct Fixture
{
    RecordedSounds sounds;
    FakeDesktop screens;
    // Empty stands for no widget. The center gets a lambda that reads this field, so a test can
    // set it after construction and later toasts see the new value.
    std::optional<QRect> widget;
    std::shared_ptr<FakePanelTimers> clock = std::make_shared<FakePanelTimers>();
    ToastCenter center{sounds, [this] { return widget; }, screens.desktop(), clock};

    QString shown() const { return center.current() ? center.current()->message : QString(); }
    // Needs a toast on screen, because window() is null once the queue has run out. The ASSERT
    // leaves only this helper, not the calling test.
    void click()
    {
        ToastCapsule *capsule = center.window()->findChild<ToastCapsule *>();
        ASSERT_NE(capsule, nullptr);
        QTest::mouseClick(capsule, Qt::LeftButton, {}, capsule->rect().center());
    }
};

} // namespace

TEST(ToastCenterTest, EachKindLivesItsLifetimeThenFadesForAFifthOfASecond)
{
    struct Case
    {
        const char *what;
        Toast toast;
        double lifetime;
    };
    // The last case is an info toast with its own lifetime, so 15 must win over the default of 3.
    const Case cases[] = {
        {"info", {QStringLiteral("a"), Toast::Kind::info, {}, {}, std::nullopt}, 3},
        {"error", {QStringLiteral("b"), Toast::Kind::error, {}, {}, std::nullopt}, 7},
        {"action", {QStringLiteral("c"), Toast::Kind::action, QStringLiteral("Nagraj"), {}, {}}, 7},
        {"given", {QStringLiteral("d"), Toast::Kind::info, {}, {}, 15.0}, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.center.show(c.toast);
        // A second toast makes the end of the first visible as a change of the current one.
        f.center.showInfo(QStringLiteral("next"));
        ASSERT_NE(f.center.window(), nullptr);
        EXPECT_TRUE(f.center.window()->isVisible());
        // For a lifetime of 3 the checks fall at 2.99 (not fading), 3.01 (fading), 3.18 (still
        // current) and 3.22 (replaced), which brackets a fade of 0.2 seconds.
        f.clock->advance(c.lifetime - 0.01);
        EXPECT_FALSE(f.center.isFading());
        f.clock->advance(0.02);
        EXPECT_TRUE(f.center.isFading());
        EXPECT_EQ(f.shown(), c.toast.message) << "still current while fading";
        f.clock->advance(0.17);
        EXPECT_EQ(f.shown(), c.toast.message);
        f.clock->advance(0.04);
        EXPECT_EQ(f.shown(), QStringLiteral("next"));
    }
    EXPECT_EQ(Toast::defaultLifetime(Toast::Kind::info), 3);
    EXPECT_EQ(Toast::defaultLifetime(Toast::Kind::error), 7);
    EXPECT_EQ(Toast::defaultLifetime(Toast::Kind::action), 7);
}

TEST(ToastCenterTest, QueuedToastsComeInOrderAndTwiceWhenQueuedTwice)
{
    Fixture f;
    for (const char *text : {"jeden", "dwa", "dwa"})
        f.center.showInfo(QString::fromUtf8(text));
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        seen.append(f.shown());
        // 3 seconds of life, 0.2 of fade and a little slack: one step has to carry a toast through
        // both waits and bring up the next.
        f.clock->advance(3.21);
    }
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("jeden"), QStringLiteral("dwa"), QStringLiteral("dwa")}));
    EXPECT_FALSE(f.center.current());
    EXPECT_EQ(f.center.window(), nullptr);
}

TEST(ToastCenterTest, AClickFadesAtOnceAndAClickDuringTheFadeRestartsIt)
{
    Fixture f;
    f.center.showInfo(QStringLiteral("pierwszy"));
    f.center.showInfo(QStringLiteral("drugi"));
    // The first click comes at 1.0, so its fade would end at 1.2. The second comes at 1.15 and
    // moves the end to 1.35: the first toast is still current at 1.30 and gone at 1.36.
    f.clock->advance(1);
    f.click();
    EXPECT_TRUE(f.center.isFading());
    f.clock->advance(0.15);
    f.click();
    f.clock->advance(0.15);
    EXPECT_EQ(f.shown(), QStringLiteral("pierwszy")) << "the fade started again";
    f.clock->advance(0.06);
    EXPECT_EQ(f.shown(), QStringLiteral("drugi"));
    // The one wait left belongs to the second toast. A leftover lifetime or fade wait from the
    // first would raise the count and could end the second too early.
    EXPECT_EQ(f.clock->pending(), 1) << "exactly one wait per toast";
}

TEST(ToastCenterTest, TheActionRunsOnceThenTheToastGoes)
{
    Fixture f;
    int runs = 0;
    f.center.showAction(QStringLiteral("Wykryto rozmowę."), QStringLiteral("Nagraj"), std::nullopt,
                        [&] { ++runs; });
    auto *button = f.center.window()->findChild<GlassButton *>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Nagraj"));
    button->click();
    EXPECT_EQ(runs, 1);
    // The fade starts from the button press, without waiting out the 7 seconds of an action toast.
    EXPECT_TRUE(f.center.isFading());
    f.clock->advance(0.21);
    EXPECT_FALSE(f.center.current());
}

TEST(ToastCenterTest, ALifetimeOfZeroOrLessFadesAsSoonAsItAppears)
{
    for (const double lifetime : {0.0, -5.0}) {
        Fixture f;
        f.center.show({QStringLiteral("x"), Toast::Kind::info, {}, {}, lifetime});
        // Advancing by nothing lets a wait that is already due run, so the fade need not begin
        // inside show() itself.
        f.clock->advance(0);
        EXPECT_TRUE(f.center.isFading()) << lifetime;
    }
}

TEST(ToastCenterTest, EveryErrorIsHeardBeforeItIsQueued)
{
    Fixture f;
    // Starts as true so that the test also fails if no cue is played at all.
    bool queuedBeforeCue = true;
    f.sounds.onPlay = [&] { queuedBeforeCue = f.center.current().has_value(); };
    f.center.showErrorMessage(QStringLiteral("Błąd"));
    EXPECT_FALSE(queuedBeforeCue);
    f.center.showError(std::runtime_error("disk full"));
    EXPECT_EQ(f.sounds.played, (QList<SoundCue>{SoundCue::Error, SoundCue::Error}));
    EXPECT_EQ(f.center.queue().back().message, QStringLiteral("disk full"));
    f.center.showInfo(QStringLiteral("info"));
    EXPECT_EQ(f.sounds.played.size(), 2);
}

TEST(ToastCenterTest, TheCapsuleSitsAboveTheWidgetOrNearTheBottom)
{
    Fixture f;
    f.screens.screens = {{{0, 0, 1440, 900}, {0, 0, 1440, 876}},
                         {{1440, 0, 1280, 1024}, {1440, 0, 1280, 1000}}};
    // With no widget, the pointer chooses the screen: x 1500 lies on the second one, which starts
    // at 1440.
    f.screens.pointer = {1500, 20};
    f.center.showInfo(QStringLiteral("bez widżetu"));
    ToastCapsule *capsule = f.center.window()->findChild<ToastCapsule *>();
    QRect onScreen(capsule->mapToGlobal(QPoint(0, 0)), capsule->size());
    onScreen = QRect(f.center.window()->pos() + capsule->pos(), capsule->size());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge. The
    // edge is measured from the shorter second rectangle of the screen, ending at 1000, not from
    // 1024.
    EXPECT_EQ(onScreen.bottom() + 1, 1000 - 24);
    // One pixel of tolerance covers the rounding when an odd width is centred.
    EXPECT_LE(std::abs(onScreen.center().x() - (1440 + 640)), 1);

    // Outlasts the 3.2 seconds of the first toast, so the next one is placed afresh. The pointer
    // is still on the second screen, yet the widget on the first decides the position.
    f.clock->advance(3.3);
    f.widget = QRect(600, 700, 184, 52);
    f.center.showInfo(QStringLiteral("nad widżetem"));
    capsule = f.center.window()->findChild<ToastCapsule *>();
    onScreen = QRect(f.center.window()->pos() + capsule->pos(), capsule->size());
    EXPECT_EQ(onScreen.bottom() + 1, 700 - 12);
    EXPECT_LE(std::abs(onScreen.center().x() - f.widget->center().x()), 1);
    EXPECT_EQ(f.center.window()->inputRegion().boundingRect(), capsule->geometry());
}

TEST(ToastCenterTest, TheMessageColumnIsMeasuredAndCapped)
{
    // Must match the font that messageWidth() measures with, or the expected width below would
    // differ.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(13);
    const QString shortText = QStringLiteral("Krótko");
    EXPECT_EQ(ToastCenter::messageWidth(QString()), 1);
    // The fractional advance is rounded up and gets one spare pixel, so 40.3 would give 42. Empty
    // text has no advance and leaves just that pixel.
    EXPECT_EQ(ToastCenter::messageWidth(shortText),
              int(std::ceil(QFontMetricsF(font).horizontalAdvance(shortText))) + 1);
    const QString longText(200, QLatin1Char('m'));
    EXPECT_EQ(ToastCenter::messageWidth(longText), 360);

    Fixture f;
    f.center.showInfo(longText + QStringLiteral(" ") + longText);
    auto *label = f.center.window()->findChild<GlassLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->width(), 360);
    EXPECT_LE(label->visibleLines(360).size(), 3);
}

TEST(ToastCenterTest, ABalancedMessageTakesTheWidthOfItsLines)
{
    // Balancing evens out a message whose last line would hold one word
    // alone; the column then narrows to those lines instead of leaving an
    // empty band beside them. Other messages keep the measured column.
    struct Case
    {
        QString message;
        bool balanced;
    };
    const Case cases[] = {
        {QStringLiteral("Biblioteka nie została otwarta, a w tej sesji nie ma jeszcze dyktowań."),
         true},
        {QStringLiteral("The library could not be opened, and this session has no dictations yet."),
         false},
        {QStringLiteral("Krótko"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ToastCapsule capsule({c.message, Toast::Kind::info, {}, {}, std::nullopt}, [] {});
        const auto *label = capsule.findChild<GlassLabel *>();
        ASSERT_NE(label, nullptr);
        const QStringList lines = label->visibleLines(label->width());
        // Rejoining the lines with single spaces must give back the whole message, so a dropped
        // word or an ellipsis would show up here.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), c.message) << "nothing is cut";
        if (!c.balanced) {
            EXPECT_EQ(label->width(), ToastCenter::messageWidth(c.message));
            continue;
        }
        ASSERT_GE(lines.size(), 2);
        double widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, QFontMetricsF(label->font()).horizontalAdvance(line));
        // The same rounding as for the measured column, applied to the widest line instead of the
        // whole text.
        EXPECT_LE(label->width(), int(std::ceil(widest)) + 1);
        EXPECT_LT(label->width(), ToastCenter::maxMessageWidth - 40);
    }
}

TEST(ToastCenterTest, ThePaintedCapsuleAndTheErrorBadge)
{
    // The fill inside the capsule is the tinted glass; the error badge red.
    struct Case
    {
        Toast::Kind kind;
        bool redBadge;
    };
    for (const Case c : {Case{Toast::Kind::info, false}, Case{Toast::Kind::error, true}}) {
        SCOPED_TRACE(int(c.kind));
        ToastCapsule capsule({QStringLiteral("Wiadomość"), c.kind, {}, {}, std::nullopt}, [] {});
        // The capsule is never shown, so it has to be given its size by hand before it is
        // rendered.
        capsule.resize(capsule.sizeHint());
        QImage image(capsule.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialized pixels; without this the alpha checks would read
        // garbage.
        image.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out the default window background, which would
        // otherwise fill the corners that must stay clear.
        capsule.render(&image, {}, {}, QWidget::DrawChildren);
        const QColor badge = image.pixelColor(8 + 13, image.height() / 2);
        const QColor fill = image.pixelColor(image.width() - 8, image.height() / 2);
        const QColor corner = image.pixelColor(1, 1);
        EXPECT_LT(corner.alpha(), 40) << "outside the capsule is clear";
        EXPECT_GT(fill.alpha(), 60) << "the glass fills the capsule";
        if (c.redBadge) {
            // The colours are compared by margins between channels, not exact values, so the tint
            // of the glass does not upset the check.
            EXPECT_GT(badge.red(), badge.green() + 60);
            EXPECT_GT(badge.red(), badge.blue() + 40);
        } else {
            EXPECT_LT(std::abs(badge.red() - badge.green()), 40) << "a white badge";
        }
    }
}
