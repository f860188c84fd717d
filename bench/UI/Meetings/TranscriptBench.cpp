// A two-hour meeting's transcript, offscreen at 1120 x 720 in the detail's
// scroll region: from building the view to its first painted line, and the
// frame times while scrolling through every line. Plain program; prints one
// JSON object. Usage: bench_transcript [rounds]

#include "../../PageBench.h"

#include "UI/Glass/GlassChrome.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Meetings/MeetingTranscriptView.h"
#include "UI/Meetings/MeetingViewKit.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Goes through nanoseconds to keep the fraction: 1,500,000 ns gives 1.5, where elapsed() would
// give whole milliseconds only.
double milliseconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Kept as UTF-8 bytes because of the Polish letters, so they have to be read with fromUtf8. Lines
// repeat the same text every five segments.
const char *const sentences[] = {
    "Dobrze, to przejdźmy do budżetu na przyszły kwartał i tego, co zostało z wrześniowej oferty.",
    "Klient prosił o prezentację w czwartek, więc raport musi być gotowy najpóźniej w środę.",
    "Zadzwonię jutro do księgowej w sprawie faktury, bo kwoty się nie zgadzają.",
    "Czy ktoś sprawdził, ile kosztowałoby przeniesienie projektu na nowy serwer?",
    "Dziękuję, to na razie wszystko z mojej strony, wrócimy do tego w przyszłym tygodniu.",
};

// Two hours of speech on both tracks, a line every six seconds.
MeetingTranscriptView::Inputs twoHours()
{
    MeetingTranscriptView::Inputs inputs;
    inputs.meeting.id = QUuid::createUuid();
    inputs.meeting.title = QStringLiteral("Przegląd kwartalny");
    inputs.meeting.status = MeetingStatus::completed;
    // Has to agree with the loop below: 1,200 lines of 6 seconds make 7,200 seconds.
    inputs.meeting.duration = 7200;
    inputs.meeting.hasAudio = true;
    for (int i = 0; i < 1200; ++i) {
        MeetingSegmentRecord segment;
        segment.id = QUuid::createUuid();
        segment.meetingID = inputs.meeting.id;
        // One line in three is on the user's own track, which gives 400 lines there and 800 on the
        // other.
        segment.track = i % 3 == 0 ? MeetingTrack::me : MeetingTrack::them;
        segment.start = i * 6.0;
        // Leaves half a second between lines, so they never overlap. The last one starts at 7,194
        // and ends at 7,199.5, inside the meeting's duration.
        segment.end = segment.start + 5.5;
        segment.text = QString::fromUtf8(sentences[i % 5]);
        if (segment.track == MeetingTrack::them)
            segment.speaker = QStringLiteral("them-%1").arg(i % 2 + 1);
        inputs.segments.append(segment);
    }
    inputs.onPlay = [](MeetingTrack, double) {};
    inputs.onRename = [](const QString &, const QString &) {};
    return inputs;
}

} // namespace

int main(int argc, char *argv[])
{
    PageBench::Application bench(argc, argv);
    // An argument that is no number reads as 0 and is raised to 1, so at least one round runs and
    // the opening times are never empty when their maximum is taken.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const MeetingTranscriptView::Inputs inputs = twoHours();

    QWidget window;
    GlassEnvironment::install(&window);
    // Dressed as the main window is: the kit's scroll bars, not the platform style's.
    GlassChrome::apply(window);
    window.resize(1120, 720);
    auto *column = new QVBoxLayout(&window);
    // The window is shown and its events handled before the first round, so opening the window
    // itself is not counted as opening a transcript.
    window.show();
    QCoreApplication::processEvents();

    PageBench::FirstPaint paints;
    bench.application().installEventFilter(&paints);
    std::vector<double> opens;
    std::vector<double> frames;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        // Starts before the widgets are made, so building the view, laying it out and painting it
        // all count towards the opening time.
        clock.start();
        auto *content = new QWidget;
        QScrollArea *scroll = MeetingViewKit::scrollRegion(content);
        QBoxLayout *lines = MeetingViewKit::column(14, content);
        auto *view = new MeetingTranscriptView(inputs);
        view->followScrolling(scroll);
        lines->addWidget(view);
        lines->addStretch(1);
        // The watcher is pointed at the new view and its flag cleared before the region is shown.
        // A flag left true from the round before would end the wait below at once.
        paints.page = view;
        paints.painted = false;
        column->addWidget(scroll);
        scroll->show();
        // Gives up after 20 seconds; the time waited is then still recorded as this round's
        // sample.
        while (!paints.painted && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        opens.push_back(milliseconds(clock));

        QScrollBar *bar = scroll->verticalScrollBar();
        // Moves a third of the visible height per frame: 600 pixels give steps of 200, so no line
        // is skipped. The minimum of 1 keeps the scroll moving whatever the height.
        const int step = std::max(1, scroll->viewport()->height() / 3);
        // The maximum is read anew on each pass, so the loop follows content that grows while it
        // scrolls. The frames of all rounds share one vector, so the cap grows too: 4,000 in total
        // after the first round, 8,000 after the second.
        while (bar->value() < bar->maximum() && frames.size() < std::size_t(4000 * (round + 1))) {
            clock.restart();
            // The bar clamps the value to its maximum, so the last, shorter step lands exactly on
            // the end and the loop stops.
            bar->setValue(bar->value() + step);
            // A frame: what the move posted (the rows that came into view), then the paint.
            QCoreApplication::processEvents();
            // Unlike update(), repaint() paints before it returns, which puts the painting inside
            // the measured frame.
            scroll->viewport()->repaint();
            frames.push_back(milliseconds(clock));
        }
        // Takes the region out of the column before the next round, so two transcripts never share
        // the window. The events this causes are handled before the clock starts again.
        delete scroll;
        QCoreApplication::processEvents();
    }
    std::printf("{\n  \"segments\": %lld,\n  \"rounds\": %d,\n  \"open_p50_ms\": %.2f,\n"
                "  \"open_max_ms\": %.2f,\n  \"scroll_frame_p95_ms\": %.2f,\n"
                "  \"scroll_frame_max_ms\": %.2f,\n  \"scroll_frames\": %zu\n}\n",
                qlonglong(inputs.segments.size()), rounds, PageBench::percentile(opens, 0.5),
                *std::max_element(opens.begin(), opens.end()), PageBench::percentile(frames, 0.95),
                *std::max_element(frames.begin(), frames.end()), frames.size());
    return 0;
}
