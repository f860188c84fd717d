#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/RecorderModel.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QStringList shownTexts(const QWidget *panel)
{
    QStringList out;
    for (const QLabel *label : panel->findChildren<QLabel *>())
        if (label->isVisibleTo(panel) && !label->text().isEmpty())
            out.append(label->text());
    return out;
}

} // namespace

TEST(RecorderPanelControllerTest, ShowsTheTakeAndStopsItFromItsButton)
{
    RecorderModel model;
    int stops = 0;
    QObject::connect(&model, &RecorderModel::stopRequested, [&] { ++stops; });
    RecorderPanelController panel(model);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.frame());
    panel.hide(); // not visible: nothing happens

    model.setPhase(DictationPhase::recording);
    model.setElapsed(75.4);
    model.setPartialText(QStringLiteral("dzień dobry"));
    panel.show();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.frame());
    EXPECT_EQ(shownTexts(panel.panel()), (QStringList{model.statusText(), QStringLiteral("01:15"),
                                                      QStringLiteral("dzień dobry")}));

    auto *stop = panel.panel()->findChild<QPushButton *>();
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_EQ(stops, 1);

    // While the take is processed there is nothing left to stop.
    model.setPhase(DictationPhase::transcribing);
    EXPECT_FALSE(stop->isEnabled());
    panel.hide();
    EXPECT_FALSE(panel.isVisible());
}

TEST(RecorderPanelControllerTest, PreviewOffShowsItsNoticeUntilTextArrives)
{
    RecorderModel model;
    model.setPhase(DictationPhase::recording);
    model.setShowLivePreview(false);
    RecorderPanelController panel(model);
    panel.show();
    const QString notice = QStringLiteral("Podgląd na żywo jest wyłączony w ustawieniach.");
    EXPECT_TRUE(shownTexts(panel.panel()).contains(notice));
    model.setPartialText(QStringLiteral("już słychać"));
    EXPECT_TRUE(shownTexts(panel.panel()).contains(QStringLiteral("już słychać")));
    EXPECT_FALSE(shownTexts(panel.panel()).contains(notice));
}
