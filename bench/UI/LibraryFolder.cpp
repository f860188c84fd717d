// Fills a data folder with a long-time user's library (10,000 dictations
// over 400 days, 1,000 meetings, 500 notes) in the store and search index
// the application opens there, so the application itself can be run over
// it: VELMORA_DATA_DIR=DIR velmora. Then prints, for each query given, how
// many meetings and notes the store itself finds for it, to hold against
// what the pages say. Plain program.
// Usage: bench_library_folder DIR [query...]

#include "../BenchLibrary.h"

#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [query...]\n", argv[0]);
        return 64;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool filled = folder.exists(QStringLiteral("Velmora.store"));
    auto index = std::make_shared<MeetingSearchIndex>(
        folder.filePath(QStringLiteral("Search.sqlite")), false);
    Database database(Store::openContainer(folder.filePath(QStringLiteral("Velmora.store"))),
                      index);
    if (!filled) {
        BenchLibrary::fillDictations(database, 10000, 400);
        BenchLibrary::fillMeetings(database, 1000);
        BenchLibrary::fillNotes(database, 500);
    }
    std::printf("dictations: %d meetings: %lld notes: %lld\n", database.count().result(),
                qlonglong(database.meetingCount(QString()).result()),
                qlonglong(database.noteIDs().result().size()));
    for (int i = 2; i < argc; ++i) {
        const QString query = QString::fromLocal8Bit(argv[i]);
        std::printf("\"%s\": meetings %lld notes %lld\n", argv[i],
                    qlonglong(database.meetingCount(query).result()),
                    qlonglong(database.notes(query, 1000000).result().size()));
    }
    return 0;
}
