// Writes to a store in a loop and reports every committed write on standard
// output, until it is killed. The crash-safety tests run it as a child.
#include "Data/Database.h"
#include "Data/Store.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

QUuid idOf(int n)
{
    return QUuid::fromString(
        QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_writer STORE FIRST\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int first = std::atoi(argv[2]);
    Database database(Store::openContainer(path));
    MeetingRecord meeting;
    meeting.id = idOf(first);
    database.createMeeting(meeting).waitForFinished();
    for (int n = first;; ++n) {
        DictationRecord record;
        record.id = idOf(n);
        record.text = QStringLiteral("wpis %1 ").arg(n).repeated(20);
        record.wordCount = n;
        MeetingSegmentRecord segment;
        segment.meetingID = meeting.id;
        segment.text = record.text;
        segment.start = n;
        database.save(record).waitForFinished();
        database.appendSegment(segment).waitForFinished();
        std::printf("committed %d\n", n);
        std::fflush(stdout);
    }
}
