#include "UI/Recorder/RecorderModel.h"

#include "Dictation/DictationController.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

// The controller's signals stand in for a take: the model only listens.
TEST(RecorderModelTest, FollowsTheControllersTakeWhileBothLive)
{
    auto controller = std::make_unique<DictationController>(DictationEnvironment{});
    RecorderModel model;
    model.setShowLivePreview(false);
    model.follow(*controller);
    EXPECT_TRUE(model.showLivePreview()) << "takes the controller's state at once";

    QSignalSpy phases(&model, &RecorderModel::phaseChanged);
    Q_EMIT controller->phaseChanged(DictationPhase::recording);
    Q_EMIT controller->partialTextChanged(QStringLiteral("dzień"));
    Q_EMIT controller->elapsedChanged(12);
    Q_EMIT controller->showLivePreviewChanged(false);
    EXPECT_EQ(model.phase(), DictationPhase::recording);
    EXPECT_EQ(model.partialText(), QStringLiteral("dzień"));
    EXPECT_EQ(model.elapsed(), 12);
    EXPECT_FALSE(model.showLivePreview());
    Q_EMIT controller->phaseChanged(DictationPhase::recording);
    EXPECT_EQ(phases.count(), 1) << "no notice without a change";

    controller.reset();
    model.setPhase(DictationPhase::idle); // the controller is gone: the model stands alone
    EXPECT_EQ(model.phase(), DictationPhase::idle);
}
