#include "UI/Recorder/ToastCenter.h"
#include "Audio/SoundCue.h"

#include "support/TestSupport.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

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

QStringList messages(const ToastCenter &center)
{
    QStringList out;
    if (center.current())
        out.append(center.current()->message);
    for (const Toast &toast : center.queue())
        out.append(toast.message);
    return out;
}

} // namespace

TEST(ToastCenterTest, ShowsOneToastAtATimeInTheOrderTheyCame)
{
    RecordedSounds sounds;
    ToastCenter center(sounds);
    EXPECT_EQ(center.window(), nullptr);

    center.showInfo(QStringLiteral("pierwszy"));
    center.showErrorMessage(QStringLiteral("drugi"));
    center.showAction(QStringLiteral("trzeci"), QStringLiteral("Otwórz"), std::nullopt, [] {});
    EXPECT_EQ(messages(center), (QStringList{QStringLiteral("pierwszy"), QStringLiteral("drugi"),
                                             QStringLiteral("trzeci")}));
    ASSERT_NE(center.window(), nullptr);
    EXPECT_TRUE(center.window()->isVisible());

    const Toast::Kind kinds[] = {Toast::Kind::info, Toast::Kind::error, Toast::Kind::action};
    for (const Toast::Kind kind : kinds) {
        ASSERT_TRUE(center.current());
        EXPECT_EQ(center.current()->kind, kind);
        // Only the action toast carries a button.
        const auto *button = center.window()->findChild<QPushButton *>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isVisibleTo(center.window()), kind == Toast::Kind::action);
        center.dismiss();
    }
    EXPECT_FALSE(center.current());
    EXPECT_EQ(center.window(), nullptr);
    center.dismiss(); // nothing left: harmless
}

TEST(ToastCenterTest, OnlyErrorsPlayTheErrorCueAndBeforeTheirToastQueues)
{
    RecordedSounds sounds;
    ToastCenter center(sounds);
    center.showInfo(QStringLiteral("info"));
    center.showAction(QStringLiteral("akcja"), QStringLiteral("OK"), 2.0, [] {});
    EXPECT_TRUE(sounds.played.isEmpty());

    std::optional<size_t> queuedWhenPlayed;
    sounds.onPlay = [&] { queuedWhenPlayed = center.queue().size(); };
    center.showErrorMessage(QStringLiteral("błąd"));
    EXPECT_EQ(sounds.played, QList<SoundCue>{SoundCue::Error});
    EXPECT_EQ(queuedWhenPlayed, 1u);
    EXPECT_EQ(center.queue().size(), 2u);

    // Any error goes the same way, with its own description.
    center.showError(std::runtime_error("Disk full"));
    EXPECT_EQ(sounds.played, (QList<SoundCue>{SoundCue::Error, SoundCue::Error}));
    EXPECT_EQ(center.queue().back().message, QStringLiteral("Disk full"));
    EXPECT_EQ(center.queue().back().kind, Toast::Kind::error);
}

TEST(ToastCenterTest, ActionButtonRunsTheActionOnceAndMovesOn)
{
    RecordedSounds sounds;
    ToastCenter center(sounds);
    int runs = 0;
    center.showAction(QStringLiteral("Brak dostępu"), QStringLiteral("Otwórz ustawienia"),
                      std::nullopt, [&] { ++runs; });
    center.showInfo(QStringLiteral("następny"));

    center.window()->findChild<QPushButton *>()->click();
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(center.current());
    EXPECT_EQ(center.current()->message, QStringLiteral("następny"));
    // An info toast has no action to trigger.
    center.triggerAction();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(center.current()->message, QStringLiteral("następny"));
}

TEST(ToastCenterTest, ToastLeavesWhenItsLifetimeEnds)
{
    RecordedSounds sounds;
    ToastCenter center(sounds);
    center.enqueue({QStringLiteral("krótki"), Toast::Kind::info, {}, {}, 0.05});
    center.showInfo(QStringLiteral("domyślny"));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return center.current() && center.current()->message == QStringLiteral("domyślny");
    }));
    EXPECT_TRUE(center.queue().empty());
    EXPECT_FALSE(center.current()->lifetime);
}
