/*
 * Checks the parts a history row is put together from: the AI status line and chip, metadata and
 * preview rules, day groups, version cards and the painted row summary. Two small builders make
 * the records and row states; the rule tests compare results with literal Polish text, so they
 * hold while the interface strings resolve to Polish. The widget tests give a HistoryRowSummary a
 * state, a width and sometimes a hover, then read it back as pixels, tooltips, accessible objects
 * or opacities. State and width come before the height, because heightForWidth answers for the
 * state the row has at that moment.
 */
#include "Data/CSV.h"
#include "Enhancement/AIMode.h"
#include "Meetings/MeetingTime.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Main/History/HistoryAIStatus.h"
#include "UI/Main/History/HistoryDays.h"
#include "UI/Main/History/HistoryRow.h"
#include "UI/Main/History/HistoryVersionCards.h"

#include <QAccessible>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// The flags are positional: selected, selecting, expanded, busy. A call ending in (record, true,
// true, true) is selected, selecting and expanded but not busy, while (record, false, false,
// false, true) sets just busy.
HistoryRowState partsRowState(const DictationRecord &record, bool selected = false,
                              bool selecting = false, bool expanded = false, bool busy = false)
{
    HistoryRowState state;
    state.record = record;
    state.isSelected = selected;
    state.isSelecting = selecting;
    state.isExpanded = expanded;
    state.isBusy = busy;
    return state;
}

// Leaving out the second argument means the entry has no AI text at all; passing QString() means
// there is one and it is empty. Several cases below rest on that difference.
DictationRecord entry(QString text, std::optional<QString> enhanced = std::nullopt)
{
    DictationRecord record;
    record.text = std::move(text);
    record.enhancedText = std::move(enhanced);
    return record;
}

// Builds the records by copy and change, then runs each through HistoryAIStatus::of and compares
// both the kind and the printed line. The case name is added to a failure, since the loop would
// otherwise not tell which record broke.
TEST(HistoryAIStatus, LinesFollowWhatTheEntryStored)
{
    struct Case
    {
        const char *name;
        DictationRecord record;
        HistoryAIStatus::Kind kind;
        QString line;
    };
    auto relay = entry(QStringLiteral("tekst"), QStringLiteral("Tekst."));
    relay.enhancementModel = QStringLiteral("velmora-ai");
    relay.enhancementMs = 840;
    // Copied after the model and the time were set, so the time has to be reset again. What is
    // left is a model name that differs from the one above in casing alone, and it must be printed
    // as stored.
    auto cased = relay;
    cased.enhancementModel = QStringLiteral("Velmora-AI");
    cased.enhancementMs.reset();
    // Holds an AI text and a failure note at once. The text decides the kind, the mode of three
    // spaces counts as missing, and with no mode, model or time to list the line falls back to the
    // general sentence.
    auto withNote = entry(QStringLiteral("a"), QStringLiteral("b"));
    withNote.enhancementNote = QStringLiteral("Przekroczono limit");
    withNote.enhancementMode = QStringLiteral("   ");
    auto skipped = entry(QStringLiteral("a"));
    skipped.enhancementNote = QStringLiteral("  Przekroczono limit 3 s ");
    // A note that is nothing but an error code is replaced by advice: 401 turns into a hint to
    // check the key, and 500 in the English wording turns into a request to try again later. Other
    // notes are kept, apart from outer whitespace.
    auto bareCode = entry(QStringLiteral("a"));
    bareCode.enhancementNote = QStringLiteral("Błąd AI 401");
    auto bareCodeEnglish = entry(QStringLiteral("a"));
    bareCodeEnglish.enhancementNote = QStringLiteral("AI error 500");
    // Whitespace alone is no note, so this entry is of kind none and not skipped with an empty
    // reason.
    auto blankNote = entry(QStringLiteral("a"));
    blankNote.enhancementNote = QStringLiteral("  \n ");
    auto onlyMs = entry(QStringLiteral("a"), QStringLiteral("b"));
    onlyMs.enhancementMs = 12;
    // The two texts differ in outer line breaks alone, which must still count as unchanged. With
    // the mode, model and time set as well, this case fixes the order of the parts: mode, model,
    // time, then the remark that nothing changed.
    auto everything = entry(QStringLiteral("\n\nSame\n"), QStringLiteral("Same"));
    everything.enhancementMode = QStringLiteral("Formalny");
    everything.enhancementModel = QStringLiteral("openai/gpt-4.1-mini");
    everything.enhancementMs = 702;
    // Separator between the parts of a line, a middle dot with a space on either side. It stands
    // between parts, so a line with a single part has none.
    const QString dot = QStringLiteral(" \u00B7 ");
    const std::vector<Case> cases{
        {"empty AI text of an empty text", entry(QString(), QString()),
         HistoryAIStatus::Kind::enhanced, QStringLiteral("AI: bez zmian")},
        {"relay model renamed", relay, HistoryAIStatus::Kind::enhanced,
         QStringLiteral("AI: Velmora AI") + dot + QStringLiteral("840 ms")},
        {"other casing verbatim", cased, HistoryAIStatus::Kind::enhanced,
         QStringLiteral("AI: Velmora-AI")},
        {"AI text wins over a note; blank mode absent", withNote, HistoryAIStatus::Kind::enhanced,
         QStringLiteral("Tekst poprawiony przez AI")},
        {"skipped, trimmed note", skipped, HistoryAIStatus::Kind::skipped,
         QStringLiteral("AI pominięte: Przekroczono limit 3 s")},
        {"a bare code kept from before says what to do", bareCode, HistoryAIStatus::Kind::skipped,
         QStringLiteral("AI pominięte: Klucz AI odrzucony, sprawdź go w Modele > Zaawansowane")},
        {"so does its English", bareCodeEnglish, HistoryAIStatus::Kind::skipped,
         QStringLiteral("AI pominięte: Usługa AI zgłosiła błąd, spróbuj ponownie później")},
        {"blank note is none", blankNote, HistoryAIStatus::Kind::none, QStringLiteral("Bez AI")},
        {"only ms", onlyMs, HistoryAIStatus::Kind::enhanced, QStringLiteral("AI: 12 ms")},
        {"every part, unchanged up to blank lines", everything, HistoryAIStatus::Kind::enhanced,
         QStringLiteral("AI: Formalny") + dot + QStringLiteral("openai/gpt-4.1-mini") + dot +
             QStringLiteral("702 ms") + dot + QStringLiteral("bez zmian")},
    };
    for (const Case &c : cases) {
        const HistoryAIStatus status = HistoryAIStatus::of(c.record);
        EXPECT_EQ(status.kind, c.kind) << c.name;
        EXPECT_EQ(status.line(), c.line) << c.name;
    }
}

TEST(HistoryAIStatus, SkippedChipIsCrossedAndNoneTakesNoSpace)
{
    auto skipped = entry(QStringLiteral("a"));
    skipped.enhancementNote = QStringLiteral("Brak klucza");
    const HistoryAIChip chip(HistoryAIStatus::of(skipped));
    EXPECT_EQ(chip.toolTip(), QStringLiteral("AI pominięte: Brak klucza"));
    EXPECT_EQ(chip.accessibleName(), chip.toolTip());
    // The right side is an enhanced entry, not one without AI: its AI text is present but empty.
    // The skipped chip has to be the wider of the two.
    EXPECT_GT(chip.sizeHint().width(),
              HistoryAIChip::idealSize(HistoryAIStatus::of(entry(QString(), QString()))).width());
    EXPECT_EQ(chip.sizeHint().height(), 16);
    // An entry without AI gets a size of zero by zero, so a layout can ask for the chip's size
    // without first checking the kind.
    EXPECT_EQ(HistoryAIChip::idealSize(HistoryAIStatus::of(entry(QStringLiteral("a")))),
              QSize(0, 0));
    // The accessible name of an enhanced chip is a fixed phrase, unlike the skipped chip above,
    // whose name repeats its tooltip with the reason.
    const HistoryAIChip enhanced(HistoryAIStatus::of(entry(QString(), QString())));
    EXPECT_EQ(enhanced.accessibleName(), QStringLiteral("Ma wersję AI"));
}

TEST(HistoryRowRules, MetadataDurationAndSymbols)
{
    DictationRecord cloud;
    cloud.modelName = QStringLiteral("scribe_v2");
    // Zero is a stored measurement, not a missing one, so it must show as "STT 0 ms". A test for a
    // non-zero value in place of a test for presence would drop it.
    cloud.transcriptionMs = 0;
    cloud.language = QStringLiteral("pl");
    EXPECT_EQ(
        HistoryRowRules::metadata(cloud),
        (QStringList{QStringLiteral("Chmura"), QStringLiteral("STT 0 ms"), QStringLiteral("PL")}));
    // One mapping serves the row and the export.
    EXPECT_EQ(CSV::fields(cloud).at(5), QStringLiteral("Chmura"));
    // Only the model name is set here. A local model is listed under its own name, and the absent
    // time and language add no empty items to the list.
    DictationRecord local;
    local.modelName = QStringLiteral("whisper-large-v3-turbo");
    EXPECT_EQ(HistoryRowRules::metadata(local), QStringList{*local.modelName});
    EXPECT_TRUE(HistoryRowRules::metadata(DictationRecord()).isEmpty());

    // The hour field appears from 3600 seconds on; 3599.4 still reads 59:59. Negative and infinite
    // lengths both read 0:00, so a bad duration cannot print a sign or a huge number.
    for (const auto &[seconds, text] : std::vector<std::pair<double, const char *>>{
             {3600, "1:00:00"}, {3599.4, "59:59"}, {-3, "0:00"}, {qInf(), "0:00"}})
        EXPECT_EQ(MeetingTime::clock(seconds), QString::fromLatin1(text)) << seconds;

    // The symbol is looked up by the mode's name in the list passed in. A name that is no longer
    // in the list and an entry without a mode both fall back to "sparkles".
    AIMode formal;
    formal.name = QStringLiteral("Formalny");
    formal.symbol = QStringLiteral("briefcase");
    EXPECT_EQ(HistoryRowRules::symbol(QStringLiteral("Formalny"), {formal}), formal.symbol);
    EXPECT_EQ(HistoryRowRules::symbol(QStringLiteral("Usunięty"), {formal}),
              QStringLiteral("sparkles"));
    EXPECT_EQ(HistoryRowRules::symbol(std::nullopt, {formal}), QStringLiteral("sparkles"));
}

TEST(HistoryRowRules, PreviewAndReprocessing)
{
    // The preview goes by whether an AI text exists, not by whether it has content: an empty one
    // gives an empty preview and does not fall back to the raw text.
    const auto emptyAI = entry(QStringLiteral("surowy"), QString());
    EXPECT_EQ(HistoryRowRules::previewText(emptyAI), QString());
    EXPECT_EQ(HistoryRowRules::previewText(entry(QStringLiteral("surowy"))),
              QStringLiteral("surowy"));
    // Reprocessing needs some text besides whitespace and a status other than failed. The failed
    // entry below has good text, so its refusal comes from the status alone.
    EXPECT_TRUE(HistoryRowRules::canReprocess(entry(QStringLiteral(" a "))));
    EXPECT_FALSE(HistoryRowRules::canReprocess(entry(QStringLiteral(" \n "))));
    auto failed = entry(QStringLiteral("tekst"));
    failed.status = DictationStatus::failed;
    EXPECT_FALSE(HistoryRowRules::canReprocess(failed));
}

TEST(HistoryDays, GroupsRunsOfOneDayAndTitlesThem)
{
    // The zone is fixed so that midnight falls in the same place on every machine; with the system
    // zone these dates could land on other days.
    const Calendar calendar{QTimeZone("Europe/Warsaw"), Qt::Monday};
    const QTimeZone &zone = calendar.timeZone;
    // These two lie two minutes apart but on either side of midnight, so they must split. The
    // third date, an hour before the late one at 22:59, must join it, which gives groups of one
    // and two.
    const QDateTime lateNight(QDate(2026, 3, 4), QTime(23, 59), zone);
    const QDateTime earlyMorning(QDate(2026, 3, 5), QTime(0, 1), zone);
    const QList<QDateTime> newestFirst{earlyMorning, lateNight, lateNight.addSecs(-3600)};
    // The callback tells which date an item belongs to; here the items are the dates themselves.
    // Groups and their items keep the order of the input, so newest first gives 5 March before 4
    // March.
    const auto days = HistoryDays::group<QDateTime>(
        newestFirst, [](const QDateTime &date) { return date; }, calendar);
    ASSERT_EQ(days.size(), 2);
    // A group is identified by the start of its day in the calendar's zone, not by its first item,
    // so the id stays the same when a newer entry joins that day.
    EXPECT_EQ(days[0].id, QDateTime(QDate(2026, 3, 5), QTime(0, 0), zone));
    EXPECT_EQ(days[0].items, QList<QDateTime>{earlyMorning});
    EXPECT_EQ(days[1].items.size(), 2);
    EXPECT_TRUE(HistoryDays::group<QDateTime>(
                    {}, [](const QDateTime &d) { return d; }, calendar)
                    .isEmpty());

    // Locale and current time are both passed in, so the titles depend neither on the machine's
    // language nor on the day the test runs.
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0), zone);
    struct Case
    {
        QDateTime day;
        QString title;
    };
    // Measured from 5 March 2026: the same day and the day before get words, an older day of the
    // same year gets day and month, and a day of another year gets the year as well.
    for (const Case &c : std::vector<Case>{
             {earlyMorning, QStringLiteral("Dzisiaj")},
             {lateNight, QStringLiteral("Wczoraj")},
             {QDateTime(QDate(2026, 3, 3), QTime(8, 0), zone), QStringLiteral("3 marca")},
             {QDateTime(QDate(2025, 3, 3), QTime(8, 0), zone), QStringLiteral("3 marca 2025")},
         })
        EXPECT_EQ(HistoryDays::title(c.day, now, calendar, polish), c.title)
            << c.day.toString().toStdString();
}

TEST(HistoryVersionCards, CardsFollowTheRun)
{
    using Card = HistoryVersionCards::Card;
    // The card expected in every case. Its last field is false, while the AI cards below have true
    // there.
    const Card original{QStringLiteral("Oryginał"), QStringLiteral("waveform"),
                        QStringLiteral("surowy"), QStringLiteral("Kopiuj oryginał"), false};
    struct Case
    {
        const char *name;
        HistoryVersionCards::Inputs inputs;
        QList<Card> cards;
    };
    const QString s = QStringLiteral("briefcase");
    const QString raw = QStringLiteral("surowy");
    // The inputs are, in order, the raw text, the AI text, the mode name, the symbol and the mode
    // of a run in progress. During a run the second card is titled after the running mode and has
    // no text, so the older result is not shown as if it were the new one. An empty AI text, by
    // contrast, stays a present, empty text.
    const std::vector<Case> cases{
        {"no AI", {raw, std::nullopt, std::nullopt, s, std::nullopt}, {original}},
        {"run over an older version",
         {raw, QStringLiteral("stary"), QStringLiteral("Formalny"), s, QStringLiteral("Lista")},
         {original,
          {QStringLiteral("Po AI · Lista"), s, std::nullopt, QStringLiteral("Kopiuj wersję AI"),
           true}}},
        {"no mode name",
         {raw, QStringLiteral("nowy"), std::nullopt, s, std::nullopt},
         {original,
          {QStringLiteral("Po AI"), s, QStringLiteral("nowy"), QStringLiteral("Kopiuj wersję AI"),
           true}}},
        {"empty AI text",
         {raw, QString(), QStringLiteral("Formalny"), s, std::nullopt},
         {original,
          {QStringLiteral("Po AI · Formalny"), s, QString(), QStringLiteral("Kopiuj wersję AI"),
           true}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistoryVersionCards::cards(c.inputs), c.cards) << c.name;
}

TEST(HistoryVersionCards, TwoColumnsFrom510AndOneTallRow)
{
    // Two columns need twice the minimum plus the gap: (510 - 10) / 2 is exactly 250 and fits,
    // while 509 gives 249.5 and does not. A single card gets no column width however wide the
    // space is, as there is nothing to put beside it.
    EXPECT_EQ(HistoryVersionLayout::columnWidth(510, 2, 250, 10), 250.0);
    EXPECT_EQ(HistoryVersionLayout::columnWidth(509, 2, 250, 10), std::nullopt);
    EXPECT_EQ(HistoryVersionLayout::columnWidth(2000, 1, 250, 10), std::nullopt);

    QStringList copied;
    // A short text next to one of twelve repeats makes the natural heights of the cards differ, so
    // the checks on equal height below mean something.
    HistoryVersionCards cards(
        {QStringLiteral("krótki"), QStringLiteral("Bardzo długi tekst po AI, ").repeated(12),
         QStringLiteral("Formalny"), QStringLiteral("sparkles"), std::nullopt},
        [&copied](const QString &text) { copied.append(text); });
    // The geometry is set on the layout itself, which places the cards at once; the widget need
    // not be shown and no event loop has to run.
    cards.layout()->setGeometry(QRect(0, 0, 510, cards.heightForWidth(510)));
    const auto children = cards.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 2);
    const int row = cards.heightForWidth(510);
    // Both cards take the height of the taller one. The second starts at 260, which is the first
    // card's 250 plus the gap of 10.
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 250, row));
    EXPECT_EQ(children[1]->geometry(), QRect(260, 0, 250, row));
    // The long AI text needs more than the header and the padding.
    EXPECT_GT(row, 24 + 28 + 40);

    // One pixel less than two columns need, so the cards go one below the other at full width.
    const int stacked = cards.heightForWidth(509);
    cards.layout()->setGeometry(QRect(0, 0, 509, stacked));
    EXPECT_EQ(children[0]->geometry().width(), 509);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1 before the gap of
    // 10.
    EXPECT_EQ(children[1]->geometry().top(), children[0]->geometry().bottom() + 1 + 10);
    // Stacked cards keep their own heights: the total is the two heights and one gap, with no
    // space left over.
    EXPECT_EQ(stacked, children[0]->height() + 10 + children[1]->height());
}

} // namespace

// A row keeps its shaped texts between paints: after a change it paints
// exactly what a new row in that state paints.
TEST(HistoryRowSummary, PaintsWhatItShowsNowAfterItsTextOrWidthChanged)
{
    HistoryRowContext context;
    // Gives the row the height its width asks for and draws it off screen. QImage starts with
    // undefined pixels, so without the fill two equal paintings could compare as different. The
    // image has the size of the row, so a wrong height shows up as a difference too.
    const auto picture = [](HistoryRowSummary &summary, int width) {
        summary.resize(width, summary.heightForWidth(width));
        QImage image(summary.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        summary.render(&image);
        return image;
    };
    DictationRecord first = entry(QStringLiteral("Zadzwonić jutro do księgowej w sprawie faktury "
                                                 "za wrzesień i dopytać o budżet."));
    first.audioDuration = 14;
    DictationRecord retold = first;
    retold.text = QStringLiteral("Oferta dla klienta gotowa, prezentacja w czwartek.");
    retold.audioDuration = 75;
    DictationRecord enhanced = first;
    enhanced.enhancedText = QStringLiteral("Zadzwonię jutro do księgowej.");
    enhanced.enhancementMode = QStringLiteral("Czyszczenie");
    // The first two cases change the record at the same width, the last two change the width with
    // the same record, so each cause of stale texts is tried by itself.
    const struct
    {
        const char *what;
        DictationRecord record;
        int width;
    } cases[] = {{"another text and length", retold, 640},
                 {"an AI version", enhanced, 640},
                 {"a narrower row", first, 330},
                 {"a wider row", first, 900}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HistoryRowSummary kept(context, nullptr);
        kept.setState(partsRowState(first));
        // This first paint is needed: it makes the row shape its texts for the old state. Without
        // it the kept row would be as new as the fresh one and the comparison would prove nothing.
        const QImage before = picture(kept, 640);
        // In the width cases setState is left out on purpose. Calling it could renew the kept
        // texts and hide a row that fails to notice the resize.
        if (!(c.record == first))
            kept.setState(partsRowState(c.record));
        const QImage after = picture(kept, c.width);
        HistoryRowSummary fresh(context, nullptr);
        fresh.setState(partsRowState(c.record));
        EXPECT_EQ(after, picture(fresh, c.width));
        // Guards the check above: a change that altered nothing on the picture would let a stale
        // row pass.
        EXPECT_NE(after, before);
    }
}

TEST(HistoryRowSummary, PaintedPartsHaveTheirHelpAndAreNamedActions)
{
    // Both ids start out null, so a callback that did not run shows up as a mismatch with the
    // record's id.
    QUuid toggled, selected;
    QStringList copied;
    HistoryRowContext context;
    context.onToggle = [&](QUuid id) { toggled = id; };
    context.onToggleSelection = [&](QUuid id) { selected = id; };
    context.onCopy = [&](const QString &text) { copied << text; };
    DictationRecord record;
    record.id = QUuid::createUuid();
    record.text = QStringLiteral("Spotkanie o dziesiątej");
    record.enhancedText = QStringLiteral("Spotkanie o 10:00.");
    record.enhancementMode = QStringLiteral("Uporządkuj");
    record.audioDuration = 12;
    record.source = DictationSource::file;
    HistoryRowSummary summary(context, nullptr);
    // The height of 60 is provisional. The real one is asked for after setState, because it
    // depends on the texts of the record.
    summary.resize(640, 60);
    summary.setState(partsRowState(record, false, true, false));
    summary.resize(640, summary.heightForWidth(640));
    summary.setHovered(true);

    // Gives the places the row paints its parts at for this width. The copy button and the chip
    // are optional, so both are asserted before they are dereferenced in the table below.
    const HistoryRowSummary::Geometry g = summary.geometry(summary.width());
    ASSERT_TRUE(g.copy);
    ASSERT_TRUE(g.chip);
    const struct
    {
        const char *what;
        QPointF at;
        // The copy button's help is there while the row is hovered, and the chip's help is the
        // whole status line. A point on the text has no help at all, which is nullopt and not an
        // empty string.
        std::optional<QString> help;
    } parts[] = {
        {"circle", g.circle.center(), QStringLiteral("Zaznacz")},
        {"copy", g.copy->center(), QStringLiteral("Kopiuj tekst")},
        {"chevron", g.chevron.center(), QStringLiteral("Rozwiń")},
        {"chip", g.chip->center(), HistoryAIStatus::of(record).line()},
        {"text", g.textColumn.topLeft() + QPointF(4, 4), std::nullopt},
    };
    for (const auto &part : parts) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(summary.toolTipAt(part.at), part.help);
    }
    // The file mark beside the length.
    bool fileMarkFound = false;
    // Looks for the mark pixel by pixel at mid-height between the start of the length and the text
    // column, and stops at the first hit. The test thus needs to know that the mark is there, not
    // its exact place.
    for (double x = g.duration.left(); x < g.textColumn.left() && !fileMarkFound; x += 1)
        fileMarkFound =
            summary.toolTipAt({x, g.duration.center().y()}) == QStringLiteral("Z pliku");
    EXPECT_TRUE(fileMarkFound);
    EXPECT_TRUE(summary.accessibleDescription().contains(QStringLiteral("Z pliku")));

    // The names are the same words as the tooltips and are what doAction is called with, so a
    // change of wording has to reach both.
    EXPECT_EQ(summary.actionNames(),
              (QStringList{QStringLiteral("Rozwiń"), QStringLiteral("Zaznacz"),
                           QStringLiteral("Kopiuj tekst")}));
    summary.doAction(QStringLiteral("Rozwiń"));
    EXPECT_EQ(toggled, record.id);
    summary.doAction(QStringLiteral("Zaznacz"));
    EXPECT_EQ(selected, record.id);
    summary.doAction(QStringLiteral("Kopiuj tekst"));
    EXPECT_EQ(copied, QStringList{QStringLiteral("Spotkanie o 10:00.")}) << "the AI version";
    // The row is still collapsed in its state: the toggle callback recorded an id but did not call
    // setState. Collapsing is therefore not on offer, and the list of copied texts must not grow.
    summary.doAction(QStringLiteral("Zwiń"));
    EXPECT_EQ(copied.size(), 1) << "an action the row does not offer now does nothing";

    // Expanded and selected, the names turn round.
    summary.setState(partsRowState(record, true, true, true));
    // Uses the place measured before the state changed, so the chevron has to cover that point
    // when expanded as well.
    EXPECT_EQ(summary.toolTipAt(g.chevron.center()), QStringLiteral("Zwiń"));
    EXPECT_EQ(summary.actionNames().mid(0, 2),
              (QStringList{QStringLiteral("Zwiń"), QStringLiteral("Odznacz")}));
    // Busy: nothing to do.
    summary.setState(partsRowState(record, false, false, false, true));
    EXPECT_TRUE(summary.actionNames().isEmpty());
}

// A screen reader walking the tree finds the row's controls as objects of
// their own, named as the row's actions, each doing what its name says.
TEST(HistoryRowSummary, AScreenReaderReachesEachControlAsANamedObject)
{
    // As in the test above, the callbacks write to these locals, and the row's own state changes
    // through setState alone.
    QUuid toggled, selected;
    QStringList copied;
    HistoryRowContext context;
    context.onToggle = [&](QUuid id) { toggled = id; };
    context.onToggleSelection = [&](QUuid id) { selected = id; };
    context.onCopy = [&](const QString &text) { copied << text; };
    DictationRecord record;
    record.id = QUuid::createUuid();
    record.text = QStringLiteral("Faktura do jutra");
    QWidget window;
    window.resize(640, 120);
    // The window owns the row as its Qt parent and deletes it at the end of the test, so there is
    // no delete here.
    auto *summary = new HistoryRowSummary(context, &window);
    summary->setState(partsRowState(record));
    summary->setGeometry(0, 0, 640, summary->heightForWidth(640));
    window.show();
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(summary);
    ASSERT_NE(row, nullptr);

    // Lists name and role of each child and, on the way, checks that the tree agrees both ways:
    // the child names the row as its parent, and the row finds the child at the index it was read
    // from.
    const auto controls = [&] {
        QList<std::pair<QString, QAccessible::Role>> found;
        for (int i = 0; i < row->childCount(); ++i) {
            QAccessibleInterface *child = row->child(i);
            EXPECT_EQ(child->parent(), row);
            EXPECT_EQ(row->indexOfChild(child), i);
            found.append({child->text(QAccessible::Name), child->role()});
        }
        return found;
    };
    // Finds a control by name and runs the first action it offers, as a screen reader would; false
    // means that no control has that name. EXPECT and a separate null check are used because
    // ASSERT cannot return from a lambda that gives back a bool.
    const auto press = [&](const QString &name) {
        for (int i = 0; i < row->childCount(); ++i) {
            QAccessibleInterface *child = row->child(i);
            if (child->text(QAccessible::Name) != name)
                continue;
            QAccessibleActionInterface *actions = child->actionInterface();
            EXPECT_NE(actions, nullptr);
            if (actions)
                actions->doAction(actions->actionNames().value(0));
            return true;
        }
        return false;
    };
    using Role = QAccessible::Role;
    // The order is circle, copy, chevron, which differs from actionNames in the test above, where
    // expanding comes first. The controls are there without a hover and without selecting.
    EXPECT_EQ(controls(), (QList<std::pair<QString, Role>>{
                              {QStringLiteral("Zaznacz"), QAccessible::CheckBox},
                              {QStringLiteral("Kopiuj tekst"), QAccessible::Button},
                              {QStringLiteral("Rozwiń"), QAccessible::Button}}));
    // Each on its own painted place, inside the row.
    const QRect rowBox = row->rect();
    for (int i = 0; i < row->childCount(); ++i) {
        const QRect box = row->child(i)->rect();
        EXPECT_FALSE(box.isEmpty()) << i;
        EXPECT_TRUE(rowBox.contains(box)) << i;
        EXPECT_EQ(row->childAt(box.center().x(), box.center().y()), row->child(i)) << i;
    }
    EXPECT_TRUE(press(QStringLiteral("Zaznacz")));
    EXPECT_EQ(selected, record.id);
    EXPECT_TRUE(press(QStringLiteral("Kopiuj tekst")));
    // This record has no AI version, so the raw text is what gets copied.
    EXPECT_EQ(copied, QStringList{record.text});
    EXPECT_TRUE(press(QStringLiteral("Rozwiń")));
    EXPECT_EQ(toggled, record.id);

    // The same objects answer for the row's new state.
    QAccessibleInterface *circle = row->child(0);
    summary->setState(partsRowState(record, true, true, true));
    EXPECT_EQ(row->child(0), circle);
    EXPECT_TRUE(circle->state().checked);
    // Index 2 is the chevron while the copy button exists. Without text that button drops out and
    // the chevron moves up to index 1.
    EXPECT_TRUE(row->child(2)->state().expanded);
    EXPECT_EQ(controls(), (QList<std::pair<QString, Role>>{
                              {QStringLiteral("Odznacz"), QAccessible::CheckBox},
                              {QStringLiteral("Kopiuj tekst"), QAccessible::Button},
                              {QStringLiteral("Zwiń"), QAccessible::Button}}));
    // No text, no copy button; busy, no controls.
    record.text.clear();
    summary->setState(partsRowState(record));
    EXPECT_EQ(controls(),
              (QList<std::pair<QString, Role>>{{QStringLiteral("Zaznacz"), QAccessible::CheckBox},
                                               {QStringLiteral("Rozwiń"), QAccessible::Button}}));
    summary->setState(partsRowState(record, false, false, false, true));
    EXPECT_EQ(row->childCount(), 0);
}

TEST(HistoryRowSummary, TheCircleAndTheCopyButtonFadeOrJumpUnderReducedMotion)
{
    // The animator is shared by the whole process, so it is put on manual time and the guard puts
    // it back however the test ends. Otherwise later tests would wait for animations that do not
    // move.
    GlassAnimator::shared().setManual(true);
    const auto manual = qScopeGuard([] { GlassAnimator::shared().setManual(false); });
    HistoryRowContext context;
    DictationRecord record;
    record.id = QUuid::createUuid();
    record.text = QStringLiteral("Tekst");
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        QWidget window;
        // The setting is installed on the window before the row is created in it, and each pass
        // has its own window, so the two settings do not mix.
        GlassEnvironment::install(&window)->overrideReduceMotion(reduceMotion);
        auto *summary = new HistoryRowSummary(context, &window);
        summary->setState(partsRowState(record));
        window.resize(640, 80);
        summary->resize(640, 60);
        window.show();
        EXPECT_DOUBLE_EQ(summary->circleOpacity(), 0);
        summary->setHovered(true);
        // Under reduced motion the full opacity is there right after the hover, without a single
        // advance. Otherwise it has to be on its way first and arrive later.
        if (reduceMotion) {
            EXPECT_DOUBLE_EQ(summary->circleOpacity(), 1);
            EXPECT_DOUBLE_EQ(summary->copyOpacity(), 1);
        } else {
            EXPECT_LT(summary->circleOpacity(), 1);
            GlassAnimator::shared().advance(0.05);
            EXPECT_GT(summary->circleOpacity(), 0);
            // At most 200 frames of a sixtieth of a second, a little over three seconds. The limit
            // makes an animation that does not settle fail the checks below and not hang the test.
            for (int i = 0; i < 200 && GlassAnimator::shared().isRunning(); ++i)
                GlassAnimator::shared().advance(1.0 / 60.0);
            EXPECT_DOUBLE_EQ(summary->circleOpacity(), 1);
            EXPECT_DOUBLE_EQ(summary->copyOpacity(), 1);
        }
        // Selecting keeps the circle; leaving takes the copy button away.
        summary->setState(partsRowState(record, true, true));
        summary->setHovered(false);
        for (int i = 0; i < 200 && GlassAnimator::shared().isRunning(); ++i)
            GlassAnimator::shared().advance(1.0 / 60.0);
        EXPECT_DOUBLE_EQ(summary->circleOpacity(), 1);
        EXPECT_DOUBLE_EQ(summary->copyOpacity(), 0);
    }
}
