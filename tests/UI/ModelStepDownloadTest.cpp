// The model step downloads the on-device model from the hub (a fake one on
// 127.0.0.1 serving the tiny model) and follows it to the end.
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Onboarding/ModelStep.h"
#include "UI/Onboarding/OnboardingPieces.h"

#include "support/FakeHub.h"
#include "OnboardingFixture.h"
#include "support/TinyWhisperModel.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

TEST(ModelStepDownloadTest, PressingDownloadShowsProgressThenReady)
{
    WhisperEngine::deleteFiles();
    TestSupport::ScratchDir source;
    TinyWhisper::writeModel(source.file("model"), source.file("tokenizer.json"));
    FakeHub hub;
    hub.serveTinyModel(source.file("model"), source.file("tokenizer.json"));

    OnboardingFixture fixture(std::nullopt);
    OnboardingModel model(fixture.services());
    ModelStep step(model);
    step.show();
    ASSERT_TRUE(step.actionButton());
    EXPECT_EQ(step.actionButton()->text(), QStringLiteral("Pobierz model"));

    QStringList lines;
    bool sawTrack = false;
    QObject::connect(&fixture.modelStore, &LocalModelStore::statusChanged, &step, [&] {
        // The step has rebuilt its status view by now.
        if (step.progress())
            sawTrack = true;
        if (step.statusLabel())
            lines.append(step.statusLabel()->text());
    });
    // The button goes once its own click has returned.
    const QPointer<GlassButton> download = step.actionButton();
    download->click();
    EXPECT_TRUE(download) << "deleted inside its own click";
    EXPECT_EQ(step.actionButton(), nullptr) << "no second download from the row";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(download.isNull());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return step.readyBadge() != nullptr; }, 120000))
        << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sawTrack);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Pobieram model... ")))
        << lines.first().toStdString();
    EXPECT_EQ(step.actionButton(), nullptr);
    WhisperEngine::deleteFiles();
}

} // namespace
