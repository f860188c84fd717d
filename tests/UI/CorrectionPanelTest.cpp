#include "UI/Correction/CorrectionPanel.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionView.h"
#include "UI/FakePanelTimers.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTextFieldStyle.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using P = SelfLearning::ManualPreview;

const QList<TermCorrection> pairs{{QStringLiteral("Novatek"), QStringLiteral("Nowatek")},
                                  {QStringLiteral("Kasi"), QStringLiteral("Kasia")}};

} // namespace

TEST(CorrectionViewTest, TheSixSentences)
{
    const QString list = QStringLiteral("Novatek → Nowatek, Kasi → Kasia");
    EXPECT_EQ(CorrectionView::list(pairs), list);
    struct Case
    {
        P preview;
        const char *symbol;
        bool accent;
        QString sentence;
    };
    const Case cases[] = {
        {P::learn(pairs, true), "sparkles", true,
         QStringLiteral("Zapamiętam: ") + list +
             QStringLiteral(". Następnym razem poprawię to sam.")},
        {P::learn(pairs, false), "sparkles", true,
         QStringLiteral("Zapamiętam: ") + list +
             QStringLiteral(" jako podpowiedź dla AI. Oba słowa istnieją, więc nie zamieniam ich "
                            "na sztywno.")},
        {P::known(pairs.mid(0, 1)), "checkmark", false,
         QStringLiteral("To już znam: Novatek → Nowatek. Tylko podmienię tekst.")},
        {P::unchanged(), "keyboard", false,
         QStringLiteral("Wpisz poprawną wersję i naciśnij Enter.")},
        {P::rewrite(), "arrow.left.arrow.right", false,
         QStringLiteral("Podmienię tekst, ale nie będę się tego uczyć: to zmiana treści, a nie źle "
                        "rozpoznane słowo.")},
        {P::off(), "arrow.left.arrow.right", false,
         QStringLiteral("Podmienię tekst. Nauka jest wyłączona w Ustawieniach.")},
    };
    for (const Case &c : cases) {
        const CorrectionView::PreviewLine line = CorrectionView::previewLine(c.preview);
        EXPECT_EQ(line.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(line.accent, c.accent);
        EXPECT_EQ(line.sentence, c.sentence);
    }
}

TEST(CorrectionViewTest, TypingPreviewsAndOnlyARealCorrectionSubmits)
{
    CorrectionModel model(QStringLiteral("  Novatek \n"));
    EXPECT_EQ(model.text(), QStringLiteral("Novatek"));
    QStringList asked;
    model.previewFor = [&](const QString &text) {
        asked.append(text);
        return text == QStringLiteral("Novatek") ? P::unchanged() : P::learn(pairs, true);
    };
    int submits = 0;
    int cancels = 0;
    model.onSubmit = [&] { ++submits; };
    model.onCancel = [&] { ++cancels; };
    CorrectionView view(model);
    view.start();
    EXPECT_EQ(view.selectionLabel()->text(), QStringLiteral("Zaznaczone: „Novatek”"));
    EXPECT_EQ(view.field()->text(), QStringLiteral("Novatek"));
    EXPECT_FALSE(view.submitButton()->isEnabled());
    EXPECT_EQ(view.previewSymbol()->systemImage(), QStringLiteral("keyboard"));
    QTest::keyClick(view.field(), Qt::Key_Return);
    EXPECT_EQ(submits, 0) << "Return does nothing while unchanged";

    QTest::keyClick(view.field(), Qt::Key_End);
    QTest::keyClicks(view.field(), QStringLiteral("x"));
    EXPECT_EQ(model.text(), QStringLiteral("Novatekx"));
    EXPECT_TRUE(view.submitButton()->isEnabled());
    EXPECT_EQ(view.previewSymbol()->systemImage(), QStringLiteral("sparkles"));
    QTest::keyClick(view.field(), Qt::Key_Return);
    view.submitButton()->click();
    EXPECT_EQ(submits, 2);

    QTest::keyClick(view.field(), Qt::Key_Backspace);
    EXPECT_FALSE(view.submitButton()->isEnabled()) << "unchanged again";
    view.cancelButton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Novatek"), QStringLiteral("Novatekx"),
                                  QStringLiteral("Novatek")}));
}

TEST(CorrectionPanelTest, PresentedOneThirdDownTheScreenUnderThePointer)
{
    FakeDesktop screens;
    screens.screens = {{{0, 0, 1440, 900}, {0, 0, 1440, 876}},
                       {{1440, 0, 1280, 1024}, {1440, 0, 1280, 1000}}};
    screens.pointer = {1500, 900};
    CorrectionModel model(QStringLiteral("Novatek"));
    int cancels = 0;
    model.onCancel = [&] { ++cancels; };
    CorrectionPanel panel(model, screens.desktop());
    panel.present();
    EXPECT_EQ(panel.width(), 460);
    EXPECT_LE(std::abs(panel.geometry().center().x() - (1440 + 640)), 1);
    EXPECT_LE(std::abs(panel.y() + panel.height() / 2 - 1000 / 3), 1);
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    // A click outside the glass cancels too.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(cancels, 2);
}
