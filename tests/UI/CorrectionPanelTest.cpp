/*
 * Drives the correction window at three levels: the sentence computed for a preview, the view
 * working on a model, and the whole panel placed on fake screens. The model carries the text and
 * the callbacks, so key presses and clicks go in through Qt widgets and come out as counters
 * raised by the lambdas. The layout tests compare the field with what QPlainTextEdit itself
 * reports, using two helpers that read its lines and cursor rectangles. Layout settles through
 * posted events, so these are run between a change of the field's text and the reading of its
 * size.
 */
#include "UI/Correction/CorrectionPanel.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionView.h"
#include "UI/FakePanelTimers.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTextFieldStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using P = SelfLearning::ManualPreview;

// Each entry holds the word to replace and then its replacement, the order the arrow shows in the
// expected list. Two entries are needed to see the comma between them; the case that wants a
// single pair takes pairs.mid(0, 1).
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
    // The flag given to learn() changes the end of the sentence and nothing else: both rows keep
    // the same symbol and accent. The other four rows expect no accent, even where the text is
    // still replaced.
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
    // The blanks and the newline around the word are trimmed on the way in, so the lambda below
    // can compare with the bare word.
    CorrectionModel model(QStringLiteral("  Novatek \n"));
    EXPECT_EQ(model.text(), QStringLiteral("Novatek"));
    // Records every text a preview is asked for, in order. The comparison at the end is exact, so
    // one request too many fails as surely as a missing one.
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
    QPlainTextEdit *editor = view.field()->editor();
    // The preview is "unchanged" here, so the key must neither submit nor put a line break into
    // the text.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(submits, 0) << "Return does nothing while unchanged";

    // End drops any selection and puts the caret behind the last letter. Without it the typed x
    // could replace the word or land in front of it.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_EQ(model.text(), QStringLiteral("Novatekx"));
    EXPECT_TRUE(view.submitButton()->isEnabled());
    EXPECT_EQ(view.previewSymbol()->systemImage(), QStringLiteral("sparkles"));
    QTest::keyClick(editor, Qt::Key_Return);
    view.submitButton()->click();
    // Enter and Shift+Return submit too; none of them breaks the line.
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    // One each for Return, the button click, the keypad's Enter and Shift+Return. The text check
    // after it shows that no key added a newline.
    EXPECT_EQ(submits, 4);
    EXPECT_EQ(model.text(), QStringLiteral("Novatekx"));

    // Removing the x brings back the original text, which is previewed afresh rather than
    // remembered: that is the third entry expected in the list of requests.
    QTest::keyClick(editor, Qt::Key_Backspace);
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
    // x = 1500 lies on the second screen, which spans 1440 to 2719, so the panel has to be centred
    // there and not on the first one.
    screens.pointer = {1500, 900};
    CorrectionModel model(QStringLiteral("Novatek"));
    int cancels = 0;
    model.onCancel = [&] { ++cancels; };
    CorrectionPanel panel(model, screens.desktop());
    panel.present();
    EXPECT_EQ(panel.width(), 460);
    // The middle of that screen is 1440 + 1280 / 2 = 2080. A panel 460 wide starts at 1850 and
    // ends at pixel 2309, and QRect::center() rounds their mean down to 2079, hence the tolerance
    // of one.
    EXPECT_LE(std::abs(panel.geometry().center().x() - (1440 + 640)), 1);
    // The third is taken of 1000, the height of the screen's second rectangle, not of the full
    // 1024: the panel's middle belongs at about y = 333.
    EXPECT_LE(std::abs(panel.y() + panel.height() / 2 - 1000 / 3), 1);
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    // A click outside the glass cancels too.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(cancels, 2);
}

namespace {

// The lines the editor itself lays the text out in.
int editorLines(QPlainTextEdit &editor)
{
    int lines = 0;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        // Called for its side effect: QPlainTextDocumentLayout lays a block out lazily, and a
        // block not yet laid out would report no lines. The rectangle itself is not needed.
        editor.document()->documentLayout()->blockBoundingRect(block);
        lines += block.layout()->lineCount();
    }
    return lines;
}

// How much of the topmost line in view is cut off by the field's top edge.
double topLineCut(QPlainTextEdit &editor)
{
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            // A separate cursor on the document leaves the editor's own caret and selection alone,
            // so measuring does not scroll the view.
            QTextCursor cursor(editor.document());
            // textStart() counts from the start of the block, so the block's position is added to
            // get a position in the document.
            cursor.setPosition(block.position() + layout->lineAt(i).textStart());
            const QRect line = editor.cursorRect(cursor);
            // cursorRect() is in viewport coordinates, so the first line with its bottom below 0
            // is the topmost one in view. With top -6 and bottom 12 the cut is 6; with top 4
            // nothing is cut and the result is 0.
            if (line.bottom() > 0)
                return std::max(0, -line.top());
        }
    }
    return 0;
}

} // namespace

TEST(CorrectionPanelTest, TheFieldGrowsFromOneToFourLinesThenScrollsAndThePanelFollows)
{
    CorrectionModel model(QStringLiteral("Novatek"));
    FakeDesktop screens;
    CorrectionPanel panel(model, screens.desktop());
    panel.present();
    GlassMultilineField &field = *panel.view()->field();
    QPlainTextEdit &editor = *field.editor();
    ASSERT_EQ(field.shownLines(), 1);
    EXPECT_EQ(field.height(), 32) << "one line as high as the one-line field";
    // Taken before the text changes: each case below must leave the top edge here, and the
    // one-line cases must return to this height.
    const int top = panel.y();
    const int oneLinePanel = panel.height();

    const QString words = QStringLiteral(
        "Na spotkaniu z firmą Nowatek ustaliliśmy, że pierwsza wersja raportu kwartalnego "
        "trafi do działu finansów do piątku, a prezentację dla zarządu przygotuje zespół.");
    struct Case
    {
        QString text;
        int atLeast;
        int atMost;
    };
    // The order matters, as one panel goes through all rows: the text grows past four lines and
    // the last two rows bring it back to two and one. Wrapped texts get loose bounds because their
    // line count depends on the font; texts with hard breaks get exact ones.
    const Case cases[] = {
        {QString(), 1, 1},
        {QStringLiteral("Nowatek"), 1, 1},
        {QStringLiteral("Spotkanie\nz firmą Nowatek"), 2, 2},
        {QStringLiteral("jeden\ndwa\ntrzy"), 3, 3},
        {words, 2, 99},
        {QStringLiteral("1\n2\n3\n4\n5\n6"), 6, 6},
        {words + QLatin1Char('\n') + words + QLatin1Char('\n') + words, 5, 99},
        {QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"), 8, 8},
        {QStringLiteral("jeden\ndwa"), 2, 2},
        {QStringLiteral("Nowatek"), 1, 1},
    };
    int fourLines = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        model.setText(c.text);
        // The nested layouts settle over a few rounds of posted requests.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        // Counted from the editor's layout and not from the field, so the field's own count is
        // checked against a second source.
        const int lines = editorLines(editor);
        ASSERT_GE(lines, c.atLeast);
        ASSERT_LE(lines, c.atMost);
        // Six lines give 4. An empty document still has one block, and the field never goes below
        // one line.
        const int shown = std::clamp(lines, 1, 4);
        EXPECT_EQ(field.shownLines(), shown) << "the field counts the editor's own lines";
        EXPECT_EQ(field.height(), field.heightForWidth(field.width()));
        // Everything up to four lines is in view; beyond, it scrolls.
        EXPECT_EQ(editor.verticalScrollBar()->maximum() > 0, lines > 4);
        EXPECT_EQ(panel.y(), top) << "the panel grows downwards";
        if (shown > 1) {
            EXPECT_GT(panel.height(), oneLinePanel);
        } else {
            EXPECT_EQ(panel.height(), oneLinePanel) << "the panel shrinks back";
        }
        EXPECT_EQ(panel.height(), panel.heightForWidth(panel.width()))
            << "as high as its rows ask, no less, no more";
        EXPECT_LT(topLineCut(editor), 0.5) << "no sliver of a line above the field's top";
        if (shown == 4) {
            // The first case that shows four lines sets the height; later ones with more text must
            // match it.
            if (fourLines == 0)
                fourLines = field.height();
            EXPECT_EQ(field.height(), fourLines) << "no taller than four lines";
        }
    }
    // Also fails if no case ever reached four lines, since the height would still be 0.
    EXPECT_GT(fourLines, 32);
}

TEST(CorrectionViewTest, ALongSelectionIsCutInTheMiddleOnTwoLines)
{
    const QString selection = QStringLiteral(
        "Na spotkaniu z firmą Novatek ustaliliśmy, że pierwsza wersja raportu kwartalnego trafi "
        "do działu finansów do piątku, a prezentację dla zarządu przygotuje zespół Kasi z pomocą "
        "działu sprzedaży w przyszłym tygodniu.");
    CorrectionModel model(QStringLiteral("  ") + selection + QStringLiteral("\n"));
    FakeDesktop screens;
    CorrectionPanel panel(model, screens.desktop());
    panel.present();
    GlassLabel &label = *panel.view()->selectionLabel();
    const QStringList lines = label.visibleLines(label.width());
    ASSERT_EQ(lines.size(), 2);
    const QString shown = lines.join(QLatin1Char(' '));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Zaznaczone: „Na spotkaniu z firmą")))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("w przyszłym tygodniu.”"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LT(shown.size(), label.text().size());
    // The cut falls between words: each side of it ends on a whole word.
    const QStringList sides = shown.split(QChar(0x2026));
    ASSERT_EQ(sides.size(), 2);
    const QString text = label.text();
    const QString head = sides[0].trimmed();
    const QString tail = sides[1].trimmed();
    // An assertion that stops the test, because the index lookups below make sense only when both
    // sides really are the ends of the full text.
    ASSERT_TRUE(text.startsWith(head) && text.endsWith(tail)) << shown.toStdString();
    EXPECT_TRUE(text.at(head.size()).isSpace()) << shown.toStdString();
    // The character just before the tail. In "ab cd ef" with the tail "ef" the index is 8 - 2 - 1
    // = 5, the second space.
    EXPECT_TRUE(text.at(text.size() - tail.size() - 1).isSpace()) << shown.toStdString();

    // A short one stands whole, without a cut.
    model.setOriginal(QStringLiteral("Novatek"));
    EXPECT_EQ(label.visibleLines(label.width()),
              QStringList{QStringLiteral("Zaznaczone: „Novatek”")});
}

// A text taller than the field shows its first lines when the whole of it
// is selected, as the panel does when it opens.
TEST(CorrectionPanelTest, ALongTextSelectedShowsItsFirstLine)
{
    const QString text = QStringLiteral(
        "Na spotkaniu z firmą Nowatek ustaliliśmy, że pierwsza wersja raportu kwartalnego trafi "
        "do działu finansów do piątku, a prezentację dla zarządu przygotuje zespół Kasi z pomocą "
        "działu sprzedaży w przyszłym tygodniu. Termin drugiej wersji ustalimy po rozmowie z "
        "klientem, najpóźniej w środę rano.");
    GlassMultilineField field(QStringLiteral("Poprawna wersja"), 1, 4);
    field.resize(392, 120);
    field.show();
    field.setText(text);
    // The height for a width depends on the text, so it is asked for again once the text is set;
    // the 120 above is provisional.
    field.resize(392, field.heightForWidth(392));
    QCoreApplication::processEvents();
    QPlainTextEdit &editor = *field.editor();
    ASSERT_GT(editor.verticalScrollBar()->maximum(), 0) << "taller than the field";
    field.selectAll();
    QCoreApplication::processEvents();
    // Selecting everything must not scroll to the end of the selection, which would push the first
    // line out of view.
    EXPECT_EQ(editor.verticalScrollBar()->value(), 0);
    // The comparison works because the text is one paragraph: selectedText() returns a paragraph
    // separator, not a newline, between blocks.
    EXPECT_EQ(editor.textCursor().selectedText(), text);
}
