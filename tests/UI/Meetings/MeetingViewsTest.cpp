/*
 * Drives the views of a finished or live meeting the way a user would, by clicks, keys, scrolling
 * and window layout, and checks the callbacks they make and the texts they show. Most inputs are
 * plain data: records, answers and notes go into a view's constructor with lambdas that append to
 * lists, and the lists are compared afterwards. Tables feed the Markdown, title editor and notes
 * tests. Where work is posted to the event loop, a test runs the loop before it reads geometry or
 * results.
 */
#include "Meetings/AI/LibraryAnswer.h"
#include "Meetings/MeetingAskRuns.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/PopupPlacement.h"
#include "UI/Meetings/InlineMarkdown.h"
#include "UI/Meetings/InlineTextLabel.h"
#include "UI/Meetings/LibraryAnswerView.h"
#include "UI/Meetings/LibraryAskPanel.h"
#include "UI/Meetings/MeetingAINotesView.h"
#include "UI/Meetings/MeetingAskView.h"
#include "UI/Meetings/MeetingMenuButton.h"
#include "UI/Meetings/MeetingMenuLabel.h"
#include "UI/Meetings/MeetingNotesSections.h"
#include "UI/Meetings/MeetingSpeakerChip.h"
#include "UI/Meetings/MeetingStampButton.h"
#include "UI/Meetings/MeetingSuggestionChips.h"
#include "UI/Meetings/MeetingTitleEditor.h"
#include "UI/Meetings/MeetingTranscriptView.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace {

// These four helpers build the formats the parser is expected to give. QTextCharFormat equality
// compares the set of properties, not the look, so a helper must set just the properties the
// parser sets: one more or one fewer makes the comparison fail.
QTextCharFormat bold()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

QTextCharFormat italic()
{
    QTextCharFormat format;
    format.setFontItalic(true);
    return format;
}

QTextCharFormat code()
{
    QTextCharFormat format;
    format.setFontFixedPitch(true);
    format.setFontFamilies({QStringLiteral("monospace")});
    return format;
}

QTextCharFormat link(const QString &href)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setFontUnderline(true);
    return format;
}

using Runs = QList<InlineMarkdown::Run>;

// One row of the table: source text and the runs it must split into. The name ends up in the
// test's name, so it must be unique and made of letters, digits and underscores.
struct InlineCase
{
    const char *name;
    const char *text;
    Runs runs;
};

class InlineText : public testing::TestWithParam<InlineCase>
{};

TEST_P(InlineText, RendersOnlyInlineSyntax)
{
    const InlineCase &c = GetParam();
    const Runs runs = InlineMarkdown::parse(QString::fromUtf8(c.text));
    ASSERT_EQ(runs.size(), c.runs.size()) << InlineMarkdown::plainText(runs).toStdString();
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, c.runs[i].text) << i;
        EXPECT_TRUE(runs[i].format == c.runs[i].format) << i;
    }
}

// Inline marks are taken out and become a format, while block marks such as # and 1. stay as
// typed. For "a **b** c" the result is three runs, with the spaces staying in the plain ones.
// Marks that do not form a pair are ordinary text: 2 * 3 = 6 * comes back unchanged, and an
// underscore inside a word opens nothing. Of the links, the https one keeps its address; file and
// app addresses leave just their label as plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineText,
    testing::Values(
        InlineCase{"bold", "a **b** c", {{"a ", {}}, {"b", bold()}, {" c", {}}}},
        InlineCase{"italics_star", "*ważne*", {{"ważne", italic()}}},
        InlineCase{
            "italics_underscore", "to _tak_ jest", {{"to ", {}}, {"tak", italic()}, {" jest", {}}}},
        InlineCase{"underscore_inside_a_word_stays", "snake_case_name", {{"snake_case_name", {}}}},
        InlineCase{
            "code", "run `make -j4` now", {{"run ", {}}, {"make -j4", code()}, {" now", {}}}},
        InlineCase{"two_spaces_stay", "a  b", {{"a  b", {}}}},
        InlineCase{"heading_marker_kept", "# Tytuł", {{"# Tytuł", {}}}},
        InlineCase{"list_number_kept", "1. pierwszy", {{"1. pierwszy", {}}}},
        InlineCase{"stray_asterisks_stay", "2 * 3 = 6 *", {{"2 * 3 = 6 *", {}}}},
        InlineCase{"unclosed_strong_stays", "**otwarte", {{"**otwarte", {}}}},
        InlineCase{"https_is_a_link",
                   "see [docs](https://example.com/a)",
                   {{"see ", {}}, {"docs", link("https://example.com/a")}}},
        InlineCase{"file_link_is_plain", "[plik](file:///etc/passwd)", {{"plik", {}}}},
        InlineCase{"app_link_is_plain", "[konto](velmora://auth?code=1)", {{"konto", {}}}},
        InlineCase{"file_autolink_is_plain", "<file:///etc/passwd>", {{"file:///etc/passwd", {}}}}),
    [](const testing::TestParamInfo<InlineCase> &info) { return std::string(info.param.name); });

TEST(InlineTextLabel, OpensOnlyHttpLinksThroughTheOpener)
{
    QList<QUrl> opened;
    InlineTextLabel label(QStringLiteral("[a](https://example.com) [b](file:///tmp/x)"), QFont(),
                          Qt::white, [&opened](const QUrl &url) { opened.append(url); });
    // The parse already drops the file address from the label's text. The signals below are sent
    // by hand to check the second barrier: whatever address arrives, the label itself decides
    // whether the opener may see it.
    EXPECT_FALSE(label.text().contains(QStringLiteral("file:")));
    Q_EMIT label.linkActivated(QStringLiteral("file:///tmp/x"));
    Q_EMIT label.linkActivated(QStringLiteral("velmora://auth"));
    Q_EMIT label.linkActivated(QStringLiteral("https://example.com"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.com")));
    EXPECT_FALSE(label.textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
}

// Transcript view.

MeetingSegmentRecord segment(MeetingTrack track, double start, double end, const QString &text,
                             std::optional<QString> speaker = std::nullopt)
{
    MeetingSegmentRecord record;
    record.track = track;
    record.start = start;
    record.end = end;
    record.text = text;
    record.speaker = speaker;
    return record;
}

TEST(MeetingTranscriptView, StampWidthGrowsWithTheLongestTime)
{
    // The later of the recording's length and the last line's start decides the width: below 600 s
    // it is 50, from 10:00 on 60, and from 1:00:00 on 76. With a length of 3700 and a start of 10
    // the length wins. The first row's line ends at 600 yet keeps 50, so the end of a line does
    // not count.
    struct Case
    {
        double duration;
        double lastStart;
        int width;
    };
    for (const Case c : {Case{0, 599, 50}, Case{0, 600, 60}, Case{0, 3600, 76}, Case{3700, 10, 76},
                         Case{599, 1, 50}}) {
        const auto items = MeetingTranscriptLines::items(
            {segment(MeetingTrack::me, c.lastStart, c.lastStart + 1, QStringLiteral("x"))}, {});
        EXPECT_EQ(MeetingTranscriptView::stampWidth(items, c.duration), c.width) << c.lastStart;
    }
}

TEST(MeetingTranscriptView, CaptionsAndPartialRows)
{
    MeetingRecord meeting;
    // The inputs go by position: the record, its segments, the partial texts by track, whether it
    // is live, and at the end the play and rename callbacks. With nothing to show, the live flag
    // alone picks between the two captions.
    MeetingTranscriptView finished({meeting, {}, {}, false, {}, {}, {}});
    EXPECT_EQ(finished.caption(), QStringLiteral("To spotkanie nie ma transkryptu."));
    MeetingTranscriptView live({meeting, {}, {}, true, {}, {}, {}});
    EXPECT_EQ(live.caption(),
              QStringLiteral("Słucham. Transkrypt pojawi się po pierwszej wypowiedzi."));
    MeetingSegmentRecord echo = segment(MeetingTrack::me, 1, 2, QStringLiteral("echo"));
    // An echo line does not count as content, so a transcript holding nothing else is treated as
    // empty and gets a caption.
    echo.isEcho = true;
    MeetingTranscriptView onlyEcho({meeting, {echo}, {}, false, {}, {}, {}});
    EXPECT_TRUE(onlyEcho.caption().has_value());
    MeetingRecord interrupted;
    // An interruption is content of its own: with no segment at all, it is enough to do away with
    // the caption.
    interrupted.interruptions = {12};
    MeetingTranscriptView gap({interrupted, {}, {}, false, {}, {}, {}});
    EXPECT_FALSE(gap.caption().has_value());
    // A partial text of two spaces still gets its row, while an empty one gets none. That one row
    // is enough to replace the listening caption.
    MeetingTranscriptView partials(
        {meeting,
         {},
         {{MeetingTrack::them, QStringLiteral("  ")}, {MeetingTrack::me, QString()}},
         true,
         {},
         {},
         {}});
    EXPECT_FALSE(partials.caption().has_value());
    EXPECT_EQ(partials.partialTracks(), QList<MeetingTrack>{MeetingTrack::them});
}

TEST(MeetingTranscriptView, BuildsOnlyTheRowsInView)
{
    MeetingRecord meeting;
    QList<MeetingSegmentRecord> segments;
    for (int i = 0; i < 2000; ++i) {
        // Odd lines come from the other side and carry a speaker from 1 to 3, even ones are the
        // microphone's without a speaker: i = 5 runs from 25 to 27 s with speaker 5 % 3 + 1 = 3.
        segments.append(
            segment(i % 2 ? MeetingTrack::them : MeetingTrack::me, i * 5.0, i * 5.0 + 2,
                    QStringLiteral("Wypowiedź numer %1.").arg(i),
                    i % 2 ? std::optional<QString>(QString::number(i % 3 + 1)) : std::nullopt));
    }
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(600, 500);
    auto *view = new MeetingTranscriptView({meeting, segments, {}, false, {}, {}, {}});
    view->followScrolling(&area);
    // As the detail holds it: in a column under the transcript bar.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->addWidget(new QLabel(QStringLiteral("bar")));
    layout->addWidget(view);
    area.setWidget(column);
    area.show();
    QCoreApplication::processEvents();
    // The list of items is complete from the start, but widgets exist for few of them. The bound
    // of 80 leaves room for rows kept beyond the 500 px in view, while building all 2000 would
    // fail.
    EXPECT_EQ(view->items().size(), 2000);
    const int built = view->builtRows().size();
    EXPECT_GT(built, 3);
    EXPECT_LT(built, 80);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->builtRows().contains(view->items().last().id()));
    EXPECT_FALSE(view->builtRows().contains(view->items().first().id()));
}

// A long transcript opens measuring only what is in view; the rest is
// measured soon after, and a line asked for early lies where it will lie.
TEST(MeetingTranscriptView, LinesLieWhereTheyWillOnceEveryLineIsMeasured)
{
    MeetingRecord meeting;
    QList<MeetingSegmentRecord> segments;
    const QString words = QStringLiteral("budżet oferta klient wrzesień żółw prezentacja ");
    // Texts of 1 to 9 repeats, so row heights differ and a guess from an average would show as a
    // shifted position. For i = 5 the count is 1 + 35 % 9 = 9.
    for (int i = 0; i < 900; ++i)
        segments.append(segment(i % 2 ? MeetingTrack::them : MeetingTrack::me, i * 5.0, i * 5.0 + 2,
                                words.repeated(1 + i * 7 % 9).trimmed()));
    const MeetingTranscriptView::Inputs inputs{meeting, segments, {}, false, {}, {}, {}};
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(600, 500);
    auto *view = new MeetingTranscriptView(inputs);
    view->followScrolling(&area);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    area.setWidget(column);
    area.show();
    QCoreApplication::processEvents();
    const QString last = view->items().last().id();
    const QString middle = view->items().at(450).id();
    // Asked for right after opening, when the rest of the list may still be unmeasured. The answer
    // must already be the final one, not an estimate that moves later.
    const std::optional<QRect> early = view->rowRect(middle);

    // Measured whole at the same width.
    MeetingTranscriptView whole(inputs);
    // The width must match because wrapping, and so a row's height, depends on it. This view stays
    // outside a scroll area and serves as the reference.
    whole.resize(view->width(), 100);
    ASSERT_TRUE(whole.rowRect(last).has_value());
    const int height = whole.heightForWidth(view->width());
    EXPECT_EQ(early, whole.rowRect(middle));

    // The height reaches the full value once the background measuring is done. The 20 s limit is a
    // ceiling for slow machines; the wait ends as soon as the heights agree.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return view->height() == height; }, 20000))
        << view->height() << " of " << height;
    for (const QString &id : {view->items().first().id(), middle, last})
        EXPECT_EQ(view->rowRect(id), whole.rowRect(id)) << id.toStdString();
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->builtRow(last));
    EXPECT_EQ(view->builtRow(last)->geometry(), whole.rowRect(last));
}

TEST(MeetingTranscriptView, StampPlaysTheLineAndChipRenamesItsSpeaker)
{
    MeetingRecord meeting;
    // Names are looked up by speaker key: the segment carries 2, the chip shows Ola, and a rename
    // reports the key 2 with the new name, not the old name.
    meeting.speakerNames = {{QStringLiteral("2"), QStringLiteral("Ola")}};
    const auto first =
        segment(MeetingTrack::them, 75, 80, QStringLiteral("Dzień dobry"), QStringLiteral("2"));
    QList<std::pair<MeetingTrack, double>> played;
    QList<std::pair<QString, QString>> renamed;
    MeetingTranscriptView view({meeting,
                                {first},
                                {},
                                false,
                                {},
                                [&played](MeetingTrack track, double at) {
                                    played.append({track, at});
                                },
                                [&renamed](const QString &key, const QString &name) {
                                    renamed.append({key, name});
                                }});
    view.resize(500, 200);
    view.show();
    QCoreApplication::processEvents();
    QWidget *row = view.builtRow(view.items().first().id());
    ASSERT_TRUE(row);
    auto *stamp = row->findChild<MeetingStampButton *>();
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->accessibleName(), QStringLiteral("Odtwórz od [1:15]"));
    stamp->click();
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played.first(), std::make_pair(MeetingTrack::them, 75.0));
    auto *chip = row->findChild<MeetingSpeakerChip *>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("Ola"));
    chip->click();
    ASSERT_TRUE(chip->form());
    EXPECT_EQ(chip->form()->field()->text(), QStringLiteral("Ola"));
    // White space around the typed name is removed before it reaches the callback, and Return is
    // what sends it.
    chip->form()->field()->setText(QStringLiteral("  Ola Nowak \n"));
    QTest::keyClick(chip->form()->field(), Qt::Key_Return);
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed.first(), std::make_pair(QStringLiteral("2"), QStringLiteral("Ola Nowak")));
}

TEST(MeetingTranscriptView, MicrophoneChipIsNeverEditable)
{
    MeetingRecord meeting;
    // A rename callback is given on purpose: the microphone's chip stays read-only in spite of it.
    // The play callback is empty, and then the row has no stamp button at all.
    MeetingTranscriptView view({meeting,
                                {segment(MeetingTrack::me, 1, 2, QStringLiteral("a"))},
                                {},
                                false,
                                {},
                                {},
                                [](const QString &, const QString &) {}});
    view.resize(400, 100);
    view.show();
    QCoreApplication::processEvents();
    auto *chip = view.builtRow(view.items().first().id())->findChild<MeetingSpeakerChip *>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("Ja"));
    EXPECT_FALSE(chip->isEditable());
    EXPECT_TRUE(
        view.builtRow(view.items().first().id())->findChildren<MeetingStampButton *>().isEmpty());
}

// Title editor: every way out saves at most once.

struct TitleEditorCase
{
    // One way to leave the open editor and the titles saved by it. finish takes the pointer by
    // reference, so the row that deletes the editor can also set it to null and the test can see
    // that there is nothing left to ask.
    const char *name;
    std::function<void(MeetingTitleEditor *&)> finish;
    QStringList saved;
};

class TitleEditorPaths : public testing::TestWithParam<TitleEditorCase>
{};

TEST_P(TitleEditorPaths, SaveOnceOrNot)
{
    QWidget window;
    window.resize(400, 200);
    // A second field for the focus to move to. It is created before the editor, so findChildren
    // lists it first, and the focus_loss row relies on that.
    auto *other = new QLineEdit(&window);
    other->move(0, 100);
    QStringList saved;
    auto *editor = new MeetingTitleEditor(
        QStringLiteral("Stary"), 2, {}, [&saved](const QString &text) { saved.append(text); },
        &window);
    window.show();
    // Keyboard focus needs an active window; without one the focus_loss row would have no focus
    // event to react to.
    QApplication::setActiveWindow(&window);
    editor->heading()->click();
    ASSERT_TRUE(editor->edit().isOpen);
    editor->field()->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(editor->field(), QStringLiteral(" nowy"));
    GetParam().finish(editor);
    // Two passes, so that work posted during the first is also run before the list is read. A
    // second save set off by the editor closing would turn up here.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(saved, GetParam().saved);
    if (editor) {
        EXPECT_FALSE(editor->edit().isOpen);
    }
}

// Return, losing focus and being destroyed while open save the text once; Escape drops it. One
// exit may set off another, as when closing the field also takes its focus away, so the expected
// lists hold one entry and not two.
INSTANTIATE_TEST_SUITE_P(
    Paths, TitleEditorPaths,
    testing::Values(TitleEditorCase{"return",
                                    [](MeetingTitleEditor *&editor) {
                                        QTest::keyClick(editor->field(), Qt::Key_Return);
                                    },
                                    {QStringLiteral("Stary nowy")}},
                    TitleEditorCase{
                        "focus_loss",
                        [](MeetingTitleEditor *&editor) {
                            editor->window()->findChildren<QLineEdit *>().first()->setFocus();
                            editor->field()->clearFocus();
                        },
                        {QStringLiteral("Stary nowy")}},
                    TitleEditorCase{"escape",
                                    [](MeetingTitleEditor *&editor) {
                                        QTest::keyClick(editor->field(), Qt::Key_Escape);
                                    },
                                    {}},
                    TitleEditorCase{"destroyed_while_open",
                                    [](MeetingTitleEditor *&editor) {
                                        delete editor;
                                        editor = nullptr;
                                    },
                                    {QStringLiteral("Stary nowy")}}),
    [](const testing::TestParamInfo<TitleEditorCase> &info) {
        return std::string(info.param.name);
    });

// Library answers.

TEST(LibraryAnswerView, ChipsAndSourcesOpenWhatTheyCite)
{
    LibraryAnswer answer;
    answer.question = QStringLiteral("Co z ceną?");
    const QUuid m1 = QUuid::createUuid(), m2 = QUuid::createUuid(), m3 = QUuid::createUuid();
    const QUuid n1 = QUuid::createUuid();
    // Marks count sources from 1 by position: S3 is the third meeting, N1 the first note. S9
    // points past the list of three, so it becomes no chip and just two are found.
    answer.sources = {{m1, QStringLiteral("Pierwsze"), {}},
                      {m2, QStringLiteral("Drugie"), {}},
                      {m3, QStringLiteral("Trzecie"), {}}};
    answer.noteSources = {{n1, QStringLiteral("Notatka"), {}}};
    answer.answer = QStringLiteral("- Cena rośnie [S3 10:20] [N1]\nBez źródła [S9]");
    QList<std::pair<QUuid, std::optional<double>>> opened;
    QList<QUuid> notes;
    LibraryAnswerView view(answer, {[&opened](QUuid id, std::optional<double> at) {
                                        opened.append({id, at});
                                    },
                                    [&notes](QUuid id) { notes.append(id); },
                                    {}});
    const auto chips = view.findChildren<LibraryCitationButton *>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("S3 10:20"));
    EXPECT_EQ(chips[0]->toolTip(), QStringLiteral("Otwórz „Trzecie” w tym miejscu"));
    chips[0]->click();
    chips[1]->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first, m3);
    // 10:20 is 10 * 60 + 20 = 620 seconds. A meeting chip passes its time along, while a note chip
    // goes to the other callback with the id alone.
    EXPECT_EQ(opened.first().second, 620.0);
    EXPECT_EQ(notes, QList<QUuid>{n1});
    QStringList labels;
    for (const QLabel *label : view.findChildren<QLabel *>())
        labels << label->text();
    bool headed = false;
    for (auto *child : view.findChildren<QWidget *>())
        headed = headed || child->accessibleName() == QStringLiteral("Źródła");
    EXPECT_TRUE(headed);
    QStringList rows;
    // Buttons that are not citation chips are the rows of the source list. S1 and S2 are missing,
    // since the answer does not cite them, and the rows keep the numbers used in the text rather
    // than being counted anew.
    for (auto *child : view.findChildren<QAbstractButton *>()) {
        if (!qobject_cast<LibraryCitationButton *>(child))
            rows << child->accessibleName();
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("S3 Trzecie"), QStringLiteral("N1 Notatka")}));
}

TEST(LibraryAnswerView, NoCitedSourceMeansNoSourceListAndBlankAnswerFails)
{
    LibraryAnswer plain;
    plain.answer = QStringLiteral("Nie znalazłem tego w spotkaniach.");
    LibraryAnswerView view(plain, {});
    for (auto *child : view.findChildren<QWidget *>())
        EXPECT_NE(child->accessibleName(), QStringLiteral("Źródła"));
    LibraryAnswer blank;
    blank.answer = QStringLiteral("  \n");
    LibraryAnswerView failed(blank, {});
    bool found = false;
    // Looks at both the accessible name and the text property, so it works whichever of the two
    // carries the message; a widget without a text property gives an empty string.
    for (auto *child : failed.findChildren<QWidget *>())
        found =
            found || child->accessibleName() == QStringLiteral("AI zwróciło pustą odpowiedź.") ||
            child->property("text").toString() == QStringLiteral("AI zwróciło pustą odpowiedź.");
    EXPECT_TRUE(found);
}

// Notes sections.

TEST(MeetingNotesSections, HeadingSymbolsByTheWholeFoldedTitle)
{
    // Case is folded before the title is looked up, so DECYZJE matches. The whole title has to
    // match: Podsumowanie spotkania begins with a known word and still gets the general list
    // symbol.
    EXPECT_EQ(MeetingNotesSections::symbol(QStringLiteral("Podsumowanie")), "text.alignleft");
    EXPECT_EQ(MeetingNotesSections::symbol(QStringLiteral("DECYZJE")), "checkmark.seal");
    EXPECT_EQ(MeetingNotesSections::symbol(QStringLiteral("Zadania")), "checklist");
    EXPECT_EQ(MeetingNotesSections::symbol(QStringLiteral("Otwarte pytania")),
              "questionmark.bubble");
    EXPECT_EQ(MeetingNotesSections::symbol(QStringLiteral("Następne kroki")),
              "arrow.forward.circle");
    EXPECT_EQ(MeetingNotesSections::symbol(QStringLiteral("Podsumowanie spotkania")),
              "list.bullet");
}

TEST(MeetingNotesSections, ATaskFlipsThroughTheHostsSet)
{
    const MeetingNotesDocument document(
        QStringLiteral("## Zadania\n- [x] Wysłać ofertę\n- [ ] Zadzwonić"));
    // The set holds the tasks whose state is flipped against the document, not the ones that are
    // done. Task 0 is written as [x], so with 0 in the set it counts as open, and a click takes 0
    // out again, which makes it done: {0} becomes {}.
    QSet<int> toggled{0};
    int writes = 0;
    MeetingNotesSections view({document,
                               toggled,
                               [&](QSet<int> set) {
                                   toggled = set;
                                   ++writes;
                               },
                               {},
                               {}});
    const auto tasks = document.sections.first().items;
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_FALSE(MeetingNotesSections::isDone(tasks[0], {0}));
    EXPECT_TRUE(MeetingNotesSections::isDone(tasks[0], {}));
    QList<QAbstractButton *> buttons;
    for (auto *button : view.findChildren<QAbstractButton *>()) {
        if (button->accessibleName().startsWith(QStringLiteral("Oznacz")))
            buttons.append(button);
    }
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Oznacz jako zrobione"));
    buttons[0]->click();
    EXPECT_EQ(toggled, QSet<int>{});
    EXPECT_EQ(writes, 1);
}

// AI notes tab.

struct AINotesCase
{
    const char *name;
    bool pending;
    std::optional<QString> notes;
    bool running;
    std::optional<QString> error;
    MeetingAINotesView::Layout layout;
    std::optional<QString> action; // none: the writing line instead
    bool copy;
    bool banner;
    bool caption;
};

class AINotesStates : public testing::TestWithParam<AINotesCase>
{};

TEST_P(AINotesStates, ShowsWhatTheInputsSay)
{
    const AINotesCase &c = GetParam();
    MeetingRecord meeting;
    // The record names no template, so the title decides: Standup zespołu leads to the standup
    // template, whose id the click below must pass on.
    meeting.title = QStringLiteral("Standup zespołu");
    meeting.summary = c.notes;
    meeting.summaryError = c.error;
    QStringList regenerated;
    MeetingAINotesView view(meeting, c.pending, c.running,
                            {[&](const QString &id) { regenerated << id; }, {}, {}, {}});
    view.resize(700, 400);
    EXPECT_EQ(view.layoutKind(), c.layout);
    if (c.layout == MeetingAINotesView::Layout::writingOnly)
        return;
    ASSERT_EQ(view.actionButton() != nullptr, c.action.has_value());
    if (c.action) {
        EXPECT_EQ(view.actionButton()->text(), *c.action);
        view.actionButton()->click();
        EXPECT_EQ(regenerated, QStringList{QStringLiteral("standup")});
    }
    EXPECT_EQ(view.copyButton() != nullptr, c.copy);
    EXPECT_EQ(view.banner() != nullptr, c.banner);
    EXPECT_EQ(view.caption() != nullptr, c.caption);
    EXPECT_EQ(view.templateButton()->isEnabled(), !c.running);
}

const QString someNotes = QStringLiteral("## Podsumowanie\n- Ustalono termin [0:42]");

// Running comes before the rest: it hides both the action and an old error, with or without notes.
// Pending matters just when there are no notes and nothing runs; then the writing line takes the
// whole tab, even over an error. Notes of white space count as none. An error of a single space
// still counts as an error: it raises the banner and changes the button to a retry, while the
// existing notes can still be copied.
INSTANTIATE_TEST_SUITE_P(
    Table, AINotesStates,
    testing::Values(AINotesCase{"pending_without_notes",
                                true,
                                {},
                                false,
                                QStringLiteral("x"),
                                MeetingAINotesView::Layout::writingOnly,
                                {},
                                false,
                                false,
                                false},
                    AINotesCase{"nothing_yet",
                                false,
                                {},
                                false,
                                {},
                                MeetingAINotesView::Layout::toolbar,
                                QStringLiteral("Napisz notatki"),
                                false,
                                false,
                                true},
                    AINotesCase{"blank_notes_are_none",
                                false,
                                QStringLiteral(" \n "),
                                false,
                                {},
                                MeetingAINotesView::Layout::toolbar,
                                QStringLiteral("Napisz notatki"),
                                false,
                                false,
                                true},
                    AINotesCase{"failed_without_notes",
                                false,
                                {},
                                false,
                                QStringLiteral("Limit"),
                                MeetingAINotesView::Layout::toolbar,
                                QStringLiteral("Spróbuj ponownie"),
                                false,
                                true,
                                false},
                    AINotesCase{"running_without_notes",
                                true,
                                {},
                                true,
                                QStringLiteral("x"),
                                MeetingAINotesView::Layout::toolbar,
                                {},
                                false,
                                false,
                                false},
                    AINotesCase{"notes",
                                true,
                                someNotes,
                                false,
                                {},
                                MeetingAINotesView::Layout::toolbar,
                                QStringLiteral("Wygeneruj ponownie"),
                                true,
                                false,
                                false},
                    AINotesCase{"notes_and_error", false, someNotes, false, QStringLiteral(" "),
                                MeetingAINotesView::Layout::toolbar,
                                QStringLiteral("Spróbuj ponownie"), true, true, false},
                    AINotesCase{"notes_while_running",
                                false,
                                someNotes,
                                true,
                                QStringLiteral("x"),
                                MeetingAINotesView::Layout::toolbar,
                                {},
                                true,
                                false,
                                false}),
    [](const testing::TestParamInfo<AINotesCase> &info) { return std::string(info.param.name); });

TEST(MeetingAINotesView, ChosenTemplateOnlyChangesTheNextRun)
{
    MeetingRecord meeting;
    meeting.summary = someNotes;
    // An unknown template id falls back to general instead of leaving the view without a template.
    meeting.summaryTemplateID = QStringLiteral("no-such-template");
    QStringList regenerated;
    QStringList copied;
    MeetingAINotesView view(meeting, false, false,
                            {[&](const QString &id) { regenerated << id; },
                             [&](const QString &text) { copied << text; },
                             {},
                             {}});
    view.resize(700, 400);
    EXPECT_EQ(view.currentTemplate().id, QStringLiteral("general"));
    view.chooseTemplate(QStringLiteral("client"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(regenerated.isEmpty());
    view.actionButton()->click();
    view.copyButton()->click();
    EXPECT_EQ(regenerated, QStringList{QStringLiteral("client")});
    // Copying gives the stored Markdown with its heading mark and time stamp, not the rendered
    // text.
    EXPECT_EQ(copied, QStringList{someNotes});
}

// Questions tab.

TEST(MeetingAskView, StatesFollowTheInputs)
{
    MeetingRecord empty;
    MeetingRecord asked;
    asked.questions = {
        {QUuid::createUuid(), QStringLiteral("Kto?"), QStringLiteral("Ola"), {}, {}, {}}};
    using State = MeetingAskView::State;
    // The order of precedence: recording wins over a pending question and earlier questions, a
    // pending question wins over an empty list, and what remains depends on whether questions
    // exist.
    EXPECT_EQ(MeetingAskView::state(asked, true, QStringLiteral("x")), State::recording);
    EXPECT_EQ(MeetingAskView::state(empty, false, QStringLiteral("x")), State::pending);
    EXPECT_EQ(MeetingAskView::state(empty, false, std::nullopt), State::empty);
    EXPECT_EQ(MeetingAskView::state(asked, false, std::nullopt), State::withQuestions);

    QStringList asks;
    MeetingAskView view(empty, false, std::nullopt,
                        {[&asks](const QString &q) { asks << q; }, {}, {}, {}});
    view.resize(600, 500);
    ASSERT_TRUE(view.chips());
    EXPECT_FALSE(view.clearButton());
    EXPECT_FALSE(view.sendButton()->isEnabled());
    // White space is no question: Return neither sends it nor clears the field. A suggestion chip,
    // in contrast, asks at once and leaves the field empty.
    QTest::keyClicks(view.field(), QStringLiteral("   "));
    QTest::keyClick(view.field(), Qt::Key_Return);
    EXPECT_TRUE(asks.isEmpty());
    EXPECT_EQ(view.field()->text(), QStringLiteral("   "));
    view.chips()->chips().first()->click();
    EXPECT_EQ(asks, QStringList{QStringLiteral("Co ustaliliśmy?")});
    EXPECT_TRUE(view.field()->text().isEmpty());

    // setState swaps the parts of the view, so chips, field and buttons are fetched again after a
    // call; a part that the state lacks comes back as null, as the field does while recording.
    view.setState(empty, false, QStringLiteral("Co ustaliliśmy?"));
    EXPECT_FALSE(view.chips());
    EXPECT_FALSE(view.field()->isEnabled());
    view.setState(asked, false, std::nullopt);
    ASSERT_TRUE(view.clearButton());
    EXPECT_TRUE(view.clearButton()->isEnabled());
    view.setState(asked, true, std::nullopt);
    EXPECT_FALSE(view.field());
    EXPECT_TRUE(view.caption());
}

// The library panel over the real runner.

TEST(LibraryAskPanel, AsksTrimmedAndBlocksWhilePending)
{
    QStringList asked;
    bool release = false;
    MeetingAskRuns runs([](QUuid, QString) -> QCoro::Task<void> { co_return; },
                        [&](QString question) -> QCoro::Task<std::optional<LibraryAnswer>> {
                            asked << question;
                            // Holds the answer back until the test sets release, which keeps the
                            // panel pending for as long as the checks need. The question is taken
                            // by value, so it lives in the coroutine's own frame across the waits.
                            while (!release)
                                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
                            LibraryAnswer answer;
                            answer.question = question;
                            answer.answer = QStringLiteral("Tak.");
                            co_return answer;
                        });
    LibraryAskPanel panel(runs, {});
    EXPECT_EQ(panel.state(), LibraryAskPanel::State::empty);
    // The panel is never shown, so isVisible() would be false for its children; isVisibleTo tells
    // whether a child would appear along with the panel.
    EXPECT_TRUE(panel.chips()->isVisibleTo(&panel));
    QTest::keyClicks(panel.field(), QStringLiteral("  Co z cena?  "));
    EXPECT_TRUE(panel.sendButton()->isEnabled());
    QTest::keyClick(panel.field(), Qt::Key_Return);
    // No event loop turn is needed: the coroutine runs up to its first wait within the key press,
    // so the question is already listed, without the spaces typed around it.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Co z cena?")});
    EXPECT_TRUE(panel.draft().isEmpty());
    EXPECT_EQ(panel.state(), LibraryAskPanel::State::pending);
    EXPECT_FALSE(panel.field()->isEnabled());
    EXPECT_FALSE(panel.chips()->isVisibleTo(&panel));
    release = true;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !runs.libraryPending(); }));
    EXPECT_EQ(panel.state(), LibraryAskPanel::State::answered);
    EXPECT_TRUE(panel.field()->isEnabled());
}

TEST(MeetingSuggestionChips, StackWhenTheRowDoesNotFit)
{
    MeetingSuggestionChips chips(LibraryAskPanel::suggestions(), {});
    chips.resize(2000, 40);
    chips.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(chips.isStacked());
    chips.resize(200, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chips.isStacked());
}

// The chips are the widget's own: shown in it, whole at every width the
// layout gives, freed with it.
TEST(MeetingSuggestionChips, ChipsShowWholeInTheirLayout)
{
    for (const int width : {2000, 250}) {
        SCOPED_TRACE(width);
        QWidget holder;
        auto *column = new QVBoxLayout(&holder);
        QStringList picked;
        auto *chips = new MeetingSuggestionChips(
            LibraryAskPanel::suggestions(), [&](const QString &text) { picked << text; }, &holder);
        column->addWidget(chips);
        auto *field = new QLineEdit(&holder);
        column->addWidget(field);
        // As short as the layout lets it be.
        holder.resize(width, 1);
        holder.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(chips->isStacked(), width < 1000);
        ASSERT_EQ(chips->chips().size(), 3);
        for (QAbstractButton *chip : chips->chips()) {
            EXPECT_EQ(chip->parentWidget(), chips);
            EXPECT_TRUE(chip->isVisibleTo(&holder));
            EXPECT_TRUE(chips->rect().contains(chip->geometry())) << chip->text().toStdString();
            // The exact hint height shows that the chips were not squeezed, although the window is
            // as low as its layout permits.
            EXPECT_EQ(chip->height(), chip->sizeHint().height());
        }
        EXPECT_LT(chips->geometry().bottom(), field->geometry().top());
        chips->chips().last()->click();
        EXPECT_EQ(picked, QStringList{LibraryAskPanel::suggestions().last()});
        // QPointer turns null when its object is deleted, which shows that the chips go with their
        // parent.
        const QPointer<QAbstractButton> first = chips->chips().first();
        delete chips;
        EXPECT_TRUE(first.isNull());
    }
}

// A pull-down menu opens under its button and stays inside the window: by
// the window's right edge it lines up with the button's right edge.
TEST(MeetingMenuButton, AMenuOpensUnderItsButtonInsideTheWindow)
{
    // At 20 the menu has room to its right. At 380 the button ends at 490 of 500, so a menu wider
    // than 120 would cross the window's edge and has to move left.
    for (const int buttonLeft : {20, 380}) {
        SCOPED_TRACE(buttonLeft);
        QWidget window;
        window.setGeometry(50, 50, 500, 400);
        QMenu *menu = MeetingMenuButton::menu(nullptr);
        menu->addAction(QStringLiteral("Zapisz jako Markdown..."));
        menu->addAction(QStringLiteral("Usuń tylko nagranie"));
        QAbstractButton *button = MeetingMenuButton::make(QStringLiteral("Eksportuj"),
                                                          QStringLiteral("doc"), menu, &window);
        button->setGeometry(buttonLeft, 40, 110, MeetingMenuLabel::labelHeight);
        window.show();
        QCoreApplication::processEvents();
        QRect opened;
        // showMenu() runs its own event loop until the menu closes, so this is queued before it:
        // it notes the geometry while the menu is open and then closes it. Without it the test
        // would wait there for good.
        QTimer::singleShot(0, menu, [&] {
            opened = menu->geometry();
            menu->close();
        });
        qobject_cast<QPushButton *>(button)->showMenu();
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        EXPECT_GE(opened.top(), at.bottom());
        EXPECT_LE(opened.top(), at.bottom() + 8);
        EXPECT_TRUE(inside.contains(opened.topLeft()) && inside.right() >= opened.right())
            << opened.x() << "+" << opened.width();
        if (buttonLeft == 20) {
            EXPECT_EQ(opened.left(), at.left());
        } else {
            // Guards the case itself: a narrower menu would fit without moving, and the check
            // after it would prove nothing.
            ASSERT_GT(buttonLeft + opened.width(), window.width());
            EXPECT_EQ(opened.right(), at.right());
        }
    }
}

// Wherever the platform first puts the menu (a screen smaller than the
// window, as the offscreen one may be, pushes it away), it opens against its
// button by the window alone.
TEST(MeetingMenuButton, AMenuOpenedAnywhereLandsAgainstItsButton)
{
    QWidget window;
    window.setGeometry(50, 50, 500, 400);
    QMenu *menu = MeetingMenuButton::menu(nullptr);
    menu->addAction(QStringLiteral("Zapisz jako Markdown..."));
    QAbstractButton *button =
        MeetingMenuButton::make(QStringLiteral("Eksportuj"), QStringLiteral("doc"), menu, &window);
    button->setGeometry(380, 40, 110, MeetingMenuLabel::labelHeight);
    window.show();
    QCoreApplication::processEvents();
    // Places that have nothing to do with the button: the screen's corner, a point right of the
    // window and one near its bottom edge. The final place must not depend on them.
    for (const QPoint first : {QPoint(0, 0), QPoint(700, 90), QPoint(60, 420)}) {
        SCOPED_TRACE(first.x());
        menu->popup(first);
        QCoreApplication::processEvents();
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        EXPECT_EQ(menu->pos(), PopupPlacement::against(at, menu->size(), inside));
        EXPECT_EQ(menu->geometry().right(), at.right());
        // at.bottom() is the button's last row, so + 1 is the first free one below; the gap is
        // counted from there.
        EXPECT_EQ(menu->geometry().top(), at.bottom() + 1 + PopupPlacement::gap);
        menu->close();
    }
}

// A row above that hides while the menu is open moves the button up; the
// menu goes with it rather than hang where the button was. A button pushed
// towards the window's right edge while its menu is open takes the menu
// along inside the window, lined up with the button's right edge.
TEST(MeetingMenuButton, AnOpenMenuStaysAgainstItsButtonWhenTheLayoutMovesIt)
{
    enum class Move { up, right };
    for (const Move move : {Move::up, Move::right}) {
        SCOPED_TRACE(move == Move::up ? "a row above hides" : "the button is pushed right");
        QWidget window;
        window.setGeometry(50, 50, 500, 400);
        auto *column = new QVBoxLayout(&window);
        auto *above = new QWidget(&window);
        above->setFixedHeight(40);
        column->addWidget(above);
        auto *row = new QWidget(&window);
        auto *rowLayout = new QHBoxLayout(row);
        auto *before = new QWidget(row);
        before->setFixedWidth(10);
        rowLayout->addWidget(before);
        QMenu *menu = MeetingMenuButton::menu(nullptr);
        menu->addAction(QStringLiteral("Zapisz jako Markdown..."));
        QAbstractButton *button =
            MeetingMenuButton::make(QStringLiteral("Eksportuj"), QStringLiteral("doc"), menu, row);
        rowLayout->addWidget(button, 0, Qt::AlignLeft);
        rowLayout->addStretch(1);
        column->addWidget(row);
        column->addStretch(1);
        window.show();
        QCoreApplication::processEvents();
        menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
        QCoreApplication::processEvents();
        // The distance from button to menu while nothing has moved. Following means it is the same
        // after the move upwards; for the move to the right just its vertical part is kept, as the
        // right edges must line up instead.
        const QPoint offset = menu->pos() - button->mapToGlobal(QPoint(0, 0));
        const QPoint was = button->mapToGlobal(QPoint(0, 0));
        // Hiding the row above frees its 40 px and lifts the button. Widening the spacer pushes
        // the button right: with a button 110 wide it becomes 500 - 110 - 40 = 350.
        if (move == Move::up)
            above->hide();
        else
            before->setFixedWidth(window.width() - button->width() - 40);
        // The layout change waits as a posted LayoutRequest; sending it first makes the button
        // move before the rest of the events are handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (move == Move::up) {
            // Without a real move, the comparison after it would hold even for a menu that follows
            // nothing.
            ASSERT_LT(at.top(), was.y()) << "the button did not move";
            EXPECT_EQ(menu->pos() - at.topLeft(), offset);
        } else {
            ASSERT_GT(at.left(), was.x()) << "the button did not move";
            ASSERT_GT(at.left() + menu->width(), window.mapToGlobal(QPoint(window.width(), 0)).x())
                << "the menu would still fit where it opened";
            EXPECT_EQ(menu->geometry().right(), at.right());
            EXPECT_EQ(menu->pos().y() - at.top(), offset.y());
        }
        menu->close();
        // Closed, it no longer follows: the next opening places it anew.
        const QPoint closedAt = menu->pos();
        // Undoing the move shifts the button again, so a menu still tied to it would leave
        // closedAt.
        if (move == Move::up)
            above->show();
        else
            before->setFixedWidth(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(menu->pos(), closedAt);
    }
}

} // namespace
