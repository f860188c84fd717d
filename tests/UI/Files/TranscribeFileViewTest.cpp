/*
 * Exercises the file transcription page with a real queue, an in-memory store and a router that
 * answers with a fixed text. Each test builds its own `Page`, feeds it files by drop, dialog or a
 * direct call on the queue, and where results matter waits for `settled` before checking rows,
 * buttons and stored records. Audio comes from generated tones in a scratch directory, so no
 * recorded samples are needed. Other tests build single rows for each status, or resize the page
 * and measure its layout.
 */
#include "UI/Main/Files/TranscribeFileView.h"

#include "App/Settings/AppSettings.h"
#include "Audio/AudioDecoder.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Main/Files/FileTranscriptionWiring.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Panels/SavePanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>

#include "support/Await.h"
#include "support/ListeningPeer.h"
#include "support/ListeningRouter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Kind = FileTranscriptionQueue::Status::Kind;

// Members are destroyed in reverse order of declaration, and the fixture relies on it: the view
// goes before the queue it refers to, and the queue before the scratch directory it writes into.
// The callbacks capture `this`, so a page must stay where it was built.
struct Page
{
    explicit Page(bool storeTemporary = false)
        : defaults(std::make_shared<UserDefaults>(
              QStringLiteral("file-page-%1").arg(QUuid::createUuid().toString(QUuid::Id128))))
        , settings(defaults)
        , router(std::make_shared<ListeningRouter>(QStringLiteral("Dzień dobry z pliku")))
        , database(std::make_shared<Database>(Store::makeInMemoryContainer()))
    {
        // The text callback returns its input unchanged, so what is stored can be compared
        // directly with the router's fixed answer.
        auto services = FileTranscriptionWiring::history(
            settings, router, [] { return QStringList(); },
            [](const QString &text, const std::optional<QString> &) { return text; }, database,
            [] {}, true);
        // Has to be replaced before the services are moved into the queue; it sends recordings to
        // the scratch directory, named by the item's id.
        services.recordingURL = [this](QUuid id) {
            return scratch.file(id.toString(QUuid::WithoutBraces) + QStringLiteral(".wav"));
        };
        queue = std::make_unique<FileTranscriptionQueue>(std::move(services));
        // `storeTemporary` reaches only the view. The database is in memory either way, so the
        // flag changes what the page says, not where its records go.
        view = std::make_unique<TranscribeFileView>(
            TranscribeFileServices{*queue, [this](const QString &text) { copied.append(text); },
                                   &SavePanel::chooseMediaFiles, storeTemporary});
        view->resize(800, 900);
    }
    QString tone(const QString &name) const
    {
        // One second of a 440 Hz sine at 16 kHz, at 0.4 of full scale: 16000 samples hold 440
        // whole periods.
        std::vector<float> samples(16000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.4f * float(std::sin(2 * std::numbers::pi * 440 * i / 16000.0));
        const QString path = scratch.file(name);
        TestSupport::writeFile(path, AudioDecoder::wavData16k(samples));
        return path;
    }
    // Plays a drag as two events, because the zone's highlight has to appear on entering and go
    // away on dropping. `sendEvent` returns only after the event is handled, so the mime data and
    // events can live on the stack.
    void drop(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        TranscribeDropZone *zone = view->dropZone();
        const QPoint centre = zone->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(zone->isTargeted());
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &drop);
        EXPECT_FALSE(zone->isTargeted());
    }
    bool settled() const
    {
        // Both conditions are needed: an idle queue may still hold items that wait their turn. An
        // empty queue counts as settled, so add files before waiting on this.
        return !queue->isProcessing() &&
               std::none_of(queue->items().begin(), queue->items().end(),
                            [](const auto &item) { return item.status.kind == Kind::waiting; });
    }

    TestSupport::ScratchDir scratch;
    std::shared_ptr<UserDefaults> defaults;
    AppSettings settings;
    std::shared_ptr<ListeningRouter> router;
    std::shared_ptr<Database> database;
    std::unique_ptr<FileTranscriptionQueue> queue;
    std::unique_ptr<TranscribeFileView> view;
    QStringList copied;
};

TEST(TranscribeFileView, ADropQueuesMediaAndNamesWhatItRefused)
{
    Page p;
    p.view->show();
    // A Qt widget reports itself visible only when its ancestors are shown too, so the visibility
    // checks depend on the `show` above.
    EXPECT_FALSE(p.view->queuePanel()->isVisible());
    EXPECT_EQ(p.view->rejectedLine(), nullptr);
    EXPECT_GE(p.view->dropZone()->minimumHeight(), 400);
    EXPECT_TRUE(p.view->dropZone()->historyHint()->isVisible());

    // A local server stands behind the web link, so that an attempt to fetch it would show up in
    // its connection count.
    ListeningPeer peer;
    ASSERT_TRUE(peer.isListening());
    const QString wav = p.tone(QStringLiteral("nagranie.wav"));
    const QString mov = p.scratch.file(QStringLiteral("Spotkanie.MOV"));
    // The content is plain text, yet the file is expected in the queue: the drop accepts it by its
    // name, and only decoding finds out that it can't be read.
    TestSupport::writeFile(mov, "not really a film");
    const QString txt = p.scratch.file(QStringLiteral("notatki.txt"));
    TestSupport::writeFile(txt, "tekst");
    const QUrl web = peer.url(QStringLiteral("/wywiad.mp3"));

    p.drop({QUrl::fromLocalFile(wav), QUrl::fromLocalFile(mov), QUrl::fromLocalFile(txt), web});
    ASSERT_EQ(p.queue->items().size(), 2);
    EXPECT_EQ(p.queue->items()[0].url, wav);
    EXPECT_EQ(p.queue->items()[1].url, mov);
    ASSERT_NE(p.view->rejectedLine(), nullptr);
    // The line gives bare file names in the order dropped, for the local file and the link alike.
    EXPECT_EQ(p.view->rejectedLine()->label()->text(),
              QStringLiteral("Pominięto nieobsługiwane pliki: notatki.txt, wywiad.mp3"));
    ASSERT_EQ(p.view->rows().size(), 2);
    EXPECT_EQ(p.view->rows()[0]->symbol(), QStringLiteral("waveform"));
    EXPECT_EQ(p.view->rows()[1]->symbol(), QStringLiteral("film"));
    EXPECT_EQ(p.view->separatorCount(), 1);
    EXPECT_EQ(p.view->countBadge()->title(), QStringLiteral("2"));
    EXPECT_TRUE(p.view->queuePanel()->isVisible());
    // The zone gives up height once there is a queue to show: its minimum falls from at least 400
    // to 240, and it returns after clearing.
    EXPECT_EQ(p.view->dropZone()->minimumHeight(), 240);
    EXPECT_FALSE(p.view->dropZone()->historyHint()->isVisible());

    // The spoken file becomes a history entry; the fake film fails.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return p.settled(); }, 20000));
    EXPECT_EQ(p.queue->items()[0].status.kind, Kind::done);
    EXPECT_EQ(p.queue->items()[1].status.kind, Kind::failed);
    // The history record carries the id of the queue item, which is how the two are matched here.
    const auto stored = TestAwait::run(p.database->record(p.queue->items()[0].id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, QStringLiteral("Dzień dobry z pliku"));
    // Two files were queued but one transcription was started, so the film failed before it
    // reached the router.
    EXPECT_EQ(p.router->started, 1);
    EXPECT_EQ(peer.connections(), 0);
    EXPECT_TRUE(p.view->clearButton()->isEnabled());

    // "Kopiuj tekst" of the finished row.
    TranscribeQueueRow *done = p.view->rows()[0];
    ASSERT_EQ(done->buttons().size(), 2);
    done->buttons()[0]->click();
    EXPECT_EQ(p.copied, QStringList{QStringLiteral("Dzień dobry z pliku")});

    // A later drop of supported files only clears the refused line.
    p.drop({QUrl::fromLocalFile(p.tone(QStringLiteral("drugi.wav")))});
    EXPECT_EQ(p.view->rejectedLine(), nullptr);
    // Clearing applies to finished items, so the new file must be through first. The failed film
    // counts as finished as well, which is why the queue ends up empty.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return p.settled(); }, 20000));
    p.view->clearButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.queue->items().isEmpty());
    EXPECT_FALSE(p.view->queuePanel()->isVisible());
    EXPECT_GE(p.view->dropZone()->minimumHeight(), 400);
}

TEST(TranscribeFileView, RowsShowTheirStatus)
{
    struct Case
    {
        Kind kind;
        const char *chip;
        GlassBadge::Tone tone;
        QStringList buttons;
        bool detail;
        bool progress;
    };
    // One line per status: the chip's text and tone, the buttons from left to right, then whether
    // a detail and a progress indicator exist.
    const Case cases[] = {
        {Kind::waiting, "Oczekuje", GlassBadge::Tone::neutral, {"Usuń z kolejki"}, false, false},
        {Kind::decoding, "Odczytuję plik...", GlassBadge::Tone::accent, {"Anuluj"}, false, true},
        {Kind::transcribing, "Transkrybuję...", GlassBadge::Tone::accent, {"Anuluj"}, false, true},
        {Kind::enhancing, "Poprawiam z AI...", GlassBadge::Tone::accent, {"Anuluj"}, false, true},
        {Kind::done,
         "Gotowe",
         GlassBadge::Tone::success,
         {"Kopiuj tekst", "Usuń z kolejki"},
         true,
         false},
        {Kind::failed,
         "Błąd",
         GlassBadge::Tone::danger,
         {"Spróbuj ponownie", "Usuń z kolejki"},
         true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        QStringList called;
        // Each status gets the same text, so a row without a detail leaves it out because of its
        // kind, not because there was nothing to show.
        const FileTranscriptionQueue::Item item{
            QUuid::createUuid(), QStringLiteral("/tmp/a.wav"),
            FileTranscriptionQueue::Status::of(c.kind, QStringLiteral("wynik"))};
        // The callbacks hold `called` by reference; it is declared before the row and therefore
        // outlives it.
        TranscribeQueueRow row(item,
                               {[&](const QString &) { called.append(QStringLiteral("copy")); },
                                [&] { called.append(QStringLiteral("retry")); },
                                [&] { called.append(QStringLiteral("remove")); },
                                [&] { called.append(QStringLiteral("cancel")); }});
        EXPECT_EQ(row.chipBadge()->title(), QString::fromUtf8(c.chip));
        EXPECT_EQ(row.chipBadge()->tone(), c.tone);
        QStringList titles;
        // Buttons are identified by accessible name, or by tooltip where that is empty.
        for (ToolIconButton *button : row.buttons())
            titles.append(button->accessibleName().isEmpty() ? button->toolTip()
                                                             : button->accessibleName());
        EXPECT_EQ(titles, c.buttons);
        EXPECT_EQ(row.detail() != nullptr, c.detail);
        EXPECT_EQ(row.progress() != nullptr, c.progress);
        // The last button is the one that ends the item: it cancels the three active kinds and
        // removes the others. For a finished row the buttons are copy and remove, so the click
        // must record "remove" alone.
        row.buttons().constLast()->click();
        const bool active =
            c.kind == Kind::decoding || c.kind == Kind::transcribing || c.kind == Kind::enhancing;
        EXPECT_EQ(called,
                  QStringList{active ? QStringLiteral("cancel") : QStringLiteral("remove")});
    }
    // The suffix decides regardless of case, and an unknown or absent suffix falls back to the
    // waveform.
    EXPECT_EQ(TranscribeQueueRow::fileSymbol(QStringLiteral("/x/klip.MOV")),
              QStringLiteral("film"));
    EXPECT_EQ(TranscribeQueueRow::fileSymbol(QStringLiteral("/x/klip.mp4")),
              QStringLiteral("film"));
    EXPECT_EQ(TranscribeQueueRow::fileSymbol(QStringLiteral("/x/klip.m4a")),
              QStringLiteral("waveform"));
    EXPECT_EQ(TranscribeQueueRow::fileSymbol(QStringLiteral("/x/klip.qqzz")),
              QStringLiteral("waveform"));
    EXPECT_EQ(TranscribeQueueRow::fileSymbol(QStringLiteral("/x/klip")),
              QStringLiteral("waveform"));
}

TEST(TranscribeFileView, NSeparatorsAndClearingOnlyWithFinishedItems)
{
    Page p;
    p.view->show();
    // Three items: two separators, and nothing finished yet to clear.
    const QString a = p.tone(QStringLiteral("a.wav"));
    // The same path three times gives three items: the queue doesn't merge duplicates.
    p.queue->add({a, a, a});
    EXPECT_EQ(p.view->rows().size(), 3);
    EXPECT_EQ(p.view->separatorCount(), 2);
    // Checked before the test waits and lets the queue work, while no item has finished.
    EXPECT_FALSE(p.view->clearButton()->isEnabled());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return p.settled(); }, 20000));
    EXPECT_TRUE(p.view->clearButton()->isEnabled());
    // Index 0 is used twice because the list closes up after each removal: of three items the
    // first two go, and one row without a separator is left.
    p.queue->remove(p.queue->items()[0].id);
    p.queue->remove(p.queue->items()[0].id);
    EXPECT_EQ(p.view->rows().size(), 1);
    EXPECT_EQ(p.view->separatorCount(), 0);
}

// Returns null while no file dialog is on screen, so it can be polled. Hidden dialogs are passed
// over, because one that was closed may still be among the top-level widgets.
QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(TranscribeFileView, CtrlOOpensTheChooserAndCancellingQueuesNothing)
{
    Page p;
    p.view->show();
    // A Qt window shortcut fires only in the active window, so the page is activated before the
    // key is sent.
    QApplication::setActiveWindow(p.view.get());
    QTest::keyClick(p.view.get(), Qt::Key_O, Qt::ControlModifier);
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(),
              QStringLiteral("Wybierz pliki audio lub wideo do transkrypcji"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Transkrybuj"));
    EXPECT_EQ(dialog->nameFilters().constLast(), QStringLiteral("Wszystkie pliki (*)"));
    dialog->reject();
    // The condition never holds, so this simply lets events run for a while; a cancelled dialog
    // that queued something by mistake would have time to do so.
    TestSupport::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(p.queue->items().isEmpty());

    // Choosing files queues them as a drop would.
    const QString wav = p.tone(QStringLiteral("wybrany.wav"));
    p.view->chooseFiles();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
    // The directory is set first, so that the file to select lies in the one the dialog shows.
    dialog->setDirectory(p.scratch.path());
    dialog->selectFile(wav);
    // `accept` is protected in `QFileDialog`, but it is a slot and can be called by name.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !p.queue->items().isEmpty(); }));
    EXPECT_EQ(p.queue->items()[0].url, wav);
}

} // namespace

// With nothing queued the drop zone fills the page down to its bottom
// padding, in a tall window too; with the refused files' line it still fits
// without scrolling. A page too short for 400 px (banners above it) gives
// the zone what it has rather than scroll.
TEST(TranscribeFileView, AnEmptyQueuesDropZoneFillsThePage)
{
    Page p;
    // One page goes through all the sizes, growing and then shrinking, so the zone must also give
    // back height it took earlier.
    for (const QSize size :
         {QSize(800, 500), QSize(1050, 800), QSize(1050, 700), QSize(800, 360)}) {
        SCOPED_TRACE(size.height());
        p.view->resize(size);
        p.view->show();
        // Handling one layout request can post another from a parent or child, so several rounds
        // are run before measuring.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        const QScrollArea &area = *p.view->scrollArea();
        const QScrollBar &bar = *area.verticalScrollBar();
        // A maximum of 0 means that the content fits the viewport.
        EXPECT_EQ(bar.maximum(), 0) << "nothing to scroll to";
        // The zone's bottom edge is mapped into the viewport, so it can be compared with the
        // viewport's height whatever lies between the two widgets.
        const int zoneBottom =
            p.view->dropZone()->mapTo(area.viewport(), QPoint(0, p.view->dropZone()->height())).y();
        const TranscribeDropZone &zone = *p.view->dropZone();
        // Three of the sizes must give at least 400; only the 360 high page takes the other
        // branch, where the zone may shrink but not below what its own layout needs.
        if (size.height() >= 500)
            EXPECT_GE(zone.height(), 400);
        else
            EXPECT_TRUE(zone.height() < 400 &&
                        zone.height() >= zone.layout()->minimumSize().height())
                << zone.height();
        // What is left under the zone is the panel's and the page's padding.
        EXPECT_LE(area.viewport()->height() - zoneBottom, 14 + 28 + 1);
    }
}

// Over a store in memory nothing finished here outlives the session: neither
// the empty page's hint nor the queue's footer may promise the history.
TEST(TranscribeFileView, ATemporaryStoreSaysFinishedTranscriptsAreNotKept)
{
    const QString kept = QStringLiteral("Gotowe transkrypcje trafiają do Historii.");
    const QString notKept =
        QStringLiteral("Gotowe transkrypcje trafiają do Historii tylko do zamknięcia aplikacji.");
    for (const bool temporary : {false, true}) {
        SCOPED_TRACE(temporary);
        Page p(temporary);
        EXPECT_EQ(p.view->dropZone()->historyHint()->text(), temporary ? notKept : kept);
        // The page isn't shown in this test. `findChildren` goes by parentage, not visibility, so
        // the footer is found in the hidden panel too.
        QStringList texts;
        for (const GlassLabel *label : p.view->queuePanel()->findChildren<GlassLabel *>())
            texts << label->text();
        // The list compares whole strings, and both directions are checked, so a panel showing
        // both sentences would fail.
        EXPECT_TRUE(texts.contains(temporary ? notKept : kept)) << texts.join(u'|').toStdString();
        EXPECT_FALSE(texts.contains(temporary ? kept : notKept));
    }
}
