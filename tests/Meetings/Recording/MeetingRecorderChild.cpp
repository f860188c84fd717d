// A recorder in a process of its own, for the tests that kill it.
//   record <folder>   records a meeting from the sound server until killed,
//                     with a transcriber stand-in storing a line a second
//   recover <folder>  runs the launch recovery with slow resume steps and
//                     exits when the queue is empty
#include "Data/Database.h"
#include "Data/Store.h"
#include "MeetingFakes.h"
#include "Meetings/Audio/MeetingMicCapture.h"
#include "Meetings/Audio/SystemAudioTap.h"
#include "Meetings/MeetingRecorder.h"
#include "Platform/Audio/PulseAudioServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

// Appends one line to the journal file and flushes it, so a kill keeps it.
void note(const QString &folder, const QString &line)
{
    // The file is opened anew for each line and closed by the destructor on return. If it cannot
    // be opened, the line is dropped without a sign.
    QFile file(folder + "/journal.txt");
    if (file.open(QIODevice::Append))
        file.write((line + "\n").toUtf8());
}

class JournalStep final : public MeetingPostProcessing
{
public:
    JournalStep(QString folder, QString name)
        : m_folder(std::move(folder))
        , m_name(std::move(name))
    {}
    QCoro::Task<void> process(QUuid meetingID) override
    {
        // Noted before the wait, so a process killed during the 1.5 seconds still leaves proof
        // that this step had begun.
        note(m_folder, m_name + " " + meetingID.toString(QUuid::WithoutBraces));
        co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
    }

private:
    QString m_folder;
    QString m_name;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exit code 2 stands for wrong usage: too few arguments here, an unknown mode at the end of
    // main.
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    auto database = std::make_shared<Database>(Store::openContainer(folder + "/Velmora.store"));
    auto server = std::make_shared<PulseAudioServer>();
    auto processes = server->processes();

    // Declared before the recorder because makeTranscriber refers to it. The variable is filled
    // when the recorder asks for a transcriber, and the timer below produces its lines through
    // that same object.
    std::shared_ptr<FakeTranscriber> transcriber;
    MeetingEnvironment env;
    env.makeMic = [server] { return std::make_unique<MeetingMicCapture>(server, false); };
    env.makeSystem = [server] { return std::make_unique<SystemAudioTap>(server); };
    env.makeTranscriber = [&transcriber](QUuid, std::optional<QString>,
                                         MeetingTranscribing::Save save) {
        transcriber = std::make_shared<FakeTranscriber>(std::move(save));
        return transcriber;
    };
    env.database = database;
    env.trackURL = [folder](QUuid id, MeetingTrack track) {
        return folder + "/Meetings/" + id.toString(QUuid::WithoutBraces) +
               (track == MeetingTrack::me ? "/me.caf" : "/them.caf");
    };
    env.expectingSystemAudio = [processes] { return processes->anyOtherProcessPlaying(); };
    env.speechModelReady = [] { return true; };
    env.resumeProcessors = {std::make_shared<JournalStep>(folder, "correction"),
                            std::make_shared<JournalStep>(folder, "notes")};
    MeetingRecorder recorder(env);

    if (mode == QLatin1String("record")) {
        // The task is not awaited: the coroutine runs to its first suspension at once and
        // continues when app.exec() turns the event loop.
        auto starting = recorder.start(QString("killed"));
        Q_UNUSED(starting);
        QTimer lines;
        int count = 0;
        QObject::connect(&lines, &QTimer::timeout, [&] {
            // Ticks before the recording has really begun are skipped, so numbering starts at 0
            // with the first usable tick.
            if (recorder.phase().kind != MeetingRecorder::Phase::Kind::recording || !transcriber)
                return;
            // Printed once, because count is raised later in the same tick.
            if (count == 0)
                std::printf("RECORDING %s %lld\n",
                            qPrintable(recorder.phase().meetingID.toString(QUuid::WithoutBraces)),
                            static_cast<long long>(recorder.phase().startedAt.toMSecsSinceEpoch()));
            MeetingSegmentRecord line;
            line.meetingID = recorder.phase().meetingID;
            line.track = MeetingTrack::me;
            line.start = count;
            line.end = count + 0.9;
            line.text = QStringLiteral("line %1").arg(count);
            ++count;
            // The lambda captures nothing and takes its values as parameters. The closure and the
            // locals of this tick are gone when the coroutine resumes after the save, while
            // parameters are copied into its frame.
            auto saving = [](std::shared_ptr<FakeTranscriber> t, MeetingSegmentRecord s,
                             int n) -> QCoro::Task<void> {
                auto producing = t->produce(s);
                co_await producing;
                std::printf("SAVED %d\n", n);
                std::fflush(stdout);
            }(transcriber, line, count);
            Q_UNUSED(saving);
            // Output to a pipe is buffered in blocks, so without the flush the RECORDING line
            // could be lost when the process is killed.
            std::fflush(stdout);
        });
        lines.start(1000);
        return app.exec();
    }
    if (mode == QLatin1String("recover")) {
        recorder.recoverInterruptedMeetings();
        // Waits for the recovery first and only then for the queue, since the recovery is what
        // fills it; an idle check made earlier could succeed too soon.
        auto waiting = [](MeetingRecorder &r) -> QCoro::Task<void> {
            auto recovered = r.recovery();
            co_await recovered;
            auto idle = r.postProcessingIdle();
            co_await idle;
            std::printf("RECOVERED\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        }(recorder);
        Q_UNUSED(waiting);
        return app.exec();
    }
    return 2;
}
