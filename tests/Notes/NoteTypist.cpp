// Types into a note's draft in bursts, as a user does, and reports every
// edit on standard output, until it is killed. The crash test runs it.
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Notes/NoteDraft.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: note_typist STORE INDEX NOTE-ID\n");
        return 2;
    }
    auto index = std::make_shared<MeetingSearchIndex>(QString::fromLocal8Bit(argv[2]), false);
    Database database(Store::openContainer(QString::fromLocal8Bit(argv[1])), index);
    NoteRecord note;
    note.id = QUuid::fromString(QString::fromLatin1(argv[3]));
    note.body = QStringLiteral("notatka pisana 0");
    database.createNote(note).waitForFinished();
    auto draft = NoteDraft::make(note, [&database](NoteDraft::Change change) -> QCoro::Task<bool> {
        auto store = database.modifyNote(change.record.id, [change](NoteRecord &record) {
            if (change.body)
                record.body = *change.body;
        });
        co_await store;
        std::printf("saved\n");
        std::fflush(stdout);
        co_return true;
    });
    // Five edits 100 ms apart, then a pause of a second, over and over.
    int edit = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        ++edit;
        if (edit % 15 >= 5)
            return;
        draft->editBody(QStringLiteral("notatka pisana %1").arg(edit));
        std::printf("typed %d\n", edit);
        std::fflush(stdout);
    });
    typing.start(100);
    return application.exec();
}
